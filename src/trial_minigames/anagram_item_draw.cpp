// A letter item's draw on the window thread: its trail of bubbles, oldest
// first and fading, then its letter over the newest. In view the bubble
// shows its look where the stage is lit and the hit mask's picture where it
// is dark, and the letter takes the light behind it; out of view (the flying
// letter) both are drawn plainly in the front 2D layer.
#include <cmath>

#include "formats/font_block.h"
#include "graphics/env.h"
#include "graphics/render_state.h"
#include "resource/builtin_shader.h"
#include "resource/resource_file.h"
#include "resource/texture.h"
#include "text/font.h"
#include "trial_minigames/anagram_item_task.h"
#include "trial_minigames/catch_quad.h"

namespace {

constexpr int32_t kVsTexture = 2;
constexpr int32_t kVsColorTexture = 5;
constexpr int32_t kPsColorTexture = 3;
constexpr float kBubble = 128.0f;
constexpr float kLetterHeight = 100.0f;
constexpr float kLetterReachX = 1010.0f, kLetterReachY = 594.0f;
// Within a node the bubbles lie behind their letter.
constexpr float kBubbleSortKey = 0.0f, kLetterSortKey = -1.0f;

struct Box {
  float x0, y0, x1, y1;
};

Box TrailBox(const AnagramItemTask& task, int32_t k) {
  const float size = std::sqrt(float(k + 1) / float(AnagramItemTask::kTrailLength)) * kBubble * task.GetTrailScale(k);
  const AnagramItemTask::TrailPosition& p = task.GetTrailPosition(k);
  return {p.x - size * 0.5f, p.y - size * 0.5f, p.x + size * 0.5f, p.y + size * 0.5f};
}

bool StrictlyInside(const Box& a, const Box& b) { return a.x0 > b.x0 && a.y0 > b.y0 && a.x1 < b.x1 && a.y1 < b.y1; }

}  // namespace

void AnagramItemTask::PrePhase3() {
  CatchDrawTargets t;
  if (visible_ == 0 || !stage_->GetTargets(&t) || t.env == nullptr) return;
  const bool masked = in_view_ != 0;
  KtEnv* env = t.env;
  KtPassNode* node = masked ? t.letter_node : t.front_node;
  env->PushState();
  CatchBeginDraw(env);
  env->SetRenderTarget(kKtRenderTargetColor0, masked ? t.stage_color : t.front_color);
  env->SetRenderTarget(kKtRenderTargetDepth, masked ? t.stage_depth : t.front_depth);
  CatchSetAlphaBlend(env);
  Kt2Texture* look = resource_file_ != nullptr ? resource_file_->GetTexture(int32_t(picture_) + 1) : nullptr;
  const bool bubbles = look != nullptr && (!masked || item_shader_ != nullptr);
  if (bubbles) {
    if (masked) {
      env->SetVertexShader(GetBuiltinVertexShader(kVsTexture));
      env->SetPixelShader(item_shader_);
      CatchSetTexture(env, 1, resource_file_->GetTexture(0));
      CatchSetTexture(env, 2, t.light_texture);
    } else {
      env->SetVertexShader(GetBuiltinVertexShader(kVsColorTexture));
      env->SetPixelShader(GetBuiltinPixelShader(kPsColorTexture));
    }
    CatchSetTexture(env, 0, look);
    for (int32_t k = 0; k < kTrailLength; ++k) {
      const Box box = TrailBox(*this, k);
      const bool head = k == kTrailLength - 1;
      if (!head && (trail_ == 0 || StrictlyInside(box, TrailBox(*this, k + 1)))) continue;
      const float j = float(k + 1) / float(kTrailLength);
      CatchSetColor(env, j * j, j * j, j * j, 1.0f);
      CatchDrawQuad(env, node, kBubbleSortKey,
                    CatchBox(box.x0 + 960.0f, box.y0 + 540.0f, box.x1 + 960.0f, box.y1 + 540.0f));
    }
  }
  env->PopState();
  _DrawLetter(t, masked);
}

void AnagramItemTask::_DrawLetter(const CatchDrawTargets& t, bool masked) {
  const TrailPosition& head = trail_positions_[kTrailLength - 1];
  if (character_ == 0 || std::fabs(head.x) > kLetterReachX || std::fabs(head.y) > kLetterReachY) return;
  const KtFont* font = stage_->GetFont(int32_t(font_slot_));
  KtFontGlyph glyph;
  if (font == nullptr || font->texture == nullptr || !font->FindGlyph(character_, &glyph)) return;
  Kt2PixelShader* shader = masked ? font_shader_ : layer_font_shader_;
  const float advance = float(glyph.CellWidth());
  const float line = font->base_size;
  const float tw = float(font->texture->GetWidth()), th = float(font->texture->GetHeight());
  if (shader == nullptr || advance <= 0.0f || line <= 0.0f || tw <= 0.0f || th <= 0.0f) return;

  const float scale = trail_scales_[kTrailLength - 1];
  const float w = t.letter_width;
  const float lx[2] = {w * (float(glyph.left_bearing) / advance - 0.5f) * scale * horizontal_scale_,
                       w * (float(glyph.left_bearing + glyph.width) / advance - 0.5f) * scale * horizontal_scale_};
  const float ly[2] = {kLetterHeight * (float(glyph.y_offset) / line - 0.5f) * scale * vertical_scale_,
                       kLetterHeight * (float(glyph.y_offset + glyph.height) / line - 0.5f) * scale * vertical_scale_};
  const float c = std::cos(angle_), s = std::sin(angle_);
  CatchQuad quad;
  for (int32_t i = 0; i < 4; ++i) {
    const float x = lx[i & 1], y = ly[i >> 1];
    quad.x[i] = head.x + 960.0f + x * c - y * s;
    quad.y[i] = head.y + 540.0f + x * s + y * c;
    quad.u[i] = (float(glyph.x) + float((i & 1) != 0 ? glyph.width : 0)) / tw;
    quad.v[i] = (float(glyph.y) + float((i >> 1) != 0 ? glyph.height : 0)) / th;
  }
  KtEnv* env = t.env;
  env->PushState();
  CatchBeginDraw(env);
  env->SetRenderTarget(kKtRenderTargetColor0, masked ? t.stage_color : t.front_color);
  env->SetRenderTarget(kKtRenderTargetDepth, masked ? t.stage_depth : t.front_depth);
  CatchSetAlphaBlend(env);
  env->SetVertexShader(GetBuiltinVertexShader(kVsTexture));
  env->SetPixelShader(shader);
  CatchSetColor(env, 1.0f, 1.0f, 1.0f, 1.0f);
  CatchSetTexture(env, 0, font->texture);
  if (masked) CatchSetTexture(env, 1, t.light_texture);
  CatchDrawQuad(env, masked ? t.letter_node : t.front_node, kLetterSortKey, quad);
  env->PopState();
}
