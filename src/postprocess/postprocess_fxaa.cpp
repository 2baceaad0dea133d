#include "postprocess/postprocess_fxaa.h"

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
#include "postprocess/postprocess_server.h"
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

}  // namespace

KtPostprocessFXAA::~KtPostprocessFXAA() {
  ReleaseWorkBuffer();
  textures_.Clear();
  // Frames still being played may read the shader items and the declaration.
  KtDeferredDelete(std::exchange(vertex_shader_, nullptr));
  KtDeferredDelete(std::exchange(pixel_shader_, nullptr));
  KtDeferredDelete(std::exchange(declaration_, nullptr));
}

bool KtPostprocessFXAA::MakeShaders() {
  if (shaders_tried_) return vertex_shader_ != nullptr && pixel_shader_ != nullptr && declaration_ != nullptr;
  shaders_tried_ = true;
  {
    // Setting an item up relocates its stored block in place.
    std::lock_guard<std::mutex> lock(KtResourceBuildLock());
    vertex_shader_ = KtMakeShaderFromBlock<Kt2VertexShader>(kPostprocessVertexShaderBlocks[kPostprocessVsScreen],
                                                            "postprocess: the screen vertex shader");
    pixel_shader_ = KtMakeShaderFromBlock<Kt2PixelShader>(kPostprocessPixelShaderBlocks[kPostprocessPsFxaa],
                                                          "postprocess: the FXAA pixel shader");
  }
  declaration_ = new (std::nothrow) Kt2VertexDeclaration(2, 1);
  if (declaration_ != nullptr) {
    declaration_->SetStream(0, nullptr, sizeof(KtPostprocessScreenVertex), 0);
    declaration_->AddElement(0, kKt2DeclUsagePosition, 0, 0, kFloat2);
    declaration_->AddElement(0, kKt2DeclUsageTexcoord, 0, 8, kFloat2);
    if (declaration_->Finish() == 0) {
      KtLog(KtLogLevel::kError, "postprocess: the screen vertex declaration could not be made");
      delete declaration_;
      declaration_ = nullptr;
    }
  }
  return vertex_shader_ != nullptr && pixel_shader_ != nullptr && declaration_ != nullptr;
}

KtDrawCommand* KtPostprocessFXAA::Draw(KtEnv* env, KtPassNode* node, KtRenderTarget* source,
                                       KtRenderTarget* destination) {
  if (env == nullptr || node == nullptr || source == nullptr || destination == nullptr || source == destination)
    return nullptr;
  Kt2Texture* texture = textures_.Get(source);
  if (texture == nullptr || !MakeShaders()) return nullptr;
  auto* vertices = static_cast<KtPostprocessScreenVertex*>(env->packet()->Alloc(4 * sizeof(KtPostprocessScreenVertex)));
  if (vertices == nullptr) return nullptr;
  // Clip y up, texture v down: the quad's top left samples the picture's top left.
  vertices[0] = KtPostprocessScreenVertex{{-1.0f, 1.0f}, {0.0f, 0.0f}};
  vertices[1] = KtPostprocessScreenVertex{{1.0f, 1.0f}, {1.0f, 0.0f}};
  vertices[2] = KtPostprocessScreenVertex{{1.0f, -1.0f}, {1.0f, 1.0f}};
  vertices[3] = KtPostprocessScreenVertex{{-1.0f, -1.0f}, {0.0f, 1.0f}};
  env->PushState();
  env->SetRenderTarget(kKtRenderTargetColor0, destination);
  env->SetRenderTarget(kKtRenderTargetDepth, nullptr);
  env->SetPassNode(node);
  env->SetTexture(0, texture);
  env->SetTextureAddress(0, kAddressClamp);
  env->SetTextureFilter(0, kFilterLinear);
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
  env->SetVertexStream(0, vertices, sizeof(KtPostprocessScreenVertex), 4);
  env->SetPrimitive(0, kQuadList, 0, 0);
  KtDrawCommand* command = env->AddDrawCommand(node, 0.0f, 0);
  env->PopState();
  return command;
}

void KtPostprocessFXAA::ReleaseWorkBuffer() {
  if (work_ == nullptr) return;
  if (KtPostprocessServer* postprocess = KtPostprocessServer::GetInstance()) postprocess->ReleaseWorkBufferOf(work_, 0);
  work_ = nullptr;
}

bool KtPostprocessFXAA::Record(KtEnv* env, KtPassNode* node, KtRenderTarget* frame) {
  KtPostprocessServer* postprocess = KtPostprocessServer::GetInstance();
  if (env == nullptr || node == nullptr || frame == nullptr || postprocess == nullptr) return false;
  if (work_ != nullptr && (work_->width != frame->width || work_->height != frame->height)) ReleaseWorkBuffer();
  if (work_ == nullptr) work_ = postprocess->AcquireWorkBufferLike(frame, 0);
  if (work_ == nullptr || Draw(env, node, frame, work_) == nullptr) return false;
  return KtPostprocessServer::CopyTargetAt(env, node, work_, frame);
}
