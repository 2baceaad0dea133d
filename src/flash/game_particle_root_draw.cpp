// The particles' draw: one command of camera-facing quads per root, additive,
// depth-tested but not written, with the vertices in frame memory.
#include <cmath>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "flash/flash_shader_set.h"
#include "flash/game_flash_draw_services.h"
#include "flash/game_particle_root.h"
#include "graphics/builtin_vertex_declarations.h"
#include "graphics/camera_block.h"
#include "graphics/env.h"
#include "kernel/dynamic_packet.h"
#include "kernel/error_report.h"
#include "kernel/matrix_functions.h"
#include "resource/builtin_shader.h"
#include "resource/shader_parameter_manager.h"

namespace {

constexpr uint32_t kScopeColor = 0xFF00FFFF;
constexpr uint32_t kStride = 24;  // x, y, z, colour, u, v
constexpr int32_t kQuadList = 7;
constexpr int32_t kZero = 0, kOne = 1, kSrcAlpha = 4, kAdd = 0;
constexpr int32_t kCompareLessEqual = 3, kStencilCompare = 2;
constexpr int32_t kClampAddress = 2, kLinearFilter = 1;
constexpr float kPi = 3.1415927f;

struct Constants {
  int32_t wvp, color, position_z;
};

const Constants& GetConstants() {
  static const Constants constants = [] {
    KtShaderParameterManager* r = KtShaderParameterManager::GetInstance();
    return Constants{r->GetIndex("_kt_world_view_projection_matrix"), r->GetIndex("_kt_color"),
                     r->GetIndex("_kt_position_z")};
  }();
  return constants;
}

// Degrees brought into [0, 360) before the radians, as every degree helper does.
float Radians(float degrees) {
  if (!std::isfinite(degrees)) return 0.0f;
  degrees = std::fmod(degrees, 360.0f);
  if (degrees < 0.0f) degrees += 360.0f;
  return degrees * kPi / 180.0f;
}

// One particle's four vertices (96 bytes, 16-byte aligned in frame memory).
// They are read only by the upload a frame later: streamed past the caches.
void WriteQuad(uint8_t* out, const float quad[24]) {
#if defined(__SSE2__)
  auto* to = reinterpret_cast<float*>(out);
  for (int32_t i = 0; i < 24; i += 4) _mm_stream_ps(to + i, _mm_loadu_ps(quad + i));
#else
  std::memcpy(out, quad, 96);
#endif
}

void FinishQuads() {
#if defined(__SSE2__)
  _mm_sfence();
#endif
}

}  // namespace

void GameParticleRoot::Draw3D(KtPassNode* node, float sort_key) {
  if (active == 0 || visible == 0 || draw_alpha == 0.0f) return;
  // The alive count the logic step keeps stands for the count of the living
  // particles (a second pass over the pool would cost as much as the draw);
  // the quads written never exceed it, nor the pool.
  const int32_t living = alive_count < capacity_ ? alive_count : capacity_;
  KtEnv* env = KtEnv::GetCurrent();
  if (living <= 0 || env == nullptr) return;
  ProfileScopeBegin("GameParticleRoot::Draw3D", kScopeColor, 0);
  env->PushState();
  _Draw(env, node, sort_key, living);
  env->PopState();
  ProfileScopeEnd();
}

void GameParticleRoot::_Draw(KtEnv* env, KtPassNode* node, float sort_key, int32_t living) {
  GameFlashDrawServices& services = GameGetFlashDrawServices();
  const int32_t view = services.GetCurrentViewIndex();
  env->ResetFixedState();
  env->SetStencilEnable(services.GetViewStencilSwitch(view), 0);
  env->SetStencilFunc(kStencilCompare, services.GetViewStencilReference(view));
  env->SetAlphaBlend();
  env->SetDepthTest(1, kCompareLessEqual);
  env->SetDepthWrite(0);
  env->SetBlendFactor(kSrcAlpha, kOne, kSrcAlpha, kZero);  // colour adds, alpha replaces
  env->SetBlendOp(kAdd, kAdd);

  KtMatrix world_matrix;
  MatrixIdentity(&world_matrix);
  world_matrix.m[3][0] = position.x;
  world_matrix.m[3][1] = position.y;
  world_matrix.m[3][2] = position.z;
  const Constants& k = GetConstants();
  env->SetVertexShader(GetBuiltinVertexShader(13));
  env->UpdateViewProjection();
  if (const KtCameraBlock* camera = env->camera()) {
    KtMatrix wvp;
    MatrixMultiply(&wvp, &world_matrix, &camera->matrices[kKtCameraViewProjection]);
    if (KtRenderState* state = env->current_state()) state->SetConstantMatrix(k.wvp, wvp);
  }
  env->SetPixelShader(GetFlashPixelShader(kFlashPsTexture));
  env->SetShaderFloat4(k.color, add_color[0], add_color[1], add_color[2], add_color[3]);
  env->SetConstantFloat(k.position_z, 0.0f);
  env->SetDefaultDrawCallback();
  env->SetTexture(0, texture);  // none when "particle.srd" is missing: the quads still go
  env->SetTextureAddress(0, kClampAddress);
  env->SetTextureFilter(0, kLinearFilter);

  // Quads face the camera about the vertical axis only.
  const float yaw = Radians(services.GetCameraYaw(view));
  const float rx = std::cos(yaw), rz = -std::sin(yaw);
  const uint32_t vertex_count = uint32_t(living) * 4;
  auto* bytes = static_cast<uint8_t*>(env->packet() != nullptr ? env->packet()->Alloc(uint64_t{vertex_count} * kStride)
                                                                : nullptr);
  if (bytes == nullptr) return;
  const float u0 = uv[0], v0 = uv[1], u1 = uv[2], v1 = uv[3];
  uint32_t written = 0;
  for (int32_t i = 0; i < capacity_ && written < vertex_count; ++i) {
    const GameParticle& p = particles_[i];
    if (p.IsAlive() == 0) continue;
    const KtVector& at = p.GetPosition();
    const float s = p.GetSize(), sx = s * rx, sz = s * rz;
    const uint32_t packed =
        p.GetRgbBytes() | GameParticle::ChannelByte(draw_alpha * p.GetFade() * p.GetColor()[3] * 255.0f) << 24;
    float color;
    std::memcpy(&color, &packed, 4);
    // Upper left, upper right, lower right, lower left: the quad indices' order.
    const float quad[24] = {at.x - sx, at.y + s, at.z - sz, color, u0, v0,  //
                            at.x + sx, at.y + s, at.z + sz, color, u1, v0,  //
                            at.x + sx, at.y - s, at.z + sz, color, u1, v1,  //
                            at.x - sx, at.y - s, at.z - sz, color, u0, v1};
    WriteQuad(bytes + size_t(written) * kStride, quad);
    written += 4;
  }
  FinishQuads();
  if (written == 0) return;
  env->SetVertexDeclaration(GetVertexDeclarationP3CT());
  env->SetVertexStream(0, bytes, kStride, written);
  env->SetPrimitive(0, kQuadList, 0, written);
  env->AddDrawCommand(node, sort_key, 0);
}
