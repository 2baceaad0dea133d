#include "model_components/game_screen_pass.h"

#include <mutex>

#include "files/package_manager.h"
#include "graphics/builtin_vertex_declarations.h"
#include "graphics/env.h"
#include "graphics/render_state.h"
#include "graphics/render_target.h"
#include "model_components/screen_pass_shader_blocks.h"
#include "resource/builtin_shader.h"
#include "resource/pixel_shader.h"
#include "resource/shader.h"

namespace {

constexpr int32_t kCompareAlways = 7;
constexpr int32_t kAddressClamp = 2;
constexpr int32_t kFilterPoint = 0;
constexpr int32_t kPrimitiveRectList = 8;

// The quad over the whole target: position, then the coordinate (20 bytes).
constexpr float kQuad[4][5] = {
    {-1.0f, 1.0f, 0.0f, 0.0f, 0.0f},
    {1.0f, 1.0f, 0.0f, 1.0f, 0.0f},
    {1.0f, -1.0f, 0.0f, 1.0f, 1.0f},
    {-1.0f, -1.0f, 0.0f, 0.0f, 1.0f},
};

}  // namespace

GameScreenPass::GameScreenPass() {
  std::lock_guard<std::mutex> build(KtResourceBuildLock());
  vertex_ = KtMakeShaderFromBlock<Kt2VertexShader>(kScreenPassVertexShaderBlocks[kScreenPassVs],
                                                   "the screen pass's vertex shader");
  pixel_[0] = KtMakeShaderFromBlock<Kt2PixelShader>(kScreenPassPixelShaderBlocks[kScreenPassPsCopy],
                                                    "the screen pass's copy shader");
  pixel_[1] = KtMakeShaderFromBlock<Kt2PixelShader>(kScreenPassPixelShaderBlocks[kScreenPassPsCombine],
                                                    "the screen pass's combine shader");
}

GameScreenPass::~GameScreenPass() {
  textures_.Clear();
  delete pixel_[1];
  delete pixel_[0];
  delete vertex_;
}

void GameScreenPass::ClearTarget(KtEnv& env, KtPassNode* node, float sort_key) {
  if (color_target_ == nullptr) return;
  env.PushState();
  env.SetRenderTarget(kKtRenderTargetColor0, color_target_);
  env.SetRenderTarget(kKtRenderTargetDepth, nullptr);
  env.SetClearColor(0xff000000u);
  env.SetDrawCallback(&KtEngineClearColorCallback);
  env.AddDrawCommand(node, sort_key, 0);
  env.PopState();
}

int32_t GameScreenPass::CombineTextures(KtEnv& env, KtRenderTarget* target, const Kt2Texture* second, KtPassNode* node) {
  if (enabled == 0 || !HasShaders()) return 0;
  env.PushState();
  env.SetRenderTarget(kKtRenderTargetColor0, target);
  env.SetRenderTarget(kKtRenderTargetDepth, nullptr);
  env.SetDepthTest(0, kCompareAlways);
  env.SetDepthWrite(0);
  env.SetBlendEnable(0, 0);
  env.SetTexture(0, textures_.Get(color_target_));
  env.SetTexture(1, second);
  for (int32_t slot = 0; slot < 2; ++slot) {
    env.SetTextureAddress(slot, kAddressClamp);
    env.SetTextureFilter(slot, kFilterPoint);
  }
  env.SetVertexShader(vertex_);
  env.SetPixelShader(pixel_[1]);
  env.SetDefaultDrawCallback();
  env.SetVertexDeclaration(GetVertexDeclarationP3T());
  env.SetVertexStream(0, kQuad, sizeof(kQuad[0]), 4);
  env.SetPrimitive(0, kPrimitiveRectList, 0, 4);
  env.AddDrawCommand(node, 0.0f, 0);
  env.PopState();
  return 1;
}
