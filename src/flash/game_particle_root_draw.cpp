// The particles' draw: one command of camera-facing quads per root, additive,
// depth-tested but not written. Frame memory holds one 20-byte record a
// particle and the four corners of the quad; the vertex shader puts each
// particle's quad together, so a frame writes a fifth of what four vertices
// a particle took.
#include <cmath>
#include <cstdint>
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
constexpr uint32_t kRecordStride = GameParticleRoot::kDrawRecordSize;  // x, y, z, size, colour
constexpr uint32_t kCornerStride = 20;                                 // direction x, y, z, u, v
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

// One particle's record: position, size, packed colour. Read only by the
// upload a frame later: streamed past the caches, five words at a time.
void WriteRecord(uint8_t* out, const uint8_t record[20]) {
#if defined(__SSE2__)
  int32_t words[5];  // the record's bits, copied: no reading bytes through an int pointer
  std::memcpy(words, record, 20);
  auto* to = reinterpret_cast<int32_t*>(out);
  for (int32_t i = 0; i < 5; ++i) _mm_stream_si32(to + i, words[i]);
#else
  std::memcpy(out, record, 20);
#endif
}

void FinishRecords() {
#if defined(__SSE2__)
  _mm_sfence();
#endif
}

}  // namespace

void GameParticleRoot::_CopyRecords(uint8_t* out, int32_t count) const {
  const size_t bytes = size_t(count) * kRecordStride;
#if defined(__SSE2__)
  // Both sides hold whole 16-byte blocks (the last one's tail unused):
  // streamed like the walk's words.
  if ((reinterpret_cast<uintptr_t>(out) & 15u) == 0) {
    const auto* from = reinterpret_cast<const __m128i*>(records_.get());
    auto* to = reinterpret_cast<__m128i*>(out);
    for (size_t i = 0, blocks = (bytes + 15) / 16; i < blocks; ++i) _mm_stream_si128(to + i, _mm_loadu_si128(from + i));
    return;
  }
#endif
  std::memcpy(out, records_.get(), bytes);
}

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
  env->SetVertexShader(GetFlashVertexShader(kFlashVsParticle));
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

  // Quads face the camera about the vertical axis only: corner c of a
  // particle is its position + size x (corner c's direction).
  const float yaw = Radians(services.GetCameraYaw(view));
  const float rx = std::cos(yaw), rz = -std::sin(yaw);
  KtDynamicPacket* packet = env->packet();
  if (packet == nullptr) return;
  auto* corners = static_cast<float*>(packet->Alloc(4 * kCornerStride));
  // Whole 16-byte blocks, which the copy of the step's records writes.
  auto* bytes = static_cast<uint8_t*>(packet->Alloc((uint64_t(living) * kRecordStride + 15) / 16 * 16));
  if (corners == nullptr || bytes == nullptr) return;
  const float u0 = uv[0], v0 = uv[1], u1 = uv[2], v1 = uv[3];
  // Upper left, upper right, lower right, lower left: the quad indices' order.
  const float quad[20] = {-rx, 1.0f,  -rz, u0, v0,  //
                          rx,  1.0f,  rz,  u1, v0,  //
                          rx,  -1.0f, rz,  u1, v1,  //
                          -rx, -1.0f, -rz, u0, v1};
  std::memcpy(corners, quad, sizeof(quad));
  uint32_t written = 0;
  const float alpha = draw_alpha;
  if (records_valid_ && std::memcmp(&records_alpha_, &alpha, sizeof(alpha)) == 0) {
    // Nothing changed the pool since the step made its records.
    written = uint32_t(record_count_ < living ? record_count_ : living);
    _CopyRecords(bytes, int32_t(written));
  } else {
    const GameParticle* pool = particles_.get();
    const int32_t capacity = capacity_;
    for (int32_t i = 0; i < capacity && written < uint32_t(living); ++i) {
      const GameParticle& p = pool[i];
      if (p.IsAlive() == 0) continue;
      uint8_t record[kDrawRecordSize];
      p.GetDrawRecord(alpha, record);
      WriteRecord(bytes + size_t(written) * kRecordStride, record);
      ++written;
    }
  }
  FinishRecords();
  if (written == 0) return;
  env->SetVertexDeclaration(GetFlashParticleDeclaration());
  env->SetVertexStream(0, corners, kCornerStride, 4);
  env->SetVertexStream(1, bytes, kRecordStride, written);
  env->SetInstancedPrimitive(0, kQuadList, 0, 4, written);
  env->AddDrawCommand(node, sort_key, 0);
}
