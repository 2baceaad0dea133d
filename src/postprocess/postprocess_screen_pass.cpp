#include "postprocess/postprocess_screen_pass.h"

#include <mutex>
#include <new>
#include <utility>

#include "files/package_manager.h"
#include "graphics/env.h"
#include "graphics/render_target.h"
#include "graphics/vertex_declaration.h"
#include "kernel/deferred_release.h"
#include "kernel/dynamic_packet.h"
#include "kernel/log.h"
#include "postprocess/postprocess_shader_blocks.h"
#include "resource/builtin_shader.h"
#include "resource/pixel_shader.h"
#include "resource/shader.h"
#include "resource/texture.h"

namespace {

constexpr int32_t kQuadList = 7;
constexpr int32_t kFilterLinear = 1;
constexpr int32_t kAddressClamp = 2;
constexpr int32_t kCompareAlways = 7;
constexpr int32_t kFloat2 = 2;
constexpr int32_t kFloat4 = 4;

}  // namespace

KtPostprocessScreenPass::~KtPostprocessScreenPass() {
  textures_.Clear();
  KtDeferredDelete(std::exchange(vertex_shader_, nullptr));
  KtDeferredDelete(std::exchange(pixel_shader_, nullptr));
  KtDeferredDelete(std::exchange(declaration_, nullptr));
}

bool KtPostprocessScreenPass::MakeShaders() {
  if (shaders_tried_) return vertex_shader_ != nullptr && pixel_shader_ != nullptr && declaration_ != nullptr;
  shaders_tried_ = true;
  if (pixel_index_ < 0 || pixel_index_ >= kPostprocessPixelShaderCount) {
    KtLog(KtLogLevel::kError, "postprocess: %s has no pixel shader %d", what_, pixel_index_);
    return false;
  }
  {
    // Setting an item up relocates its stored block in place.
    std::lock_guard<std::mutex> lock(KtResourceBuildLock());
    vertex_shader_ = KtMakeShaderFromBlock<Kt2VertexShader>(kPostprocessVertexShaderBlocks[kPostprocessVsScreenParam],
                                                            "postprocess: the screen vertex shader with values");
    pixel_shader_ = KtMakeShaderFromBlock<Kt2PixelShader>(kPostprocessPixelShaderBlocks[pixel_index_], what_);
  }
  declaration_ = new (std::nothrow) Kt2VertexDeclaration(3, 1);
  if (declaration_ != nullptr) {
    declaration_->SetStream(0, nullptr, sizeof(KtPostprocessParamVertex), 0);
    declaration_->AddElement(0, kKt2DeclUsagePosition, 0, 0, kFloat2);
    declaration_->AddElement(0, kKt2DeclUsageTexcoord, 0, 8, kFloat2);
    declaration_->AddElement(0, kKt2DeclUsageTexcoord, 1, 16, kFloat4);
    if (declaration_->Finish() == 0) {
      KtLog(KtLogLevel::kError, "postprocess: the screen vertex declaration with values could not be made");
      delete declaration_;
      declaration_ = nullptr;
    }
  }
  return vertex_shader_ != nullptr && pixel_shader_ != nullptr && declaration_ != nullptr;
}

KtDrawCommand* KtPostprocessScreenPass::Record(KtEnv* env, KtPassNode* node, KtRenderTarget* first,
                                               KtRenderTarget* second, KtRenderTarget* destination,
                                               const float values[4], float sort_key) {
  if (env == nullptr || node == nullptr || first == nullptr || second == nullptr || destination == nullptr ||
      first == destination || second == destination)
    return nullptr;
  Kt2Texture* first_texture = textures_.Get(first);
  Kt2Texture* second_texture = textures_.Get(second);
  if (first_texture == nullptr || second_texture == nullptr || !MakeShaders()) return nullptr;
  auto* vertices = static_cast<KtPostprocessParamVertex*>(env->packet()->Alloc(4 * sizeof(KtPostprocessParamVertex)));
  if (vertices == nullptr) return nullptr;
  // Clip y up, texture v down: the quad's top left samples the picture's top left.
  const float corners[4][4] = {{-1.0f, 1.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f, 0.0f},
                               {1.0f, -1.0f, 1.0f, 1.0f}, {-1.0f, -1.0f, 0.0f, 1.0f}};
  for (int32_t i = 0; i < 4; ++i) {
    vertices[i] = KtPostprocessParamVertex{{corners[i][0], corners[i][1]},
                                           {corners[i][2], corners[i][3]},
                                           {values[0], values[1], values[2], values[3]}};
  }
  env->PushState();
  env->SetRenderTarget(kKtRenderTargetColor0, destination);
  env->SetRenderTarget(kKtRenderTargetDepth, nullptr);
  env->SetPassNode(node);
  env->SetTexture(0, first_texture);
  env->SetTextureAddress(0, kAddressClamp);
  env->SetTextureFilter(0, kFilterLinear);
  env->SetTexture(1, second_texture);
  env->SetTextureAddress(1, kAddressClamp);
  env->SetTextureFilter(1, kFilterLinear);
  env->SetDepthTest(0, 0);
  env->SetDepthWrite(0);
  env->SetStencilEnable(0, 0);
  env->SetStencilFunc(kCompareAlways, 0);
  env->SetBlendEnable(0, 0);
  env->SetVertexShader(vertex_shader_);
  env->SetPixelShader(pixel_shader_);
  env->SetDefaultDrawCallback();
  // The whole destination.
  env->ChangeStateFlags(kKtStateKeepViewport, 0);
  env->SetViewport(0.0f, 0.0f, 0.0f, 0.0f);
  env->SetVertexDeclaration(declaration_);
  env->SetVertexStream(0, vertices, sizeof(KtPostprocessParamVertex), 4);
  env->SetPrimitive(0, kQuadList, 0, 0);
  KtDrawCommand* command = env->AddDrawCommand(node, sort_key, 0);
  env->PopState();
  return command;
}
