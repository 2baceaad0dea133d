// The catch kit's draws on the window thread: the spot and the wave into the
// light, the background into the stage, and the stage onto the screen.
#include <cmath>

#include "graphics/env.h"
#include "graphics/render_state.h"
#include "resource/builtin_shader.h"
#include "resource/resource_file.h"
#include "trial_minigames/catch_kit_tasks.h"
#include "trial_minigames/catch_quad.h"

namespace {

constexpr int32_t kVsTexture = 2;       // position and texcoord, passed on
constexpr int32_t kVsColorTexture = 5;  // the same with "_kt_color" as the colour
constexpr int32_t kPsTexture = 1;
constexpr int32_t kPsColorTexture = 3;
constexpr float kBgSortKey = 5.0f;
// The stage goes under everything the screen's 2D layer draws (its larger
// keys draw first).
constexpr float kShowSortKey = 1.0e6f;

// A picture in the light: alpha-blended, white, texture 0 of the container.
void DrawLight(CatchDrawStage& stage, Kt2ResourceFile* resource, const CatchQuad& quad) {
  CatchDrawTargets t;
  Kt2Texture* texture = resource != nullptr ? resource->GetTexture(0) : nullptr;
  if (texture == nullptr || !stage.GetTargets(&t) || t.env == nullptr) return;
  KtEnv* env = t.env;
  env->PushState();
  CatchBeginDraw(env);
  env->SetRenderTarget(kKtRenderTargetColor0, t.light_color);
  env->SetRenderTarget(kKtRenderTargetDepth, t.light_depth);
  CatchSetAlphaBlend(env);
  env->SetVertexShader(GetBuiltinVertexShader(kVsColorTexture));
  env->SetPixelShader(GetBuiltinPixelShader(kPsColorTexture));
  CatchSetColor(env, 1.0f, 1.0f, 1.0f, 1.0f);
  CatchSetTexture(env, 0, texture);
  CatchDrawQuad(env, t.light_node, 0.0f, quad);
  env->PopState();
}

}  // namespace

void CatchGameSpotTask::PrePhase3() {
  if (visible_ == 0) return;
  const float r = radius_;
  DrawLight(*stage_, resource_, CatchBox(960.0f - r, 540.0f - r, 960.0f + r, 540.0f + r));
}

void CatchGameWaveTask::PrePhase3() {
  if (visible_ == 0) return;
  const float x0 = 960.0f + position_ - 512.0f;
  DrawLight(*stage_, resource_, CatchBox(x0, -4.0f, x0 + 1024.0f, 1084.0f));
}

void CatchGameBgTask::PrePhase3() {
  CatchDrawTargets t;
  if (visible_ == 0 || resource_ == nullptr || shader_ == nullptr || !stage_->GetTargets(&t) || t.env == nullptr)
    return;
  const uint32_t rows = table_.GetUsableRowCount();
  const uint32_t key = key_index_ < rows ? key_index_ : 0;
  const char* base = rows > 0 ? CatchGameBgAnmTable::GetBasePicture(table_.RowAt(key)) : nullptr;
  const char* overlay = rows > 0 ? CatchGameBgAnmTable::GetOverlayPicture(table_.RowAt(key)) : nullptr;
  KtEnv* env = t.env;
  env->PushState();
  CatchBeginDraw(env);
  env->SetRenderTarget(kKtRenderTargetColor0, t.stage_color);
  env->SetRenderTarget(kKtRenderTargetDepth, t.stage_depth);
  env->SetVertexShader(GetBuiltinVertexShader(kVsTexture));
  env->SetPixelShader(shader_);
  CatchSetColor(env, blend_, blend_, blend_, blend_);
  // A picture the container lacks binds nothing; the draw goes ahead.
  CatchSetTexture(env, 0, resource_->GetTexture(0));
  CatchSetTexture(env, 1, base != nullptr ? resource_->FindTexture(base) : nullptr);
  CatchSetTexture(env, 2, overlay != nullptr ? resource_->FindTexture(overlay) : nullptr);
  CatchSetTexture(env, 3, t.light_texture);
  CatchDrawQuad(env, t.stage_node, kBgSortKey, CatchBox(0.0f, -4.0f, 1920.0f, 1084.0f));
  env->PopState();

  if (t.show_node == nullptr || t.stage_texture == nullptr) return;
  env->PushState();
  CatchBeginDraw(env);
  env->SetRenderTarget(kKtRenderTargetColor0, t.show_color);
  env->SetRenderTarget(kKtRenderTargetDepth, nullptr);
  env->SetVertexShader(GetBuiltinVertexShader(kVsTexture));
  env->SetPixelShader(GetBuiltinPixelShader(kPsTexture));
  CatchSetTexture(env, 0, t.stage_texture);
  CatchDrawQuad(env, t.show_node, kShowSortKey, CatchBox(0.0f, 0.0f, 1920.0f, 1080.0f));
  env->PopState();
}
