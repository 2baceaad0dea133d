// Bars behind the lines and the progress line through the gaps: geometry and drawing.
#include <algorithm>
#include <atomic>
#include <cmath>

#include "graphics/builtin_vertex_declarations.h"
#include "graphics/env.h"
#include "graphics/screen_units.h"
#include "kernel/dynamic_packet.h"
#include "resource/builtin_shader.h"
#include "text/font_vertex_list.h"
#include "text/game_font_sprite.h"
#include "text/game_font_sprite_manager.h"
#include "text/game_font_sprite_math.h"
#include "text/game_font_sprite_shader.h"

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

namespace {

// The progress line's pieces at the sprite's progress, in path order: even
// segments run from their start to their end, odd ones from their end to
// their start. Growing pieces are counted from the path's start, retracting
// ones from its end.
int32_t Pieces(const GameFontSprite& s, float (*out)[4], int32_t* segment_of, int32_t capacity) {
  if (s.progress_enable == 0 || !(s.progress > 0.0f) || s.line_count <= 0) return 0;
  const int32_t segments = std::min(s.line_count, int32_t(GameFontSprite::kMaxLines)) + 1;
  const float progress = s.progress;
  float b = progress <= 100.0f ? progress / 100.0f * s.total_length
                               : (progress <= 200.0f ? (200.0f - progress) / 100.0f * s.total_length : 100.0f);
  auto piece = [&](int32_t i, float from, float to, int32_t n) {
    const float* p = i % 2 == 0 ? s.progress_start[i] : s.progress_end[i];
    const float* q = i % 2 == 0 ? s.progress_end[i] : s.progress_start[i];
    const float len = s.progress_lengths[i] > 0.0f ? s.progress_lengths[i] : 1.0f;
    out[n][0] = p[0] + (q[0] - p[0]) * from / len;
    out[n][1] = p[1] + (q[1] - p[1]) * from / len;
    out[n][2] = p[0] + (q[0] - p[0]) * to / len;
    out[n][3] = p[1] + (q[1] - p[1]) * to / len;
    if (segment_of != nullptr) segment_of[n] = i;
  };
  int32_t n = 0;
  if (progress <= 100.0f) {
    for (int32_t i = 0; i < segments && b > 0.0f && n < capacity; ++i) {
      const float l = s.progress_lengths[i];
      piece(i, 0.0f, l <= b ? l : b, n++);
      b -= l;
    }
  } else {
    for (int32_t i = segments - 1; i >= 0 && b > 0.0f && n < capacity; --i) {
      const float l = s.progress_lengths[i];
      piece(i, l <= b ? 0.0f : l - b, l, n++);
      b -= l;
    }
  }
  return n;
}

// A band from a to b, `e` from its axis at the corners (e = half width x
// sqrt 2: the band reaches e / sqrt 2 past both ends), as a 4-vertex strip:
// texture u along the band, v across it.
void RecordBand(KtEnv* env, KtPassNode* node, float sort_key, const float* a, const float* b, float e,
                uint32_t color) {
  KtDynamicPacket* packet = env->packet();
  auto* v = packet != nullptr ? static_cast<FontVertex2D*>(packet->Alloc(4 * sizeof(FontVertex2D))) : nullptr;
  if (v == nullptr) return;
  const float o = font_sprite_math::AngleOf(b[0] - a[0], b[1] - a[1]);
  const struct {
    const float* base;
    float angle, u, v;
  } corners[4] = {{a, o - 135.0f, 0.0f, 0.0f}, {b, o - 45.0f, 1.0f, 0.0f}, {a, o + 135.0f, 0.0f, 1.0f},
                  {b, o + 45.0f, 1.0f, 1.0f}};
  for (int32_t k = 0; k < 4; ++k) {
    const float x = corners[k].base[0] + font_sprite_math::PolarX(e, corners[k].angle);
    const float y = corners[k].base[1] + font_sprite_math::PolarY(e, corners[k].angle);
    ScreenToClip(x, y, &v[k].x, &v[k].y);
    v[k].color = color;
    v[k].u = corners[k].u;
    v[k].v = corners[k].v;
  }
  env->SetVertexStream(0, v, sizeof(FontVertex2D), 4);
  env->AddDrawCommand(node, sort_key, 0);
}

constexpr int32_t kPrimitiveTriangleStrip = 5;
constexpr float kBarCorner = 33.94112f;   // 24 x sqrt 2: bars are 48 thick
constexpr float kLineCorner = 5.656854f;  // 4 x sqrt 2: the progress line is 8 thick

// The decoration state with `texture` in slot 0; false when there is nothing to draw with.
bool BeginDecoration(KtEnv* env, const Kt2Texture* texture, float shader_alpha) {
  if (texture == nullptr || env->packet() == nullptr) return false;
  env->PushState();
  GameFontSprite::SetDecorationState(env, GetBuiltinVertexShader(3), GetFontSpritePixelShader(), shader_alpha);
  env->SetVertexDeclaration(GetVertexDeclarationP2CT());
  env->SetPrimitive(0, kPrimitiveTriangleStrip, 0, 0);
  FontSpriteSetTexture(env, texture);
  return true;
}

std::atomic<const Kt2Texture*> g_line_texture{nullptr};
std::atomic<const Kt2Texture*> g_bar_texture{nullptr};

}  // namespace

void FontSpriteSetDecorationTextures(const Kt2Texture* line, const Kt2Texture* bar) {
  g_line_texture.store(line);
  g_bar_texture.store(bar);
}

const Kt2Texture* FontSpriteLineTexture() {
  if (const Kt2Texture* texture = g_line_texture.load()) return texture;
  const GameFontSpriteManager* manager = GameFontSpriteManager::GetInstance();
  return manager != nullptr ? manager->GetLineTexture() : nullptr;
}

const Kt2Texture* FontSpriteBarTexture() {
  if (const Kt2Texture* texture = g_bar_texture.load()) return texture;
  const GameFontSpriteManager* manager = GameFontSpriteManager::GetInstance();
  return manager != nullptr ? manager->GetBarTexture() : nullptr;
}

int32_t GameFontSprite::ProgressPieces(float (*out)[4], int32_t capacity) const {
  return Pieces(*this, out, nullptr, capacity);
}

void GameFontSprite::DrawBars(KtEnv* env, KtPassNode* node, float sort_key) {
  if (bar_enable == 0 || bar_alpha == 0.0f || line_count <= 0) return;
  if (!BeginDecoration(env, FontSpriteBarTexture(), alpha * bar_alpha)) return;
  const float e = kBarCorner * (vertical != 0 ? scale[0] : scale[1]);
  for (int32_t i = 0; i < line_count && i < kMaxLines; ++i) {
    RecordBand(env, node, sort_key, bar_start[i], bar_end[i], e, bar_colors[i]);
  }
  env->PopState();
}

void GameFontSprite::DrawProgressLine(KtEnv* env, KtPassNode* node, float sort_key) {
  float pieces[kMaxLines + 1][4];
  int32_t segment_of[kMaxLines + 1];
  const int32_t n = Pieces(*this, pieces, segment_of, kMaxLines + 1);
  if (n == 0 || !BeginDecoration(env, FontSpriteLineTexture(), alpha)) return;
  for (int32_t k = 0; k < n; ++k) {
    RecordBand(env, node, sort_key, &pieces[k][0], &pieces[k][2], kLineCorner, progress_colors[segment_of[k]]);
  }
  env->PopState();
}
