// Where a font sprite's glyphs were drawn last, and which one lies under a point.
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

}  // namespace

int32_t GameFontSprite::GetGlyphCorners(float* out, int32_t g) const {
  if (g < 0 || g >= glyph_count || draws == nullptr || out == nullptr) return 0;
  float matrix[16];
  if (draw_3d != 0) GetQueryWorldMatrix(matrix);
  for (int32_t k = 0; k < 4; ++k) {
    const float* p = draws[g].main.p[k];
    if (draw_3d == 0) {
      out[k * 3 + 0] = p[0];
      out[k * 3 + 1] = p[1];
      out[k * 3 + 2] = 0.0f;
    } else if (!ProjectLocal(matrix, p[0], p[1], &out[k * 3])) {
      return 0;
    }
  }
  return 1;
}

namespace {

bool MakeHitQuad(const GameFontSprite& sprite, int32_t g, HitQuad* q) {
  const FontCharLayout& l = sprite.layouts[g];
  if (l.alpha == 0 || l.c == u'\u3000' || !sprite.IsGlyphInClip(g)) return false;
  if (sprite.char_alphas != nullptr && sprite.char_alphas[l.source] == 0) return false;
  float corners[12];
  if (sprite.GetGlyphCorners(corners, g) == 0) return false;
  if (sprite.draw_3d != 0) {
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

bool Testable(const GameFontSprite& s) {
  return s.visible != 0 && s.alpha > 0.0f && s.scale[0] != 0.0f && s.scale[1] != 0.0f && s.glyph_count > 0 &&
         s.layouts != nullptr && s.draws != nullptr;
}

}  // namespace

int32_t GameFontSprite::HitTestPoint(int32_t* out_source, uint8_t* out_style, const float* point) {
  if (!Testable(*this) || point == nullptr) return 0;
  for (int32_t g = 0; g < glyph_count; ++g) {
    HitQuad q;
    if (!MakeHitQuad(*this, g, &q)) continue;
    // Corners in record order: 0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right.
    if (InTriangle(q.c[0], q.c[2], q.c[1], point) || InTriangle(q.c[1], q.c[2], q.c[3], point)) {
      if (out_source != nullptr) *out_source = layouts[g].source;
      if (out_style != nullptr) *out_style = layouts[g].color_style;
      last_hit_glyph = layouts[g].source;
      return 1;
    }
  }
  return 0;
}

int32_t GameFontSprite::HitTestStroke(int32_t* out_source, uint8_t* out_style, float* out_point, const float* start,
                                      const float* end) {
  if (start == nullptr || end == nullptr) return 0;
  if (start[0] == end[0] && start[1] == end[1]) return HitTestPoint(out_source, out_style, start);
  if (!Testable(*this)) return 0;
  for (int32_t g = 0; g < glyph_count; ++g) {
    HitQuad q;
    if (!MakeHitQuad(*this, g, &q) || !NearSegment(q.centroid, q.radius, start, end)) continue;
    if (out_source != nullptr) *out_source = layouts[g].source;
    if (out_style != nullptr) *out_style = layouts[g].color_style;
    if (out_point != nullptr) std::memcpy(out_point, q.centroid, sizeof(q.centroid));
    last_hit_glyph = layouts[g].source;
    return 1;
  }
  return 0;
}

float GameFontSprite::HitTestNear(int32_t* out_source, uint8_t* out_style, float* out_point, const float* point,
                                  float tolerance) {
  if (tolerance <= 0.0f || point == nullptr) return -1.0f;
  if (tolerance < 1.0f) return float(HitTestPoint(out_source, out_style, point));
  if (!Testable(*this)) return -1.0f;
  int32_t best = -1;
  float best_score = 0.0f;
  HitQuad best_quad{};
  for (int32_t g = 0; g < glyph_count; ++g) {
    HitQuad q;
    if (!MakeHitQuad(*this, g, &q)) continue;
    const float distance = std::hypot(q.centroid[0] - point[0], q.centroid[1] - point[1]);
    if (distance > q.radius + tolerance) continue;
    const uint8_t style = layouts[g].color_style;
    const bool marked = style == 28 || style == 29;
    if (best < 0 || distance < best_score) {
      best = g;
      best_score = distance;
      best_quad = q;
      if (marked) break;  // a marked word is taken at once
    }
  }
  if (best < 0) return -1.0f;
  if (out_source != nullptr) *out_source = layouts[best].source;
  if (out_style != nullptr) *out_style = layouts[best].color_style;
  if (out_point != nullptr) std::memcpy(out_point, best_quad.centroid, sizeof(best_quad.centroid));
  last_hit_glyph = layouts[best].source;
  return best_score;
}

int32_t GameFontSprite::FindGlyph(int32_t source) const {
  for (int32_t g = 0; layouts != nullptr && g < glyph_count; ++g) {
    if (layouts[g].source == source) return g;
  }
  return -1;
}

Kt2Texture* GameFontSprite::GetGlyphTexture(int32_t g) const {
  return (g >= 0 && g < glyph_count && draws != nullptr) ? draws[g].texture : nullptr;
}

int32_t GameFontSprite::GetGlyphColors(uint32_t* out, int32_t g) const {
  if (g < 0 || g >= glyph_count || draws == nullptr || out == nullptr) return 0;
  out[0] = out[1] = draws[g].colors[0];
  out[2] = out[3] = draws[g].colors[1];
  return 1;
}

int32_t GameFontSprite::GetGlyphUV(float* out, int32_t g) const {
  if (g < 0 || g >= glyph_count || draws == nullptr || out == nullptr) return 0;
  std::memcpy(out, draws[g].uv, sizeof(draws[g].uv));
  return 1;
}

int32_t GameFontSprite::GetGlyphQuadBySource(float* out, int32_t source) const {
  if (source < 0 || source >= text_length || out == nullptr) return 0;
  const int32_t g = FindGlyph(source);
  float corners[12];
  if (g < 0 || GetGlyphCorners(corners, g) == 0) return 0;
  for (int32_t k = 0; k < 4; ++k) {
    out[k * 3] = corners[k * 3];
    out[k * 3 + 1] = corners[k * 3 + 1];
  }
  return 1;
}

void GameFontSprite::GetScreenPosition(float* out) const {
  if (out == nullptr) return;
  if (draw_3d != 0) {
    float matrix[16], projected[3];
    GetQueryWorldMatrix(matrix);
    // The sprite position is the world matrix's translation: layout (0, 0).
    if (ProjectLocal(matrix, 0.0f, 0.0f, projected)) {
      out[0] = projected[0];
      out[1] = projected[1];
      return;
    }
  }
  out[0] = position[0];
  out[1] = position[1];
}

int32_t GameFontSprite::GetGlyphScreenPoint(float* out, int32_t g) const {
  float corners[12];
  if (out == nullptr || GetGlyphCorners(corners, g) == 0) return 0;
  float mean[3] = {};
  for (int32_t k = 0; k < 4; ++k) {
    for (int32_t a = 0; a < 3; ++a) mean[a] += corners[k * 3 + a] / 4;
  }
  if (draw_3d != 0) {
    if (mean[2] <= 1e-4f) return 0;
    if (!FontSpriteMapScreenPoint(camera, mean)) return 0;
  }
  std::memcpy(out, mean, sizeof(mean));
  return 1;
}
