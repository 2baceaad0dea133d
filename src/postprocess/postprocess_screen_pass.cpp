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
constexpr int32_t kFilterPoint = 0;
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
    vertex_shader_ = wide_ ? KtMakeShaderFromBlock<Kt2VertexShader>(kPostprocessVertexShaderBlocks[kPostprocessVsScreenWide],
                                                                     "postprocess: the wide screen vertex shader")
                           : KtMakeShaderFromBlock<Kt2VertexShader>(kPostprocessVertexShaderBlocks[kPostprocessVsScreenParam],
                                                                     "postprocess: the screen vertex shader with values");
    pixel_shader_ = KtMakeShaderFromBlock<Kt2PixelShader>(kPostprocessPixelShaderBlocks[pixel_index_], what_);
  }
  const int32_t rows = wide_ ? kWideRows : 1;
  declaration_ = new (std::nothrow) Kt2VertexDeclaration(2 + rows, 1);
  if (declaration_ != nullptr) {
    declaration_->SetStream(0, nullptr, VertexSize(), 0);
    declaration_->AddElement(0, kKt2DeclUsagePosition, 0, 0, kFloat2);
    declaration_->AddElement(0, kKt2DeclUsageTexcoord, 0, 8, kFloat2);
    for (int32_t row = 0; row < rows; ++row)
      declaration_->AddElement(0, kKt2DeclUsageTexcoord, 1 + row, 16 + 16 * row, kFloat4);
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
  if (wide_) return nullptr;  // a wide pass takes all its rows
  KtRenderTarget* const sources[2] = {first, second};
  return Record(env, node, sources, destination, values, 0, sort_key);
}

KtDrawCommand* KtPostprocessScreenPass::Record(KtEnv* env, KtPassNode* node, std::span<KtRenderTarget* const> sources,
                                               KtRenderTarget* destination, const float* values, uint32_t point_slots,
                                               float sort_key) {
  if (env == nullptr || node == nullptr || destination == nullptr || values == nullptr || sources.empty() ||
      sources.size() > size_t{kMaxSources})
    return nullptr;
  Kt2Texture* textures[kMaxSources] = {};
  for (size_t slot = 0; slot < sources.size(); ++slot) {
    if (sources[slot] == nullptr || sources[slot] == destination) return nullptr;
    textures[slot] = textures_.Get(sources[slot]);
    if (textures[slot] == nullptr) return nullptr;
  }
  if (!MakeShaders()) return nullptr;
  const int32_t floats = VertexSize() / int32_t(sizeof(float));
  auto* vertices = static_cast<float*>(env->packet()->Alloc(4 * size_t(VertexSize())));
  if (vertices == nullptr) return nullptr;
  // Clip y up, texture v down: the quad's top left samples the picture's top left.
  const float corners[4][4] = {{-1.0f, 1.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f, 0.0f},
                               {1.0f, -1.0f, 1.0f, 1.0f}, {-1.0f, -1.0f, 0.0f, 1.0f}};
  for (int32_t i = 0; i < 4; ++i) {
    float* vertex = vertices + i * floats;
    for (int32_t k = 0; k < 4; ++k) vertex[k] = corners[i][k];
    for (int32_t k = 4; k < floats; ++k) vertex[k] = values[k - 4];
  }
  env->PushState();
  env->SetRenderTarget(kKtRenderTargetColor0, destination);
  env->SetRenderTarget(kKtRenderTargetDepth, nullptr);
  env->SetPassNode(node);
  for (size_t slot = 0; slot < sources.size(); ++slot) {
    const int32_t s = int32_t(slot);
    env->SetTexture(s, textures[slot]);
    env->SetTextureAddress(s, kAddressClamp);
    env->SetTextureFilter(s, (point_slots >> slot) & 1u ? kFilterPoint : kFilterLinear);
  }
  // A one-source pass's shader may read slot 1 as well: it takes the same picture.
  if (sources.size() == 1) {
    env->SetTexture(1, textures[0]);
    env->SetTextureAddress(1, kAddressClamp);
    env->SetTextureFilter(1, point_slots & 1u ? kFilterPoint : kFilterLinear);
  }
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
  env->SetVertexStream(0, vertices, uint32_t(VertexSize()), 4);
  env->SetPrimitive(0, kQuadList, 0, 0);
  KtDrawCommand* command = env->AddDrawCommand(node, sort_key, 0);
  env->PopState();
  return command;
}
