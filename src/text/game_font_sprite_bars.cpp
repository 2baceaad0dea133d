// Bars behind the lines and the progress line through the gaps: geometry.
#include <algorithm>
#include <cmath>

#include "text/game_font_sprite.h"
#include "text/game_font_sprite_math.h"

namespace {

// Follows (dx, dy) from p to the first border of the virtual screen.
void ExtendToScreen(const float* p, float dx, float dy, float* out) {
  float t = 1e30f;
  if (dx > 1e-6f) t = std::fmin(t, (1920.0f - p[0]) / dx);
  if (dx < -1e-6f) t = std::fmin(t, (0.0f - p[0]) / dx);
  if (dy > 1e-6f) t = std::fmin(t, (1080.0f - p[1]) / dy);
  if (dy < -1e-6f) t = std::fmin(t, (0.0f - p[1]) / dy);
  if (t > 1e29f) t = 0.0f;
  out[0] = p[0] + dx * t;
  out[1] = p[1] + dy * t;
}

struct LineFrame {
  float cos_r, sin_r, sx, sy;
  void ToScreen(const GameFontSprite& s, float x, float y, float* out) const {
    out[0] = cos_r * x * sx - sin_r * y * sy + s.position[0];
    out[1] = sin_r * x * sx + cos_r * y * sy + s.position[1];
  }
};

LineFrame MakeFrame(const GameFontSprite& s) {
  const float r = font_sprite_math::Rad(GameFontSpriteWrapAngle(s.rotation[2]));
  LineFrame f{std::cos(r), std::sin(r), s.scale[0], s.scale[1]};
  if (s.vertical != 0) std::swap(f.sx, f.sy);
  // Exact axes at the quarter turns, so a level line stays level.
  if (std::fabs(f.cos_r) < 1e-6f) f.cos_r = 0.0f;
  if (std::fabs(f.sin_r) < 1e-6f) f.sin_r = 0.0f;
  return f;
}

float LineStartX(const GameFontSprite& s, int32_t line) {
  const float w = s.block_width, width = s.line_sizes[line][0];
  float x = s.line_align == 1 ? (w - width) / 2 - w / 2 : (s.line_align == 2 ? w / 2 - width : -w / 2);
  if (s.anchor % 3 == 0) x += w / 2;
  if (s.anchor % 3 == 2) x -= w / 2;
  return x + s.block_offset[0];
}

float RowOffset(const GameFontSprite& s) {
  const int32_t row = s.anchor / 3;
  return row == 0 ? 0.0f : (row == 1 ? -s.block_height / 2 : -s.block_height);
}

}  // namespace

void GameFontSprite::BuildBars() {
  if (bar_enable == 0 || bar_alpha == 0.0f) return;
  const LineFrame f = MakeFrame(*this);
  float y = RowOffset(*this) + block_offset[1] + line_sizes[0][1] / 2;
  for (int32_t i = 0; i < line_count && i < kMaxLines; ++i) {
    const float x0 = LineStartX(*this, i);
    float start[2], end[2];
    f.ToScreen(*this, x0, y, start);
    f.ToScreen(*this, x0 + line_sizes[i][0], y, end);
    ExtendToScreen(start, -f.cos_r, -f.sin_r, bar_start[i]);
    ExtendToScreen(end, f.cos_r, f.sin_r, bar_end[i]);
    y += line_sizes[i][1] + line_spacing;
  }
}

void GameFontSprite::BuildProgressLine() {
  if (progress_enable == 0 || !(progress > 0.0f) || line_count <= 0) return;
  const LineFrame f = MakeFrame(*this);
  total_length = 0.0f;
  float y = RowOffset(*this) + block_offset[1] - line_spacing / 2;
  for (int32_t i = 0; i <= line_count && i <= kMaxLines; ++i) {
    const int32_t m = i < line_count ? i : line_count - 1;
    const float x0 = LineStartX(*this, m);
    float s[2], e[2];
    f.ToScreen(*this, x0, y, s);
    f.ToScreen(*this, x0 + line_sizes[m][0], y, e);
    if (i % 2 == 0) {
      ExtendToScreen(s, -f.cos_r, -f.sin_r, progress_start[i]);
      progress_end[i][0] = e[0];
      progress_end[i][1] = e[1];
    } else {
      progress_start[i][0] = s[0];
      progress_start[i][1] = s[1];
      ExtendToScreen(e, f.cos_r, f.sin_r, progress_end[i]);
    }
    progress_lengths[i] = font_sprite_math::Distance(progress_start[i], progress_end[i]);
    total_length += progress_lengths[i];
    y += line_sizes[m][1] + line_spacing;
  }
}

int32_t GameFontSprite::ProgressPieces(float (*out)[4], int32_t capacity) const {
  if (progress_enable == 0 || !(progress > 0.0f) || line_count <= 0) return 0;
  const int32_t segments = std::min(line_count, int32_t(kMaxLines)) + 1;
  float b = progress <= 100.0f ? progress / 100.0f * total_length
                               : (progress <= 200.0f ? (200.0f - progress) / 100.0f * total_length : 100.0f);
  // Path order: even segments start to end, odd ones end to start.
  auto piece = [&](int32_t i, float from, float to, float* o) {
    const float* p = i % 2 == 0 ? progress_start[i] : progress_end[i];
    const float* q = i % 2 == 0 ? progress_end[i] : progress_start[i];
    const float len = progress_lengths[i] > 0.0f ? progress_lengths[i] : 1.0f;
    o[0] = p[0] + (q[0] - p[0]) * from / len;
    o[1] = p[1] + (q[1] - p[1]) * from / len;
    o[2] = p[0] + (q[0] - p[0]) * to / len;
    o[3] = p[1] + (q[1] - p[1]) * to / len;
  };
  int32_t n = 0;
  if (progress <= 100.0f) {
    for (int32_t i = 0; i < segments && b > 0.0f && n < capacity; ++i) {
      const float l = progress_lengths[i];
      piece(i, 0.0f, l <= b ? l : b, out[n++]);
      b -= l;
    }
  } else {
    for (int32_t i = segments - 1; i >= 0 && b > 0.0f && n < capacity; --i) {
      const float l = progress_lengths[i];
      piece(i, l <= b ? 0.0f : l - b, l, out[n++]);
      b -= l;
    }
  }
  return n;
}
