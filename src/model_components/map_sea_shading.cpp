#include "model_components/map_sea_shading.h"

#include <cmath>
#include <cstdio>
#include <mutex>
#include <new>
#include <utility>

#include "files/package_manager.h"
#include "graphics/builtin_vertex_declarations.h"
#include "graphics/camera_block.h"
#include "graphics/env.h"
#include "graphics/render_target.h"
#include "graphics/vertex_declaration.h"
#include "kernel/deferred_release.h"
#include "kernel/dynamic_packet.h"
#include "kernel/log.h"
#include "kernel/matrix_functions.h"
#include "model_components/sea_shader_blocks.h"
#include "resource/builtin_shader.h"
#include "resource/pixel_shader.h"
#include "resource/resource_file.h"
#include "resource/shader.h"
#include "resource/shader_parameter_manager.h"
#include "resource/texture.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr int32_t kQuadList = 7;
constexpr int32_t kFilterLinear = 1;
constexpr int32_t kAddressWrap = 0;
constexpr int32_t kAddressClamp = 2;
constexpr int32_t kCompareAlways = 7;
constexpr int32_t kBlendSourceAlpha = 4, kBlendInverseSourceAlpha = 5, kBlendOne = 1, kBlendAdd = 0;
constexpr int32_t kCopyVertexShader = 3;  // built-in: position as given, colour, coordinate

// Registry indexes of every constant the sea sets, looked up once.
struct Params {
  int32_t offset, spec_color, water_color, anim, anim2, tiling, tiling2, spec_dir, dist_str, spec_power, blend,
      reflect_amount, fresnel_power, model_uv_scale, view, world_view, world_view_projection;
};

const Params& P() {
  static const Params params = [] {
    KtShaderParameterManager* m = KtShaderParameterManager::GetInstance();
    return Params{m->GetIndex("_g_offset"),       m->GetIndex("g_vSpecColor"),
                  m->GetIndex("g_vWaterColor"),   m->GetIndex("g_vAnim"),
                  m->GetIndex("g_vAnim2"),        m->GetIndex("g_vTiling"),
                  m->GetIndex("g_vTiling2"),      m->GetIndex("g_vSpecDir"),
                  m->GetIndex("g_fDistStr"),      m->GetIndex("g_fSpecPower"),
                  m->GetIndex("g_fBlend"),        m->GetIndex("g_fReflectAmount"),
                  m->GetIndex("g_fFresnelPower"), m->GetIndex("seaModelUVScale"),
                  m->GetIndex("_kt_view_matrix"), m->GetIndex("_kt_world_view_matrix"),
                  m->GetIndex("_kt_world_view_projection_matrix")};
  }();
  return params;
}

template <class T>
T* Build(const KtBuiltinShaderBlock& block, const char* name) {
  char what[96];
  std::snprintf(what, sizeof(what), "sea: the shader %s", name);
  return KtMakeShaderFromBlock<T>(block, what);
}

KtMatrix Identity() {
  KtMatrix m;
  MatrixIdentity(&m);
  return m;
}

}  // namespace

MapSeaParams MapSeaDefaultParams() {
  MapSeaParams p{};
  p.blend = 0.5f;
  p.height = 0.0f;
  p.distortion_strength = 0.016f;
  p.specular_power = 130.0f;
  p.width = 1600.0f;
  p.depth = 1600.0f;
  for (float& c : p.water_color) c = 1.0f;
  p.specular_direction[0] = -0.3f;
  p.specular_direction[1] = 0.3f;
  p.specular_direction[2] = 0.8f;
  p.tiling[0] = p.tiling[1] = 90.0f;
  p.animation_speed1[0] = p.animation_speed1[1] = 0.0005f;
  p.tiling2[0] = p.tiling2[1] = 90.0f;
  p.animation_speed2[0] = -0.0012f;
  p.animation_speed2[1] = 0.001f;
  p.reflect_amount = 0.0f;
  p.fresnel_power = 2.0f;
  for (float& c : p.specular_color) c = 1.0f;
  p.copy_offset[0] = p.copy_offset[1] = 0.005f;
  return p;
}

MapSeaShading::MapSeaShading() : params_(MapSeaDefaultParams()) { CreateShaders(); }

MapSeaShading::~MapSeaShading() { Release(); }

bool MapSeaShading::CreateShaders() {
  normal_maps_[0] = normal_maps_[1] = nullptr;
  _ReleaseShaders();
  {
    // Setting an item up relocates its stored block in place.
    std::lock_guard<std::mutex> lock(KtResourceBuildLock());
    vertex_shader_ = Build<Kt2VertexShader>(kSeaVertexShaderBlocks[kSeaVsSurface], kVertexShaderName);
    pixel_shader_ = Build<Kt2PixelShader>(kSeaPixelShaderBlocks[kSeaPsSurface], kPixelShaderName);
    copy_shader_ = Build<Kt2PixelShader>(kSeaPixelShaderBlocks[kSeaPsCopy], kCopyPixelShaderName);
  }
  animation1_[0] = animation1_[1] = animation2_[0] = animation2_[1] = 0.0f;
  uv_scale_ = 1.5f;
  declaration_ = new (std::nothrow) Kt2VertexDeclaration(5, 1);
  if (declaration_ != nullptr) {
    declaration_->SetStream(0, nullptr, sizeof(MapSeaSurfaceVertex), 0);
    declaration_->AddElement(0, kKt2DeclUsagePosition, 0, 0, 3);
    declaration_->AddElement(0, kKt2DeclUsageColor, 0, 12, 46);
    declaration_->AddElement(0, kKt2DeclUsageNormal, 0, 16, 3);
    declaration_->AddElement(0, kKt2DeclUsageTangent, 0, 28, 3);
    declaration_->AddElement(0, kKt2DeclUsageTexcoord, 0, 40, 2);
    if (declaration_->Finish() == 0) {
      KtLog(KtLogLevel::kError, "sea: the surface vertex declaration could not be made");
      delete declaration_;
      declaration_ = nullptr;
    }
  }
  return HasShaders();
}

bool MapSeaShading::HasShaders() const {
  return vertex_shader_ != nullptr && pixel_shader_ != nullptr && copy_shader_ != nullptr && declaration_ != nullptr;
}

void MapSeaShading::Release() {
  params_ = MapSeaDefaultParams();
  _ReleaseShaders();
}

void MapSeaShading::_ReleaseShaders() {
  // Frames still being played may read the shader items and the declaration.
  KtDeferredDelete(std::exchange(vertex_shader_, nullptr));
  KtDeferredDelete(std::exchange(pixel_shader_, nullptr));
  KtDeferredDelete(std::exchange(copy_shader_, nullptr));
  KtDeferredDelete(std::exchange(declaration_, nullptr));
}

void MapSeaShading::SetNormalMap(int32_t index, Kt2ResourceFile* file) {
  if (index == 0 || index == 1) normal_maps_[index] = file;
}

Kt2ResourceFile* MapSeaShading::GetNormalMap(int32_t index) const {
  return index == 0 || index == 1 ? normal_maps_[index] : nullptr;
}

void MapSeaShading::Advance() {
  float* offsets[4] = {&animation1_[0], &animation1_[1], &animation2_[0], &animation2_[1]};
  const float speeds[4] = {params_.animation_speed1[0], params_.animation_speed1[1], params_.animation_speed2[0],
                           params_.animation_speed2[1]};
  for (int32_t i = 0; i < 4; ++i) {
    const float o = *offsets[i] + speeds[i];
    *offsets[i] = o - 2.0f * std::floor(o / 2.0f + 0.5f);
  }
}

void MapSeaShading::SetConstants(KtEnv* env, float uv_scale, const float animation1[2], const float animation2[2]) {
  KtRenderState* state = env != nullptr ? env->current_state() : nullptr;
  if (state == nullptr) return;
  const KtCameraBlock* camera = env->camera();
  const KtMatrix view = camera != nullptr ? camera->matrices[kKtCameraView] : Identity();

  // The light direction: a NaN length points it along +z, a zero one leaves it 0.
  KtVector s{params_.specular_direction[0], params_.specular_direction[1], params_.specular_direction[2], 0.0f};
  const float length2 = s.x * s.x + s.y * s.y + s.z * s.z;
  if (std::isnan(length2)) {
    s = KtVector{0.0f, 0.0f, 1.0f, 0.0f};
  } else if (length2 > 0.0f) {
    Vec3Normalize(&s, &s);
  } else {
    s = KtVector{0.0f, 0.0f, 0.0f, 0.0f};
  }
  KtVector v;
  Vec4Transform(&v, &s, &view);
  v.w = 0.0f;
  if (v.x * v.x + v.y * v.y + v.z * v.z > 0.0f) {
    Vec3Normalize(&v, &v);
  } else {
    v = KtVector{0.0f, 0.0f, 0.0f, 0.0f};
  }

  const Params& p = P();
  const float* sc = params_.specular_color;
  const float* wc = params_.water_color;
  env->SetShaderFloat4(p.spec_color, sc[0], sc[1], sc[2], sc[3]);
  env->SetShaderFloat4(p.water_color, wc[0], wc[1], wc[2], wc[3]);
  state->SetConstantFloat2(p.anim, animation1[0], animation1[1]);
  state->SetConstantFloat2(p.anim2, animation2[0], animation2[1]);
  state->SetConstantFloat2(p.tiling, params_.tiling[0], params_.tiling[1]);
  state->SetConstantFloat2(p.tiling2, params_.tiling2[0], params_.tiling2[1]);
  state->SetConstantFloat3(p.spec_dir, v.x, v.y, v.z);
  env->SetConstantFloat(p.dist_str, params_.distortion_strength);
  env->SetConstantFloat(p.spec_power, params_.specular_power);
  env->SetConstantFloat(p.blend, params_.blend);
  env->SetConstantFloat(p.reflect_amount, params_.reflect_amount);
  env->SetConstantFloat(p.fresnel_power, params_.fresnel_power);
  env->SetConstantFloat(p.model_uv_scale, uv_scale);
  state->SetConstantMatrix(p.view, view);
}

void MapSeaShading::DrawCopy(KtEnv* env, KtPassNode* node, KtRenderTarget* source, Kt2Texture* source_texture,
                             KtRenderTarget* destination) {
  if (env == nullptr || node == nullptr || source == nullptr || source_texture == nullptr || copy_shader_ == nullptr)
    return;
  auto* vertices = static_cast<MapSeaCopyVertex*>(env->packet()->Alloc(4 * sizeof(MapSeaCopyVertex)));
  if (vertices == nullptr) return;
  env->PushState();
  // Where the source's picture starts: the current viewport (normally the
  // whole target, so 0, 0) in the source's texture coordinates.
  float a = 0.0f, b = 0.0f;
  const KtTargetBlock* targets = env->state()->targets();
  if (targets != nullptr && source->GetWidth() > 0 && source->GetHeight() > 0) {
    a = targets->viewport[0] / static_cast<float>(source->GetWidth());
    b = targets->viewport[1] / static_cast<float>(source->GetHeight());
  }
  env->SetRenderTarget(kKtRenderTargetColor0, destination);
  if (env->state()->render_target(kKtRenderTargetDepth) != nullptr) env->SetRenderTarget(kKtRenderTargetDepth, nullptr);
  env->SetPassNode(node);
  const float* offset = params_.copy_offset;
  env->SetShaderFloat4(P().offset, offset[0], offset[1], offset[2], offset[3]);
  env->SetTexture(0, source_texture);
  env->SetTextureAddress(0, kAddressClamp);
  env->SetTextureFilter(0, kFilterLinear);
  env->SetDepthTest(0, 0);
  env->SetDepthWrite(0);
  env->SetStencilEnable(0, 0);
  env->SetStencilFunc(kCompareAlways, 0);
  env->SetBlendEnable(0, 0);
  env->SetBlendFactor(kBlendSourceAlpha, kBlendInverseSourceAlpha, kBlendOne, kBlendOne);
  env->SetBlendOp(kBlendAdd, kBlendAdd);
  env->SetVertexShader(GetBuiltinVertexShader(kCopyVertexShader));
  env->SetPixelShader(copy_shader_);
  env->SetDefaultDrawCallback();
  env->ChangeStateFlags(kKtStateKeepViewport, 0);
  env->SetViewport(0.0f, 0.0f, 0.0f, 0.0f);
  vertices[0] = MapSeaCopyVertex{{-1.0f, 1.0f}, kWhite, {a, b}};
  vertices[1] = MapSeaCopyVertex{{1.0f, 1.0f}, kWhite, {1.0f, b}};
  vertices[2] = MapSeaCopyVertex{{1.0f, -1.0f}, kWhite, {1.0f, 1.0f}};
  vertices[3] = MapSeaCopyVertex{{-1.0f, -1.0f}, kWhite, {a, 1.0f}};
  env->SetVertexDeclaration(GetVertexDeclarationP2CT());
  env->SetVertexStream(0, vertices, sizeof(MapSeaCopyVertex), 4);
  env->SetPrimitive(0, kQuadList, 0, 0);
  env->AddDrawCommand(node, 0.0f, 0);
  env->PopState();
}

void MapSeaShading::DrawSurface(KtEnv* env, KtPassNode* node, void* depth_target, const KtMatrix* world,
                                Kt2Texture* reflection, Kt2Texture* refraction) {
  if (env == nullptr || node == nullptr) return;
  if (normal_maps_[0] == nullptr && normal_maps_[1] == nullptr) return;
  if (vertex_shader_ == nullptr || pixel_shader_ == nullptr || declaration_ == nullptr) return;
  auto* vertices = static_cast<MapSeaSurfaceVertex*>(env->packet()->Alloc(4 * sizeof(MapSeaSurfaceVertex)));
  if (vertices == nullptr) return;
  env->PushState();
  env->SetRenderTarget(kKtRenderTargetDepth, depth_target);
  env->SetPassNode(node);
  env->SetTexture(0, reflection);
  env->SetTexture(1, refraction);
  for (int32_t i = 0; i < 2; ++i)
    if (normal_maps_[i] != nullptr) env->SetTexture(2 + i, normal_maps_[i]->GetTexture(0));
  for (int32_t slot = 0; slot < 4; ++slot) {
    env->SetTextureFilter(slot, kFilterLinear);
    env->SetTextureAddress(slot, slot < 2 ? kAddressClamp : kAddressWrap);
  }
  env->SetBlendEnable(0, 0);
  env->SetBlendFactor(kBlendSourceAlpha, kBlendInverseSourceAlpha, kBlendOne, kBlendOne);
  env->SetBlendOp(kBlendAdd, kBlendAdd);
  env->SetVertexShader(vertex_shader_);
  env->SetPixelShader(pixel_shader_);
  env->SetDefaultDrawCallback();

  env->UpdateViewProjection();
  const KtCameraBlock* camera = env->camera();
  KtMatrix world_view = camera != nullptr ? camera->matrices[kKtCameraView] : Identity();
  KtMatrix world_view_projection = camera != nullptr ? camera->matrices[kKtCameraViewProjection] : Identity();
  if (world != nullptr) {
    MatrixMultiply(&world_view, world, &world_view);
    MatrixMultiply(&world_view_projection, world, &world_view_projection);
  }
  env->current_state()->SetConstantMatrix(P().world_view, world_view);
  env->current_state()->SetConstantMatrix(P().world_view_projection, world_view_projection);
  SetConstants(env, uv_scale_, animation1_, animation2_);

  const float w = params_.width, d = params_.depth, h = params_.height;
  const float u = w / 1000.0f, v = -d / 1000.0f;
  const float corners[4][4] = {{-w / 2, d / 2, 0, 0}, {w / 2, d / 2, u, 0}, {w / 2, -d / 2, u, v}, {-w / 2, -d / 2, 0, v}};
  for (int32_t i = 0; i < 4; ++i) {
    vertices[i] = MapSeaSurfaceVertex{{corners[i][0], h, corners[i][1]}, kWhite, {0.0f, 1.0f, 0.0f},
                                      {0.0f, 0.0f, 1.0f}, {corners[i][2], corners[i][3]}};
  }
  env->SetVertexDeclaration(declaration_);
  env->SetVertexStream(0, vertices, sizeof(MapSeaSurfaceVertex), 4);
  env->SetPrimitive(0, kQuadList, 0, 0);
  env->AddDrawCommand(node, 0.0f, 0);
  env->PopState();
}
