#include "model_components/model_monitor_copier.h"

#include <algorithm>

#include "graphics/builtin_vertex_declarations.h"
#include "graphics/env.h"
#include "graphics/render_target.h"
#include "resource/builtin_shader.h"
#include "resource/shader_parameter_manager.h"

namespace Op {

namespace {

constexpr int32_t kVertexPositionTexture = 2;  // "kt_vertex_shader_n_n_pt_pt.vcg"
constexpr int32_t kPixelTextureColor = 10;     // "kt_pixel_shader_n_c_t_1.pcg"
constexpr int32_t kCompareAlways = 7;
constexpr int32_t kAddressClamp = 2;
constexpr int32_t kPrimitiveRectList = 8;

constexpr float kQuad[4][5] = {
    {-1.0f, 1.0f, 0.0f, 0.0f, 0.0f},
    {1.0f, 1.0f, 0.0f, 1.0f, 0.0f},
    {1.0f, -1.0f, 0.0f, 1.0f, 1.0f},
    {-1.0f, -1.0f, 0.0f, 0.0f, 1.0f},
};

}  // namespace

bool ModelMonitorDrawCopier::DrawTextureToTarget(KtRenderTarget* target, const Kt2Texture* source, int32_t argument,
                                                 float value) {
  const void* vertex = GetBuiltinVertexShader(kVertexPositionTexture);
  const void* pixel = GetBuiltinPixelShader(kPixelTextureColor);
  const void* declaration = GetVertexDeclarationP3T();
  KtShaderParameterManager* parameters = KtShaderParameterManager::GetInstance();
  if (target == nullptr || source == nullptr || vertex == nullptr || pixel == nullptr || declaration == nullptr ||
      parameters == nullptr)
    return false;
  // NaN counts as black rather than reaching the shader.
  const float brightness = value > 0.0f ? std::min(value, 1.0f) : 0.0f;
  env_.PushState();
  env_.SetRenderTarget(kKtRenderTargetColor0, target);
  env_.SetRenderTarget(kKtRenderTargetColor0 + 1, nullptr);
  env_.SetRenderTarget(kKtRenderTargetDepth, nullptr);
  env_.SetDepthTest(0, kCompareAlways);
  env_.SetDepthWrite(0);
  env_.SetStencilEnable(0, 0);
  env_.SetBlendEnable(0, 0);
  env_.SetColorWriteMask(0, 0xF);
  env_.SetTexture(0, source);
  env_.SetTextureFilter(0, argument != 0 ? 1 : 0);
  env_.SetTextureAddress(0, kAddressClamp);
  env_.SetShaderFloat4(parameters->GetIndex("_kt_color"), brightness, brightness, brightness, 1.0f);
  env_.SetVertexShader(vertex);
  env_.SetPixelShader(pixel);
  env_.SetDefaultDrawCallback();
  env_.SetVertexDeclaration(declaration);
  env_.SetVertexStream(0, kQuad, sizeof(kQuad[0]), 4);
  env_.SetPrimitive(0, kPrimitiveRectList, 0, 4);
  const bool recorded = env_.AddDrawCommand(node_, 0.0f, 0) != nullptr;
  env_.PopState();
  return recorded;
}

}  // namespace Op
