// Where a font sprite's glyphs were drawn last, and which one lies under a point.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "text/game_font_sprite.h"
#include "text/game_font_sprite_cameras.h"

namespace {

float Cross(const float* a, const float* b, const float* p) {
  return (b[0] - a[0]) * (p[1] - a[1]) - (b[1] - a[1]) * (p[0] - a[0]);
}

bool InTriangle(const float* a, const float* b, const float* c, const float* p) {
  const float d1 = Cross(a, b, p), d2 = Cross(b, c, p), d3 = Cross(c, a, p);
  const bool negative = d1 < 0 || d2 < 0 || d3 < 0, positive = d1 > 0 || d2 > 0 || d3 > 0;
  return !(negative && positive);
}

bool NearSegment(const float* p, float r, const float* a, const float* b) {
  const float dx = b[0] - a[0], dy = b[1] - a[1];
  const float len2 = dx * dx + dy * dy;
  float t = len2 > 0.0f ? ((p[0] - a[0]) * dx + (p[1] - a[1]) * dy) / len2 : 0.0f;
  t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
  return std::hypot(a[0] + t * dx - p[0], a[1] + t * dy - p[1]) <= r;
}

// A glyph's hit quad: its corners enlarged 1.4 times about the centre of their box.
struct HitQuad {
  float c[4][2];
  float centroid[2];
  float radius;
};

// Whether a drawn glyph's cell lies wholly inside the clip rectangle (the draw's rule).
bool InClip(const FontSpriteDrawn& d, const FontDrawnGlyph& l) {
  if (d.clip_enable == 0) return true;
  const float x = l.cell_pos[0] - d.block_origin[0], y = l.cell_pos[1] - d.block_origin[1];
  return x >= d.clip_position[0] && y >= d.clip_position[1] &&
         x + l.cell_size[0] <= d.clip_position[0] + d.clip_size[0] &&
         y + l.cell_size[1] <= d.clip_position[1] + d.clip_size[1];
}

bool Corners(const FontSpriteDrawn& d, int32_t g, float* out) {
  if (g < 0 || g >= int32_t(d.glyphs.size()) || out == nullptr) return false;
  float matrix[16];
  const bool in_3d = d.placement.draw_3d != 0;
  if (in_3d) GameFontSprite::GetQueryWorldMatrix(d.placement, matrix);
  for (int32_t k = 0; k < 4; ++k) {
    const float* p = d.glyphs[size_t(g)].main.p[k];
    if (!in_3d) {
      out[k * 3 + 0] = p[0];
      out[k * 3 + 1] = p[1];
      out[k * 3 + 2] = 0.0f;
    } else if (!GameFontSprite::ProjectLocal(d.placement, matrix, p[0], p[1], &out[k * 3])) {
      return false;
    }
  }
  return true;
}

// The characters' own alphas are the caller's (a broken character stops
// hitting at once); a glyph of a text since replaced hits nothing.
bool MakeHitQuad(const FontSpriteDrawn& d, const uint8_t* char_alphas, int32_t text_length, int32_t g,
                 HitQuad* q) {
  const FontDrawnGlyph& l = d.glyphs[size_t(g)];
  if (l.alpha == 0 || l.c == u'\u3000' || !InClip(d, l)) return false;
  if (char_alphas != nullptr && (l.source < 0 || l.source >= text_length || char_alphas[l.source] == 0)) return false;
  float corners[12];
  if (!Corners(d, g, corners)) return false;
  if (d.placement.draw_3d != 0) {
    // Behind the camera (or on its plane): never hit.
    for (int32_t k = 0; k < 4; ++k) {
      if (!(corners[k * 3 + 2] > 0.0f)) return false;
    }
  }
  float lo[2] = {corners[0], corners[1]}, hi[2] = {corners[0], corners[1]};
  for (int32_t k = 1; k < 4; ++k) {
    for (int32_t a = 0; a < 2; ++a) {
      lo[a] = std::fmin(lo[a], corners[k * 3 + a]);
      hi[a] = std::fmax(hi[a], corners[k * 3 + a]);
    }
  }
  const float mid[2] = {(lo[0] + hi[0]) / 2, (lo[1] + hi[1]) / 2};
  q->centroid[0] = q->centroid[1] = 0.0f;
  for (int32_t k = 0; k < 4; ++k) {
    for (int32_t a = 0; a < 2; ++a) {
      q->c[k][a] = mid[a] + (corners[k * 3 + a] - mid[a]) * 1.4f;
      q->centroid[a] += q->c[k][a] / 4;
    }
  }
  q->radius = (std::hypot(q->c[2][0] - q->c[0][0], q->c[2][1] - q->c[0][1]) +
               std::hypot(q->c[3][0] - q->c[1][0], q->c[3][1] - q->c[1][1])) / 4;
  return true;
}

bool Testable(const FontSpriteDrawn& d) {
  return d.visible != 0 && d.alpha > 0.0f && d.placement.scale[0] != 0.0f && d.placement.scale[1] != 0.0f &&
         !d.glyphs.empty();
}

// The point test on the handed-over glyphs: the glyph index, or -1.
int32_t HitPointIn(const FontSpriteDrawn& d, const uint8_t* char_alphas, int32_t text_length, const float* point) {
  if (!Testable(d)) return -1;
  for (int32_t g = 0; g < int32_t(d.glyphs.size()); ++g) {
    HitQuad q;
    if (!MakeHitQuad(d, char_alphas, text_length, g, &q)) continue;
    // Corners in record order: 0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right.
    if (InTriangle(q.c[0], q.c[2], q.c[1], point) || InTriangle(q.c[1], q.c[2], q.c[3], point)) return g;
  }
  return -1;
}

int32_t FindIn(const FontSpriteDrawn& d, int32_t source) {
  for (int32_t g = 0; g < int32_t(d.glyphs.size()); ++g) {
    if (d.glyphs[size_t(g)].source == source) return g;
  }
  return -1;
}

using Hold = std::lock_guard<std::mutex>;

}  // namespace

// ------------------------------------------------------------------ hand-over

void GameFontSprite::_HandOverPlacement() {
  drawn_.placement = Placement();
  drawn_.visible = visible;
  drawn_.hit_test_enable = hit_test_enable;
  drawn_.priority = priority;
  drawn_.alpha = alpha;
  drawn_.clip_enable = clip_enable;
  for (int32_t a = 0; a < 2; ++a) {
    drawn_.clip_position[a] = clip_position[a];
    drawn_.clip_size[a] = clip_size[a];
  }
}

void GameFontSprite::HandOverPlacement() {
  const Hold hold(drawn_lock_);
  _HandOverPlacement();
}

void GameFontSprite::HandOverDrawn() {
  const int32_t n = layouts != nullptr && draws != nullptr ? glyph_count : 0;
  const Hold hold(drawn_lock_);
  _HandOverPlacement();
  drawn_.block_origin[0] = block_origin[0];
  drawn_.block_origin[1] = block_origin[1];
  drawn_.glyphs.resize(size_t(n > 0 ? n : 0));
  for (int32_t g = 0; g < n; ++g) {
    const FontCharLayout& l = layouts[g];
    const FontCharDraw& d = draws[g];
    FontDrawnGlyph& out = drawn_.glyphs[size_t(g)];
    out.main = d.main;
    std::memcpy(out.uv, d.uv, sizeof(out.uv));
    out.colors[0] = d.colors[0];
    out.colors[1] = d.colors[1];
    out.texture = d.texture;
    std::memcpy(out.cell_pos, l.cell_pos, sizeof(out.cell_pos));
    std::memcpy(out.cell_size, l.cell_size, sizeof(out.cell_size));
    out.source = l.source;
    out.c = l.c;
    out.color_style = l.color_style;
    out.alpha = l.alpha;
  }
}

// ------------------------------------------------------------------ queries

int32_t GameFontSprite::GetGlyphCorners(float* out, int32_t g) const {
  const Hold hold(drawn_lock_);
  return Corners(drawn_, g, out) ? 1 : 0;
}

int32_t GameFontSprite::HitTestPoint(int32_t* out_source, uint8_t* out_style, const float* point) {
  if (point == nullptr) return 0;
  const Hold hold(drawn_lock_);
  const int32_t g = HitPointIn(drawn_, char_alphas, text_length, point);
  if (g < 0) return 0;
  const FontDrawnGlyph& l = drawn_.glyphs[size_t(g)];
  if (out_source != nullptr) *out_source = l.source;
  if (out_style != nullptr) *out_style = l.color_style;
  last_hit_glyph = l.source;
  return 1;
}

int32_t GameFontSprite::HitTestStroke(int32_t* out_source, uint8_t* out_style, float* out_point, const float* start,
                                      const float* end) {
  if (start == nullptr || end == nullptr) return 0;
  if (start[0] == end[0] && start[1] == end[1]) return HitTestPoint(out_source, out_style, start);
  const Hold hold(drawn_lock_);
  if (!Testable(drawn_)) return 0;
  for (int32_t g = 0; g < int32_t(drawn_.glyphs.size()); ++g) {
    HitQuad q;
    if (!MakeHitQuad(drawn_, char_alphas, text_length, g, &q) || !NearSegment(q.centroid, q.radius, start, end))
      continue;
    const FontDrawnGlyph& l = drawn_.glyphs[size_t(g)];
    if (out_source != nullptr) *out_source = l.source;
    if (out_style != nullptr) *out_style = l.color_style;
    if (out_point != nullptr) std::memcpy(out_point, q.centroid, sizeof(q.centroid));
    last_hit_glyph = l.source;
    return 1;
  }
  return 0;
}

float GameFontSprite::HitTestNear(int32_t* out_source, uint8_t* out_style, float* out_point, const float* point,
                                  float tolerance) {
  if (tolerance <= 0.0f || point == nullptr) return -1.0f;
  if (tolerance < 1.0f) return float(HitTestPoint(out_source, out_style, point));
  const Hold hold(drawn_lock_);
  if (!Testable(drawn_)) return -1.0f;
  int32_t best = -1;
  float best_score = 0.0f;
  HitQuad best_quad{};
  for (int32_t g = 0; g < int32_t(drawn_.glyphs.size()); ++g) {
    HitQuad q;
    if (!MakeHitQuad(drawn_, char_alphas, text_length, g, &q)) continue;
    const float distance = std::hypot(q.centroid[0] - point[0], q.centroid[1] - point[1]);
    if (distance > q.radius + tolerance) continue;
    const uint8_t style = drawn_.glyphs[size_t(g)].color_style;
    const bool marked = style == 28 || style == 29;
    if (best < 0 || distance < best_score) {
      best = g;
      best_score = distance;
      best_quad = q;
      if (marked) break;  // a marked word is taken at once
    }
  }
  if (best < 0) return -1.0f;
  const FontDrawnGlyph& l = drawn_.glyphs[size_t(best)];
  if (out_source != nullptr) *out_source = l.source;
  if (out_style != nullptr) *out_style = l.color_style;
  if (out_point != nullptr) std::memcpy(out_point, best_quad.centroid, sizeof(best_quad.centroid));
  last_hit_glyph = l.source;
  return best_score;
}

int32_t GameFontSprite::FindGlyph(int32_t source) const {
  const Hold hold(drawn_lock_);
  return FindIn(drawn_, source);
}

Kt2Texture* GameFontSprite::GetGlyphTexture(int32_t g) const {
  const Hold hold(drawn_lock_);
  return (g >= 0 && g < int32_t(drawn_.glyphs.size())) ? drawn_.glyphs[size_t(g)].texture : nullptr;
}

int32_t GameFontSprite::GetGlyphColors(uint32_t* out, int32_t g) const {
  const Hold hold(drawn_lock_);
  if (g < 0 || g >= int32_t(drawn_.glyphs.size()) || out == nullptr) return 0;
  const FontDrawnGlyph& l = drawn_.glyphs[size_t(g)];
  out[0] = out[1] = l.colors[0];
  out[2] = out[3] = l.colors[1];
  return 1;
}

int32_t GameFontSprite::GetGlyphUV(float* out, int32_t g) const {
  const Hold hold(drawn_lock_);
  if (g < 0 || g >= int32_t(drawn_.glyphs.size()) || out == nullptr) return 0;
  std::memcpy(out, drawn_.glyphs[size_t(g)].uv, sizeof(drawn_.glyphs[size_t(g)].uv));
  return 1;
}

int32_t GameFontSprite::GetGlyphQuadBySource(float* out, int32_t source) const {
  if (source < 0 || source >= text_length || out == nullptr) return 0;
  const Hold hold(drawn_lock_);
  const int32_t g = FindIn(drawn_, source);
  float corners[12];
  if (g < 0 || !Corners(drawn_, g, corners)) return 0;
  for (int32_t k = 0; k < 4; ++k) {
    out[k * 3] = corners[k * 3];
    out[k * 3 + 1] = corners[k * 3 + 1];
  }
  return 1;
}

void GameFontSprite::GetScreenPosition(float* out) const {
  if (out == nullptr) return;
  const Hold hold(drawn_lock_);
  const FontSpritePlacement& p = drawn_.placement;
  if (p.draw_3d != 0) {
    float matrix[16], projected[3];
    GetQueryWorldMatrix(p, matrix);
    // The sprite position is the world matrix's translation: layout (0, 0).
    if (ProjectLocal(p, matrix, 0.0f, 0.0f, projected)) {
      out[0] = projected[0];
      out[1] = projected[1];
      return;
    }
  }
  out[0] = p.position[0];
  out[1] = p.position[1];
}

int32_t GameFontSprite::GetGlyphScreenPoint(float* out, int32_t g) const {
  float corners[12];
  int32_t camera_number = -1;
  bool in_3d = false;
  {
    const Hold hold(drawn_lock_);
    if (out == nullptr || !Corners(drawn_, g, corners)) return 0;
    camera_number = drawn_.placement.camera;
    in_3d = drawn_.placement.draw_3d != 0;
  }
  float mean[3] = {};
  for (int32_t k = 0; k < 4; ++k) {
    for (int32_t a = 0; a < 3; ++a) mean[a] += corners[k * 3 + a] / 4;
  }
  if (in_3d) {
    if (mean[2] <= 1e-4f) return 0;
    if (!FontSpriteMapScreenPoint(camera_number, mean)) return 0;
  }
  std::memcpy(out, mean, sizeof(mean));
  return 1;
}

FontSpritePlacement GameFontSprite::GetDrawnPlacement() const {
  const Hold hold(drawn_lock_);
  return drawn_.placement;
}

float GameFontSprite::GetDrawnAlpha() const {
  const Hold hold(drawn_lock_);
  return drawn_.alpha;
}

int32_t GameFontSprite::GetDrawnPriority() const {
  const Hold hold(drawn_lock_);
  return drawn_.priority;
}

int32_t GameFontSprite::IsDrawnHitTestable() const {
  const Hold hold(drawn_lock_);
  return drawn_.hit_test_enable;
}

int32_t GameFontSprite::GetDrawnBounds(float* box, float* largest_side) const {
  if (box == nullptr || largest_side == nullptr) return 0;
  const Hold hold(drawn_lock_);
  if (drawn_.placement.draw_3d != 0 || drawn_.glyphs.empty()) return 0;
  float lo[2] = {INFINITY, INFINITY}, hi[2] = {-INFINITY, -INFINITY}, side = 0.0f;
  for (const FontDrawnGlyph& l : drawn_.glyphs) {
    const float(*p)[3] = l.main.p;
    float glyph_lo[2] = {p[0][0], p[0][1]}, glyph_hi[2] = {p[0][0], p[0][1]};
    for (int32_t k = 1; k < 4; ++k) {
      for (int32_t a = 0; a < 2; ++a) {
        glyph_lo[a] = std::min(glyph_lo[a], p[k][a]);
        glyph_hi[a] = std::max(glyph_hi[a], p[k][a]);
      }
    }
    for (int32_t a = 0; a < 2; ++a) {
      lo[a] = std::min(lo[a], glyph_lo[a]);
      hi[a] = std::max(hi[a], glyph_hi[a]);
      side = std::max(side, glyph_hi[a] - glyph_lo[a]);
    }
  }
  box[0] = lo[0];
  box[1] = lo[1];
  box[2] = hi[0];
  box[3] = hi[1];
  *largest_side = side;
  return 1;
}
