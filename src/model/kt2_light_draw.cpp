// The engine lights' drawing: the light pass over the geometry buffer (one
// full-screen draw, or a volume's two stencil draws) and the volume view, and
// each kind's shader constants. The constants are view space: positions and
// directions go through the optional world matrix, then the camera's view.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>

#include "graphics/builtin_vertex_declarations.h"
#include "files/package_manager.h"
#include "graphics/env.h"
#include "kernel/log.h"
#include "kernel/matrix_functions.h"
#include "model/kt2_light.h"
#include "model/light_shader_blocks.h"
#include "resource/builtin_shader.h"
#include "resource/pixel_shader.h"
#include "resource/shader.h"
#include "resource/shader_parameter_manager.h"

namespace {

constexpr float kMaxConeAngle = 1.5707954f;
constexpr float kHalfPi = 1.5707964f;

// Codes of the render state (render_state.h, draw_state_tables.h).
enum : int32_t {
  kCullFront = 1,
  kCullBack = 2,
  kCompareEqual = 2,
  kCompareLessEqual = 3,
  kCompareGreaterEqual = 6,
  kCompareAlways = 7,
  kStencilKeep = 0,
  kStencilZero = 1,
  kStencilReplace = 2,
  kStencilInvert = 5,
  kStencilMark = 255,
};



// ---------------------------------------------------------------------------
// Shader items

std::mutex g_shader_lock;
bool g_shaders_tried = false;
// Set once the shaders are made, cleared before they go: every shadow draw
// asks for one, and once made the tables only change under the lock again
// when they are destroyed.
std::atomic<bool> g_shaders_made{false};
Kt2PixelShader* g_pixel_shaders[kKt2LightPixelShaderCount] = {};
Kt2VertexShader* g_vertex_shaders[kKt2LightVertexShaderCount] = {};

void MakeShaders() {
  if (g_shaders_tried) return;
  g_shaders_tried = true;
  // Setting an item up relocates its stored block in place: once, under the build lock.
  std::lock_guard<std::mutex> build(KtResourceBuildLock());
  for (int32_t i = 0; i < kKt2LightPixelShaderCount; ++i)
    g_pixel_shaders[i] = KtMakeShaderFromBlock<Kt2PixelShader>(kKt2LightPixelShaderBlocks[i], "a light pixel shader");
  for (int32_t i = 0; i < kKt2LightVertexShaderCount; ++i)
    g_vertex_shaders[i] =
        KtMakeShaderFromBlock<Kt2VertexShader>(kKt2LightVertexShaderBlocks[i], "a light vertex shader");
  g_shaders_made.store(true, std::memory_order_release);
}

// The first own shader of each engine kind in the light shader table.
int32_t OwnShaderBase(int32_t kind) {
  static constexpr int32_t kBase[7] = {kKt2LightPsAmbient,           kKt2LightPsDirectional, kKt2LightPsPoint,
                                       kKt2LightPsSpot,              kKt2LightPsCylinder,
                                       kKt2LightPsDirectionalRadial, kKt2LightPsSpotProjector};
  return kind >= 0 && kind < 7 ? kBase[kind] : -1;
}

// ---------------------------------------------------------------------------
// Constants

struct ConstantIndexes {
  int32_t light_color, light_direction, light_position, light_position2, light_attenuation, light_cone_angle,
      light_cosines, light_range, projection_inverse, world_view_projection, color, light_normal, light_len,
      light_diffusion, view_inverse, view_projection_texture;
};

const ConstantIndexes& Indexes() {
  static const ConstantIndexes indexes = [] {
    KtShaderParameterManager* m = KtShaderParameterManager::GetInstance();
    return ConstantIndexes{m->GetIndex("_kt_light_color"),
                           m->GetIndex("_kt_light_direction"),
                           m->GetIndex("_kt_light_position"),
                           m->GetIndex("_kt_light_position2"),
                           m->GetIndex("_kt_light_attenuation"),
                           m->GetIndex("_kt_light_cone_angle"),
                           m->GetIndex("_kt_light_cosines"),
                           m->GetIndex("_kt_light_range"),
                           m->GetIndex("_kt_projection_inverse_matrix"),
                           m->GetIndex("_kt_world_view_projection_matrix"),
                           m->GetIndex("_kt_color"),
                           m->GetIndex("_kt_light_normal"),
                           m->GetIndex("_kt_light_len"),
                           m->GetIndex("_kt_light_diffusion"),
                           m->GetIndex("_kt_view_inverse_matrix"),
                           m->GetIndex("_kt_view_projection_texture_matrix")};
  }();
  return indexes;
}

void SetFloat4(KtEnv& env, int32_t index, const KtVector& v) { env.SetShaderFloat4(index, v.x, v.y, v.z, v.w); }

void SetMatrix(KtEnv& env, int32_t index, const KtMatrix& m) {
  if (KtRenderState* state = env.current_state()) state->SetConstantMatrix(index, m);
}

KtVector Through(const KtVector& v, const KtMatrix* world) { return world != nullptr ? Kt2LightTransform(v, *world) : v; }

KtVector Normalized(const KtVector& v) {
  KtVector out;
  Vec3Normalize(&out, &v);
  return out;
}

KtMatrix Multiply(const KtMatrix& a, const KtMatrix& b) {
  KtMatrix out;
  MatrixMultiply(&out, &a, &b);
  return out;
}

// Lc: the colour times intensity, alpha and the kind's intensity scale; alpha 1.
KtVector ColorConstant(const Kt2Light& light, const Kt2LightParameterColor& color,
                       const Kt2LightParameterIntensity& intensity) {
  const KtVector& c = color.GetColor();
  const float s = light.GetIntensityScale() * intensity.GetIntensity() * c.w;
  return KtVector{c.x * s, c.y * s, c.z * s, 1.0f};
}

void SetAttenuationConstants(KtEnv& env, const Kt2LightParameterAttenuationRange& block) {
  const ConstantIndexes& k = Indexes();
  env.SetConstantFloat(k.light_range, block.GetAttenuationRange());
  SetFloat4(env, k.light_attenuation, block.GetAttenuation());
}

// In mode 1: the volume matrix x world (when given) x view-projection.
void SetVolumeMatrix(KtEnv& env, const Kt2LightCamera& camera, const Kt2LightDrawQuery& query, const KtMatrix* world,
                     const KtMatrix& volume) {
  if (query.mode != 1) return;
  const KtMatrix placed = world != nullptr ? Multiply(volume, *world) : volume;
  SetMatrix(env, Indexes().world_view_projection, Multiply(placed, camera.view_projection));
}

// Scale, then the rotations that turn +z onto `direction`, then a translation.
KtMatrix ScaleTurnMove(float sx, float sy, float sz, const KtVector& direction, const KtVector& move) {
  KtMatrix m;
  MatrixIdentity(&m);
  m.m[0][0] = sx;
  m.m[1][1] = sy;
  m.m[2][2] = sz;
  KtVector angles;
  DirectionToAngles(&angles, &direction);
  MatrixRotateX(&m, &m, std::sin(angles.x), std::cos(angles.x));
  MatrixRotateY(&m, &m, std::sin(angles.y), std::cos(angles.y));
  m.m[3][0] = move.x;
  m.m[3][1] = move.y;
  m.m[3][2] = move.z;
  return m;
}

// Records the draw of the resource's mesh for (pass, mode, variant): the
// stream and, with indices, the indexed primitive.
struct Mesh {
  int32_t vertex_shader;
  Kt2LightPixelShaderRef pixel_shader;
  int32_t primitive;
  const float* vertices;
  uint16_t stride;
  uint32_t vertex_count;
  const uint16_t* indices;
  uint32_t index_count;
};

Mesh AskResource(const Kt2LightResource& r, int32_t pass, int32_t mode, int32_t variant) {
  return Mesh{r.GetVertexShader(pass, mode, variant), r.GetPixelShader(pass, mode, variant),
              r.GetPrimitiveType(pass, mode, variant), r.GetVertexData(pass, mode, variant),
              r.GetVertexStride(pass, mode, variant),  r.GetVertexCount(pass, mode, variant),
              r.GetIndexData(pass, mode, variant),     r.GetIndexCount(pass, mode, variant)};
}

void SetGeometry(KtEnv& env, const Mesh& mesh) {
  env.SetVertexDeclaration(GetVertexDeclarationP3());
  env.SetVertexStream(0, mesh.vertices, mesh.stride, mesh.vertex_count);
  if (mesh.index_count > 0) {
    env.SetIndexedPrimitive(0, mesh.primitive, mesh.indices, 0, mesh.index_count, 0);
  } else {
    env.SetPrimitive(0, mesh.primitive, 0, mesh.vertex_count);
  }
}

}  // namespace

Kt2PixelShader* GetLightPixelShader(int32_t index) {
  if (index < 0 || index >= kKt2LightPixelShaderCount) return nullptr;
  if (g_shaders_made.load(std::memory_order_acquire)) return g_pixel_shaders[index];
  std::lock_guard<std::mutex> lock(g_shader_lock);
  MakeShaders();
  return g_pixel_shaders[index];
}

Kt2VertexShader* GetLightVertexShader(int32_t index) {
  if (index < 0 || index >= kKt2LightVertexShaderCount) return nullptr;
  if (g_shaders_made.load(std::memory_order_acquire)) return g_vertex_shaders[index];
  std::lock_guard<std::mutex> lock(g_shader_lock);
  MakeShaders();
  return g_vertex_shaders[index];
}

void DestroyLightShaders() {
  std::lock_guard<std::mutex> lock(g_shader_lock);
  g_shaders_made.store(false, std::memory_order_relaxed);
  for (Kt2PixelShader*& shader : g_pixel_shaders) {
    delete shader;
    shader = nullptr;
  }
  for (Kt2VertexShader*& shader : g_vertex_shaders) {
    delete shader;
    shader = nullptr;
  }
  g_shaders_tried = false;
}

Kt2PixelShader* Kt2Light::GetOwnPixelShader(int32_t own) const {
  const int32_t base = OwnShaderBase(GetKind());
  if (base < 0 || resource_ == nullptr || own < 0 || own >= resource_->GetOwnPixelShaderCount()) return nullptr;
  return GetLightPixelShader(base + own);
}

void Kt2Light::Draw(KtEnv& env, const Kt2LightCamera& camera, const KtMatrix* world) const {
  if (enable_ == 0) return;
  const Kt2LightDrawQuery query = Classify(camera, world);
  if (query.culled == 0) DrawLight(env, camera, query, world);
}

void Kt2Light::DrawLight(KtEnv& env, const Kt2LightCamera& camera, const Kt2LightDrawQuery& query,
                         const KtMatrix* world) const {
  if (resource_ == nullptr || query.culled != 0) return;
  const Mesh mesh = AskResource(*resource_, 0, query.mode, query.variant);
  const void* pixel_shader = mesh.pixel_shader.own >= 0
                                 ? static_cast<const void*>(GetOwnPixelShader(mesh.pixel_shader.own))
                                 : static_cast<const void*>(GetBuiltinPixelShader(mesh.pixel_shader.builtin));
  env.PushState();
  if (query.mode == 0) {
    env.SetVertexShader(GetBuiltinVertexShader(mesh.vertex_shader));
    env.SetPixelShader(pixel_shader);
    env.SetDefaultDrawCallback();
    SetGeometry(env, mesh);
    SetLightConstants(env, camera, query, world);
    env.AddDrawCommand(nullptr, 0.0f, 0);
  } else if (query.mode == 1) {
    const int32_t region = Kt2LightRegionReference(env);
    env.SetVertexShader(GetBuiltinVertexShader(mesh.vertex_shader));
    env.SetDefaultDrawCallback();
    env.SetStencilEnable(1, 0);
    SetGeometry(env, mesh);
    SetLightConstants(env, camera, query, world);
    if (region != 0) {
      // Inside a view's region the stencil holds the region's reference, which
      // later passes of the view test: the marks are the reference inverted
      // (never the reference itself), only inside the region, and every mark
      // goes back to the reference instead of 0.
      env.SetPixelShader(nullptr);
      env.SetCullMode(kCullFront);
      env.SetDepthTest(1, kCompareGreaterEqual);
      env.SetStencilFunc(kCompareEqual, region);
      env.SetStencilOp(kStencilKeep, kStencilKeep, kStencilInvert);
      env.AddDrawCommand(nullptr, 0.0f, 0);
      env.SetPixelShader(pixel_shader);
      env.SetCullMode(kCullBack);
      env.SetDepthTest(1, kCompareLessEqual);
      env.SetStencilFunc(kCompareEqual, ~region & 0xFF);
      env.SetStencilOp(kStencilKeep, kStencilInvert, kStencilInvert);
      env.AddDrawCommand(nullptr, 0.0f, 0);
      env.PopState();
      return;
    }
    // Marking: 255 wherever the scene lies in front of the volume's back faces.
    env.SetPixelShader(nullptr);
    env.SetCullMode(kCullFront);
    env.SetDepthTest(1, kCompareGreaterEqual);
    env.SetStencilFunc(kCompareAlways, kStencilMark);
    env.SetStencilOp(kStencilKeep, kStencilKeep, kStencilReplace);
    env.AddDrawCommand(nullptr, 0.0f, 0);
    // Lighting the marked pixels behind the front faces; every mark under a
    // front face goes back to 0, lit or not, for the next light.
    env.SetPixelShader(pixel_shader);
    env.SetCullMode(kCullBack);
    env.SetDepthTest(1, kCompareLessEqual);
    env.SetStencilFunc(kCompareEqual, kStencilMark);
    env.SetStencilOp(kStencilKeep, kStencilZero, kStencilZero);
    env.AddDrawCommand(nullptr, 0.0f, 0);
  }
  env.PopState();
}

void Kt2Light::DrawVolume(KtEnv& env, const Kt2LightCamera& camera, const Kt2LightDrawQuery& query,
                          const KtMatrix* world) const {
  if (resource_ == nullptr) return;
  const Mesh mesh = AskResource(*resource_, 1, query.mode, query.variant);
  const void* pixel_shader = mesh.pixel_shader.own >= 0
                                 ? static_cast<const void*>(GetOwnPixelShader(mesh.pixel_shader.own))
                                 : static_cast<const void*>(GetBuiltinPixelShader(mesh.pixel_shader.builtin));
  env.PushState();
  env.SetVertexShader(GetBuiltinVertexShader(mesh.vertex_shader));
  env.SetPixelShader(pixel_shader);
  env.SetDefaultDrawCallback();
  SetGeometry(env, mesh);
  SetVolumeConstants(env, camera, query, world);
  env.AddDrawCommand(nullptr, 0.0f, 0);
  env.PopState();
}

void Kt2Light::SetLightConstants(KtEnv&, const Kt2LightCamera&, const Kt2LightDrawQuery&, const KtMatrix*) const {}
void Kt2Light::SetVolumeConstants(KtEnv&, const Kt2LightCamera&, const Kt2LightDrawQuery&, const KtMatrix*) const {}

// ---------------------------------------------------------------------------
// Ambient and directional

void Kt2LightAmbient::SetLightConstants(KtEnv& env, const Kt2LightCamera&, const Kt2LightDrawQuery&,
                                        const KtMatrix*) const {
  SetFloat4(env, Indexes().light_color, ColorConstant(*this, *this, *this));
}

void Kt2LightAmbient::SetVolumeConstants(KtEnv& env, const Kt2LightCamera&, const Kt2LightDrawQuery&,
                                         const KtMatrix*) const {
  SetFloat4(env, Indexes().color, ColorConstant(*this, *this, *this));
}

void Kt2LightDirectional::SetLightConstants(KtEnv& env, const Kt2LightCamera& camera, const Kt2LightDrawQuery&,
                                            const KtMatrix* world) const {
  const ConstantIndexes& k = Indexes();
  const KtVector d = Normalized(Kt2LightTransform(Through(GetDirection(), world), camera.view));
  SetFloat4(env, k.light_direction, d);
  SetFloat4(env, k.light_color, ColorConstant(*this, *this, *this));
  SetMatrix(env, k.projection_inverse, camera.projection_inverse);
}

void Kt2LightDirectional::SetVolumeConstants(KtEnv& env, const Kt2LightCamera&, const Kt2LightDrawQuery&,
                                             const KtMatrix*) const {
  SetFloat4(env, Indexes().color, ColorConstant(*this, *this, *this));
}

// ---------------------------------------------------------------------------
// Point

KtMatrix Kt2LightPoint::BuildVolumeMatrix() const {
  const float s = (GetResource() != nullptr ? GetResource()->GetVolumeScale() : 1.0f) * GetAttenuationRange();
  KtMatrix m;
  MatrixIdentity(&m);
  m.m[0][0] = m.m[1][1] = m.m[2][2] = s;
  const KtVector& p = GetPosition();
  m.m[3][0] = p.x;
  m.m[3][1] = p.y;
  m.m[3][2] = p.z;
  return m;
}

void Kt2LightPoint::SetLightConstants(KtEnv& env, const Kt2LightCamera& camera, const Kt2LightDrawQuery& query,
                                      const KtMatrix* world) const {
  const ConstantIndexes& k = Indexes();
  SetMatrix(env, k.projection_inverse, camera.projection_inverse);
  SetFloat4(env, k.light_position, Kt2LightTransform(Through(GetPosition(), world), camera.view));
  SetAttenuationConstants(env, *this);
  SetFloat4(env, k.light_color, ColorConstant(*this, *this, *this));
  SetVolumeMatrix(env, camera, query, world, BuildVolumeMatrix());
}

void Kt2LightPoint::SetVolumeConstants(KtEnv& env, const Kt2LightCamera& camera, const Kt2LightDrawQuery& query,
                                       const KtMatrix* world) const {
  SetFloat4(env, Indexes().color, ColorConstant(*this, *this, *this));
  SetVolumeMatrix(env, camera, query, world, BuildVolumeMatrix());
}

// ---------------------------------------------------------------------------
// Spot

KtMatrix Kt2LightSpot::BuildVolumeMatrix() const {
  const KtVector n = Normalized(GetDirection());
  const float range = GetAttenuationRange();
  const float bound = GetResource() != nullptr ? GetResource()->GetBoundScale() : 1.0f;
  const float r = std::tan(std::clamp(GetAngle(), 0.0f, kMaxConeAngle)) * range * bound;
  return ScaleTurnMove(r, r, range, n, GetPosition());
}

void Kt2LightSpot::SetLightConstants(KtEnv& env, const Kt2LightCamera& camera, const Kt2LightDrawQuery& query,
                                     const KtMatrix* world) const {
  const ConstantIndexes& k = Indexes();
  SetMatrix(env, k.projection_inverse, camera.projection_inverse);
  SetFloat4(env, k.light_position, Kt2LightTransform(Through(GetPosition(), world), camera.view));
  SetFloat4(env, k.light_direction, Kt2LightTransform(Normalized(Through(GetDirection(), world)), camera.view));
  const float a = std::clamp(GetAngle(), 0.0f, kMaxConeAngle);
  env.SetShaderFloat4(k.light_cone_angle, std::cos(a), std::cos((1.0f - GetDispersion()) * a), 0.0f, 0.0f);
  SetAttenuationConstants(env, *this);
  SetFloat4(env, k.light_color, ColorConstant(*this, *this, *this));
  SetVolumeMatrix(env, camera, query, world, BuildVolumeMatrix());
}

void Kt2LightSpot::SetVolumeConstants(KtEnv& env, const Kt2LightCamera& camera, const Kt2LightDrawQuery& query,
                                      const KtMatrix* world) const {
  SetFloat4(env, Indexes().color, ColorConstant(*this, *this, *this));
  SetVolumeMatrix(env, camera, query, world, BuildVolumeMatrix());
}

// ---------------------------------------------------------------------------
// Cylinder

KtMatrix Kt2LightCylinder::BuildVolumeMatrix() const {
  const KtVector& a = GetPositionStart();
  const KtVector& b = GetPositionEnd();
  const KtVector d{b.x - a.x, b.y - a.y, b.z - a.z, 0.0f};
  const KtVector n = Normalized(d);
  const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  const float range = GetAttenuationRange();
  const float s = (GetResource() != nullptr ? GetResource()->GetVolumeScale() : 1.0f) * range;
  return ScaleTurnMove(s, s, 2.0f * range + length, d,
                       KtVector{a.x - n.x * range, a.y - n.y * range, a.z - n.z * range, 1.0f});
}

void Kt2LightCylinder::SetLightConstants(KtEnv& env, const Kt2LightCamera& camera, const Kt2LightDrawQuery& query,
                                         const KtMatrix* world) const {
  const ConstantIndexes& k = Indexes();
  SetMatrix(env, k.projection_inverse, camera.projection_inverse);
  SetFloat4(env, k.light_position, Kt2LightTransform(Through(GetPositionStart(), world), camera.view));
  SetFloat4(env, k.light_position2, Kt2LightTransform(Through(GetPositionEnd(), world), camera.view));
  SetAttenuationConstants(env, *this);
  SetFloat4(env, k.light_color, ColorConstant(*this, *this, *this));
  if (query.variant >= 2) {
    const float a = GetAngle();
    env.SetShaderFloat4(k.light_cosines, std::cos(a + kHalfPi), std::cos((1.0f - GetDispersion()) * a + kHalfPi),
                        0.0f, 0.0f);
  }
  SetVolumeMatrix(env, camera, query, world, BuildVolumeMatrix());
}

void Kt2LightCylinder::SetVolumeConstants(KtEnv& env, const Kt2LightCamera& camera, const Kt2LightDrawQuery& query,
                                          const KtMatrix* world) const {
  SetFloat4(env, Indexes().color, ColorConstant(*this, *this, *this));
  SetVolumeMatrix(env, camera, query, world, BuildVolumeMatrix());
}

// ---------------------------------------------------------------------------
// Spot projector

KtMatrix Kt2LightSpotProjector::BuildVolumeMatrix() const {
  const KtVector n = Normalized(GetDirection());
  const float range = GetAttenuationRange();
  const float bound = GetResource() != nullptr ? GetResource()->GetBoundScale() : 1.0f;
  const float r = std::tan(std::clamp(GetAngle(), 0.0f, kMaxConeAngle)) * range * bound;
  return ScaleTurnMove(r, r, range, n, GetPosition());
}

KtMatrix Kt2LightSpotProjector::BuildProjectorMatrix(const KtMatrix* world) const {
  const KtVector p = Through(GetPosition(), world);
  const KtVector n = Normalized(Through(GetDirection(), world));
  const float a = std::clamp(GetAngle(), 0.0f, kMaxConeAngle);
  KtQuaternion roll;
  QuaternionFromAxisAngle(&roll, n.x, n.y, n.z, GetOrientation() * 3.1415927f / 180.0f);
  // The tiny z keeps the look-at defined when the light points straight up or down.
  const KtVector base{0.0f, 1.0f, 1e-8f, 0.0f};
  KtVector up;
  QuaternionTransformVector(&up, &base, &roll);
  const float range = GetAttenuationRange();
  const KtVector target{p.x + n.x * range, p.y + n.y * range, p.z + n.z * range, p.w};
  KtMatrix look, projection;
  MatrixLookAt(&look, &p, &target, &up);
  MatrixPerspectiveFov(&projection, 2.0f * a * 180.0f / 3.1415927f, 1.0f, 1.0f, 1.0f, 65535.0f);
  const KtMatrix to_image{{{0.5f, 0.0f, 0.0f, 0.0f}, {0.0f, -0.5f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 0.0f},
                           {0.5f, 0.5f, 1.0f, 1.0f}}};
  return Multiply(look, Multiply(projection, to_image));
}

void Kt2LightSpotProjector::SetLightConstants(KtEnv& env, const Kt2LightCamera& camera,
                                              const Kt2LightDrawQuery& query, const KtMatrix* world) const {
  const ConstantIndexes& k = Indexes();
  const KtVector n = Normalized(Through(GetDirection(), world));
  const float a = std::clamp(GetAngle(), 0.0f, kMaxConeAngle);
  // The image: clamped, linear, its base level only.
  env.SetTexture(0, image_);
  if (image_ != nullptr) {
    KtSamplerDesc sampler = KtDefaultSamplerDesc();
    sampler.lod_bias = 0.0f;
    sampler.min_lod = sampler.max_lod = 0;
    sampler.address[0] = sampler.address[1] = sampler.address[2] = 2;
    sampler.filter[0] = sampler.filter[1] = sampler.filter[2] = 1;
    sampler.anisotropy = 1;
    sampler.border = 0;
    env.SetSampler(0, sampler);
  }
  SetMatrix(env, k.projection_inverse, camera.projection_inverse);
  SetMatrix(env, k.view_inverse, camera.view_inverse);
  SetMatrix(env, k.view_projection_texture, BuildProjectorMatrix(world));
  SetFloat4(env, k.light_position, Kt2LightTransform(Through(GetPosition(), world), camera.view));
  SetFloat4(env, k.light_direction, Kt2LightTransform(n, camera.view));
  env.SetShaderFloat4(k.light_cone_angle, std::cos(a), std::cos((1.0f - GetDispersion()) * a), 0.0f, 0.0f);
  SetAttenuationConstants(env, *this);
  SetFloat4(env, k.light_color, ColorConstant(*this, *this, *this));
  SetVolumeMatrix(env, camera, query, world, BuildVolumeMatrix());
}

void Kt2LightSpotProjector::SetVolumeConstants(KtEnv& env, const Kt2LightCamera& camera,
                                               const Kt2LightDrawQuery& query, const KtMatrix* world) const {
  SetFloat4(env, Indexes().color, ColorConstant(*this, *this, *this));
  SetVolumeMatrix(env, camera, query, world, BuildVolumeMatrix());
}

// ---------------------------------------------------------------------------
// Directional radial

KtMatrix Kt2LightDirectionalRadial::BuildVolumeMatrix() const {
  const KtVector& a = GetPositionStart();
  const KtVector& b = GetPositionEnd();
  const KtVector d{b.x - a.x, b.y - a.y, b.z - a.z, 0.0f};
  const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  const float s = (GetResource() != nullptr ? GetResource()->GetVolumeScale() : 1.0f) * GetAttenuationRange();
  return ScaleTurnMove(s, s, length, d, a);
}

void Kt2LightDirectionalRadial::SetLightConstants(KtEnv& env, const Kt2LightCamera& camera,
                                                  const Kt2LightDrawQuery& query, const KtMatrix* world) const {
  const ConstantIndexes& k = Indexes();
  const KtVector vs = Kt2LightTransform(Through(GetPositionStart(), world), camera.view);
  const KtVector ve = Kt2LightTransform(Through(GetPositionEnd(), world), camera.view);
  const KtVector axis{ve.x - vs.x, ve.y - vs.y, ve.z - vs.z, ve.w};
  const float length2 = axis.x * axis.x + axis.y * axis.y + axis.z * axis.z;
  SetMatrix(env, k.projection_inverse, camera.projection_inverse);
  SetFloat4(env, k.light_position, vs);
  SetFloat4(env, k.light_normal, Normalized(axis));
  env.SetConstantFloat(k.light_range, GetAttenuationRange());
  env.SetConstantFloat(k.light_len, length2 > 0.0f ? std::sqrt(length2) : 0.0f);
  SetFloat4(env, k.light_attenuation, GetAttenuation());
  SetFloat4(env, k.light_color, ColorConstant(*this, *this, *this));
  env.SetConstantFloat(k.light_diffusion, 1.0f - GetDispersion());
  SetVolumeMatrix(env, camera, query, world, BuildVolumeMatrix());
}

void Kt2LightDirectionalRadial::SetVolumeConstants(KtEnv& env, const Kt2LightCamera& camera,
                                                   const Kt2LightDrawQuery& query, const KtMatrix* world) const {
  SetFloat4(env, Indexes().color, ColorConstant(*this, *this, *this));
  SetVolumeMatrix(env, camera, query, world, BuildVolumeMatrix());
}

int32_t Kt2LightRegionReference(KtEnv& env) {
  const KtRenderState* state = env.current_state();
  const KtFixedState* fixed = state != nullptr ? state->fixed() : nullptr;
  if (fixed == nullptr || (fixed->bytes[1] & 1) == 0) return 0;
  if ((fixed->bytes[15] >> 4) != kCompareEqual) return 0;
  return fixed->bytes[20];
}
