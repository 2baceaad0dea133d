// Path mode: the text laid between two rails.
#include <algorithm>
#include <cmath>

#include "text/game_font_sprite.h"
#include "text/game_font_sprite_math.h"
#include "text/game_font_sprite_style.h"

using font_sprite_math::AngleOf;
using font_sprite_math::Distance;
using font_sprite_math::PolarX;
using font_sprite_math::PolarY;

namespace {

constexpr int32_t kOutlineOrder[8] = {1, 3, 5, 7, 0, 2, 4, 6};

struct Rail {
  float start[2], length, direction;
  void PointAt(float d, float* out) const {
    out[0] = start[0] + PolarX(d, direction);
    out[1] = start[1] + PolarY(d, direction);
  }
};

Rail MakeRail(const float* start, const float* end) {
  Rail rail{{start[0], start[1]}, Distance(start, end), AngleOf(end[0] - start[0], end[1] - start[1])};
  return rail;
}

// Moves the top corner along its edge by top offset and sets the bottom one
// `height` further, both in units of the edge length per base size.
void TrimEdge(float* top, float* bottom, float y_offset, float height, float base) {
  const float dx = bottom[0] - top[0], dy = bottom[1] - top[1];
  const float length = std::hypot(dx, dy);
  if (length <= 0.0f) return;
  const float ux = dx / length, uy = dy / length;
  top[0] += ux * y_offset * length / base;
  top[1] += uy * y_offset * length / base;
  bottom[0] = top[0] + ux * height * length / base;
  bottom[1] = top[1] + uy * height * length / base;
}

// Extruded copies of a glyph on the path: each side's corners (left: 0 and 2,
// right: 1 and 3) step towards that side's vanishing point, which lies past
// the point at `fraction` down the side, along the direction from the left
// point to the right one, `scale` side lengths away. Copy n moves a corner
// (n + 1) / count of `depth` times its whole-pixel distance to the point.
void ExtrudeOnPath(FontCharDraw& draw, float scale, float fraction, float depth) {
  const FontQuad& q = draw.main;
  const int32_t count = std::min(draw.extrude_count, kFontQuadCopies);
  if (count <= 0) return;
  float side_point[2][2], vanishing[2][2];
  for (int32_t side = 0; side < 2; ++side) {
    const float* top = q.p[side];
    const float* bottom = q.p[side + 2];
    side_point[side][0] = top[0] + fraction * (bottom[0] - top[0]);
    side_point[side][1] = top[1] + fraction * (bottom[1] - top[1]);
  }
  const float direction = AngleOf(side_point[1][0] - side_point[0][0], side_point[1][1] - side_point[0][1]);
  for (int32_t side = 0; side < 2; ++side) {
    const float length = std::hypot(q.p[side + 2][0] - q.p[side][0], q.p[side + 2][1] - q.p[side][1]) * scale;
    vanishing[side][0] = side_point[side][0] + PolarX(length, direction);
    vanishing[side][1] = side_point[side][1] + PolarY(length, direction);
  }
  for (int32_t n = 0; n < count; ++n) {
    FontQuad& copy = draw.extrude[n];
    copy = q;
    for (int32_t k = 0; k < 4; ++k) {
      const float* v = vanishing[k % 2];
      float* p = copy.p[k];
      const float dx = v[0] - p[0], dy = v[1] - p[1];
      const float distance = std::trunc(std::hypot(dx, dy));
      if (distance <= 0.0f) continue;
      const float step = std::trunc(float(n + 1) * depth / float(count) * distance);
      const float length = std::hypot(dx, dy);
      p[0] += dx / length * step;
      p[1] += dy / length * step;
    }
  }
}

}  // namespace

float GameFontSprite::GetPathLength() const {
  return std::max(Distance(rail_start[0], rail_end[0]), Distance(rail_start[1], rail_end[1]));
}

void GameFontSprite::PlaceOnPath() {
  any_highlight = highlight_count = 0;
  if (text == nullptr || layouts == nullptr) return;
  const Rail a = MakeRail(rail_start[0], rail_end[0]);
  const Rail b = MakeRail(rail_start[1], rail_end[1]);
  const float gap = Distance(rail_start[0], rail_start[1]);
  on_path = 0;
  float d = path_offset;
  int32_t g = 0;
  for (int32_t l = 0; l < text_length && g < glyph_count; ++l) {
    const char16_t c = text[l];
    if (c == 0 || c == u'\n' || c == u'\uFEFE') break;
    if (c == u'\r' || c == u'\uFEFF') continue;
    FontCharLayout& out = layouts[g];
    int32_t resolved = 0;
    ResolveGlyph(fonts[l], c, &resolved, &out.glyph);
    const uint8_t highlight = uint8_t(draw_highlights[l] | (highlight_all != 0 ? 1 : 0));
    out = FontCharLayout{l, {}, {}, {}, {}, {}, 0.0f, {1.0f, 1.0f}, 1.0f, 1.0f, c, color_styles[l], blend_styles[l],
                         uint8_t(resolved), draw_alphas[l], highlight, 0, out.glyph};
    if (out.highlight != 0 && out.alpha > 0) {
      any_highlight = 1;
      ++highlight_count;
    }
    BuildCharStyle(g);
    FontCharDraw& draw = draws[g];
    const float advance = float(out.glyph.CellWidth());
    if (d < 0.0f || (d >= a.length && d >= b.length)) {
      if (d < 0.0f) last_hidden = l;
      draw_alphas[l] = 0;
      out.alpha = 0;
      d += gap / kBaseSize * advance;
      ++g;
      continue;
    }
    float pa[2], pb[2];
    a.PointAt(d, pa);
    b.PointAt(d, pb);
    const float k = Distance(pa, pb) / kBaseSize;
    const float e0 = d + float(out.glyph.left_bearing) * k;
    const float e1 = e0 + float(out.glyph.width) * k;
    float corners[4][2];
    a.PointAt(e0, corners[0]);
    a.PointAt(e1, corners[1]);
    b.PointAt(e0, corners[2]);
    b.PointAt(e1, corners[3]);
    float base = GetFontSpriteBaseSize(resolved);
    if (!(base > 0.0f)) base = kBaseSize;
    TrimEdge(corners[0], corners[2], float(out.glyph.y_offset), float(out.glyph.height), base);
    TrimEdge(corners[1], corners[3], float(out.glyph.y_offset), float(out.glyph.height), base);
    for (int32_t n = 0; n < 4; ++n) {
      draw.main.p[n][0] = corners[n][0];
      draw.main.p[n][1] = corners[n][1];
      draw.main.p[n][2] = 0.0f;
    }
    if (draw.outline_on != 0) {
      const float w = edge_scale * GetFontSpriteStyle(out.color_style).outline_width * k;
      for (int32_t i = 0; i < std::min(draw.outline_count, kFontQuadCopies); ++i) {
        const float angle = font_sprite_math::Rad(float(kOutlineOrder[i]) * 45.0f);
        const float ox = std::cos(angle) * w - std::sin(angle) * w, oy = std::sin(angle) * w + std::cos(angle) * w;
        draw.outline[i] = draw.main;
        for (auto& p : draw.outline[i].p) {
          p[0] += ox;
          p[1] += oy;
        }
      }
    }
    // The path gives a highlighted glyph no box of its own: it covers the glyph.
    if (draw.highlight_on != 0) draw.highlight = draw.main;
    if (draw.extrude_on != 0) ExtrudeOnPath(draw, path_extrude_scale, path_extrude_fraction, extrude_depth);
    if (draw.trail_on != 0) {
      const float t = font_sprite_math::Rad(trail_angle);
      for (int32_t m = 1; m <= std::min(draw.trail_count, kFontQuadCopies); ++m) {
        const float v = k * trail_step * float(m);
        draw.trail[m - 1] = draw.main;
        for (auto& p : draw.trail[m - 1].p) {
          p[0] += std::cos(t) * v - std::sin(t) * v;
          p[1] += std::sin(t) * v + std::cos(t) * v;
        }
      }
    }
    on_path = 1;
    d += k * advance;
    ++g;
  }
}
