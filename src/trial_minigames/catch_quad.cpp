#include "trial_minigames/catch_quad.h"

#include "graphics/builtin_vertex_declarations.h"
#include "graphics/env.h"
#include "kernel/dynamic_packet.h"
#include "resource/shader_parameter_manager.h"

namespace {

constexpr float kScreenWidth = 1920.0f, kScreenHeight = 1080.0f;
constexpr int32_t kCompareAlways = 7;
constexpr int32_t kTriangleStrip = 5;
constexpr int32_t kFilterLinear = 1;
constexpr int32_t kAddressClamp = 2;
constexpr int32_t kBlendSourceColor = 2, kBlendInverseSourceColor = 3;
constexpr int32_t kBlendSourceAlpha = 4, kBlendInverseSourceAlpha = 5;
constexpr int32_t kBlendAdd = 0;
constexpr int32_t kCullNone = 0;

struct Vertex {
  float x, y, z, u, v;
};

}  // namespace

CatchQuad CatchBox(float x0, float y0, float x1, float y1, float z) {
  CatchQuad quad;
  quad.x[0] = quad.x[2] = x0;
  quad.x[1] = quad.x[3] = x1;
  quad.y[0] = quad.y[1] = y0;
  quad.y[2] = quad.y[3] = y1;
  quad.z = z;
  return quad;
}

void CatchBeginDraw(KtEnv* env) {
  env->SetVirtualScreen(kScreenWidth, kScreenHeight);
  env->SetDefaultDrawCallback();
  env->SetDepthTest(0, kCompareAlways);
  env->SetDepthWrite(0);
  env->SetBlendEnable(0, 0);
  env->SetCullMode(kCullNone);  // mirrored letters turn their winding round
  env->SetVertexDeclaration(GetVertexDeclarationP3T());
}

void CatchSetTexture(KtEnv* env, int32_t slot, const void* texture) {
  env->SetTexture(slot, texture);
  env->SetTextureAddress(slot, kAddressClamp);
  env->SetTextureFilter(slot, kFilterLinear);
}

void CatchSetColor(KtEnv* env, float r, float g, float b, float a) {
  static const int32_t color = KtShaderParameterManager::GetInstance()->GetIndex("_kt_color");
  env->SetShaderFloat4(color, r, g, b, a);
}

// The colour factors are the draw's source colour pair, as the game's letters
// ask; for the alpha-weighted pictures drawn here both pairs give the same.
void CatchSetAlphaBlend(KtEnv* env) {
  env->SetBlendEnable(0, 1);
  env->SetBlendFactor(kBlendSourceColor, kBlendInverseSourceColor, kBlendSourceAlpha, kBlendInverseSourceAlpha);
  env->SetBlendOp(kBlendAdd, kBlendAdd);
}

bool CatchDrawQuad(KtEnv* env, KtPassNode* node, float sort_key, const CatchQuad& quad) {
  if (env == nullptr || node == nullptr || env->packet() == nullptr) return false;
  auto* vertices = static_cast<Vertex*>(env->packet()->Alloc(4 * sizeof(Vertex)));
  if (vertices == nullptr) return false;
  for (int32_t i = 0; i < 4; ++i) {
    vertices[i] = {quad.x[i] / (kScreenWidth * 0.5f) - 1.0f, 1.0f - quad.y[i] / (kScreenHeight * 0.5f), quad.z,
                   quad.u[i], quad.v[i]};
  }
  env->SetVertexStream(0, vertices, sizeof(Vertex), 4);
  env->SetPrimitive(0, kTriangleStrip, 0, 4);
  return env->AddDrawCommand(node, sort_key, 0) != nullptr;
}
