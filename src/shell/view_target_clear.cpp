#include "shell/view_target_clear.h"

#include <cfloat>

#include "graphics/draw_command.h"
#include "graphics/env.h"

void ClearColorToFloats(uint32_t clear_color, float rgba[4]) {
  for (int32_t i = 0; i < 4; ++i) rgba[i] = static_cast<float>((clear_color >> (8 * i)) & 0xFFu) / 255.0f;
}

KtDrawCommand* RecordTargetClear(KtEnv* env, KtPassNode* node, KtRenderTarget* color, KtRenderTarget* depth,
                                 uint32_t clear_color, bool clear_colour) {
  if (env == nullptr || node == nullptr) return nullptr;
  float rgba[4];
  ClearColorToFloats(clear_color, rgba);
  env->PushState();
  env->SetRenderTarget(kKtRenderTargetColor0, clear_colour ? color : nullptr);
  for (int32_t slot = kKtRenderTargetColor0 + 1; slot < kKtRenderTargetDepth; ++slot)
    env->SetRenderTarget(slot, nullptr);
  env->SetRenderTarget(kKtRenderTargetDepth, depth);
  env->SetClearColor(rgba[0], rgba[1], rgba[2], rgba[3]);
  env->SetDrawCallback(clear_colour ? &KtEngineClearColorDepthCallback : &KtEngineClearDepthCallback);
  KtDrawCommand* command = env->AddDrawCommand(node, FLT_MAX, 0);
  env->PopState();
  return command;
}

KtDrawCommand* ClearViewTargetFull(const GameViews& views, int32_t view, KtEnv* env, KtRenderTarget* color,
                                   KtRenderTarget* depth, uint32_t clear_color, int32_t clear_flag) {
  if (view < 0 || view >= kGameViewSlotCount) return nullptr;
  return RecordTargetClear(env, views.GetViewInitNode(view), color, depth, clear_color, clear_flag != 0);
}

KtDrawCommand* RecordDisplayClear(const GameViews& views, KtEnv* env, KtPassNode* screen_root, KtRenderTarget* color,
                                  KtRenderTarget* depth, uint32_t clear_color) {
  if (!views.NeedsDisplayClear()) return nullptr;
  return RecordTargetClear(env, screen_root, color, depth, clear_color, true);
}
