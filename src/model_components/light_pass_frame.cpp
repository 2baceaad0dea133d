#include "model_components/light_pass_frame.h"

#include <algorithm>

#include "graphics/builtin_vertex_declarations.h"
#include "graphics/env.h"
#include "graphics/render_target.h"
#include "kernel/matrix_functions.h"
#include "model/light_shader_blocks.h"
#include "model_components/shadow_map_targets.h"
#include "model_components/shadow_server.h"
#include "platform/gpu/gpu_descs.h"
#include "resource/builtin_shader.h"
#include "resource/shader_parameter_manager.h"

namespace Op {

namespace {

// Codes of the render state.
constexpr int32_t kFullScreenVertexShader = 56;
constexpr int32_t kCompareEqual = 2;
constexpr int32_t kCompareGreater = 4;
constexpr int32_t kBlendZero = 0;
constexpr int32_t kBlendOne = 1;
constexpr int32_t kBlendSrcColor = 2;
constexpr int32_t kBlendDestColor = 6;
constexpr int32_t kFilterPoint = 0;
constexpr int32_t kAddressClamp = 2;
constexpr int32_t kSlotLightDiffuse = 0;
constexpr int32_t kSlotLightSpecular = 1;
constexpr int32_t kSlotLightSun = 2;
constexpr int32_t kSlotGbufferColor = 12;
constexpr int32_t kSlotGbufferDepth = 15;

KtRenderTarget* MakeTarget(const char* name, int32_t width, int32_t height, platform::GpuFormat format) {
  KtRenderTargetRecord record;
  record.name = name;
  record.width = record.pitch = width;
  record.height = height;
  record.format = format;
  KtRenderTarget* target = new KtRenderTarget(record);
  if (target->GetColorView() == nullptr || target->GetShaderResourceView() == nullptr) {
    KtReleaseRenderTarget(target);
    return nullptr;
  }
  return target;
}

// The full-screen quad through the light pass's full-screen vertex shader.
// The quad lies at the far plane's depth: tested "greater" against the
// scene's depth, its shader runs only where a surface lies.
void FullScreenDraw(KtEnv& env, const void* pixel_shader) {
  const Kt2LightMesh* quad = GetLightScreenGeometry(0);
  if (quad == nullptr) return;
  env.SetVertexShader(GetBuiltinVertexShader(kFullScreenVertexShader));
  env.SetPixelShader(pixel_shader);
  env.SetDefaultDrawCallback();
  env.SetVertexDeclaration(GetVertexDeclarationP3());
  env.SetVertexStream(0, quad->vertices.data(), 12, quad->GetVertexCount());
  env.SetPrimitive(0, quad->primitive, 0, quad->GetVertexCount());
  env.AddDrawCommand(nullptr, 0.0f, 0);
}

void PointSampled(KtEnv& env, int32_t slot, const void* texture) {
  env.SetTexture(slot, texture);
  env.SetTextureFilter(slot, kFilterPoint);
  env.SetTextureAddress(slot, kAddressClamp);
}

// The projection's inverse the buffer's and the result's shaders take the
// depth back to view space with, set in the state of their own draws.
void SetProjectionInverse(KtEnv& env, const Kt2LightCamera& camera) {
  KtShaderParameterManager* parameters = KtShaderParameterManager::GetInstance();
  KtRenderState* state = env.current_state();
  if (parameters == nullptr || state == nullptr) return;
  state->SetConstantMatrix(parameters->GetIndex("_kt_projection_inverse_matrix"), camera.projection_inverse);
}

// Whether a full-screen light lights nothing outside its bounding sphere: a
// kind with a reach whose fall-off ends at its range (the smooth variants);
// the normal variants keep a tail at any distance, which only a volume cuts.
bool IsBounded(const Kt2Light& light, const Kt2LightDrawQuery& query) {
  switch (light.GetKind()) {
    case kKt2LightPoint:
    case kKt2LightSpot:
    case kKt2LightSpotProjector:
    case kKt2LightDirectionalRadial:
      return (query.variant & 1) != 0;
    case kKt2LightCylinder:
      return (query.variant & 1) != 0;  // smooth and edge smooth
    default:
      return false;
  }
}

}  // namespace

bool LightPassFrame::SphereScreenRect(const Kt2LightCamera& camera, const KtVector& centre, float radius, float width,
                                      float height, float rect[4]) {
  if (!(radius > 0.0f) || !(width > 0.0f) || !(height > 0.0f)) return false;
  float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
  // The corners of the sphere's box: a rectangle holding them holds the sphere.
  for (int32_t corner = 0; corner < 8; ++corner) {
    const KtVector p{centre.x + ((corner & 1) != 0 ? radius : -radius),
                     centre.y + ((corner & 2) != 0 ? radius : -radius),
                     centre.z + ((corner & 4) != 0 ? radius : -radius), 1.0f};
    const KtVector c = Kt2LightTransform(p, camera.view_projection);
    if (!(c.w > 1e-4f)) return false;  // reaches behind the eye: no bounded picture
    x0 = std::min(x0, c.x / c.w);
    x1 = std::max(x1, c.x / c.w);
    y0 = std::min(y0, c.y / c.w);
    y1 = std::max(y1, c.y / c.w);
  }
  const float left = std::max(0.0f, (0.5f + 0.5f * x0) * width);
  const float right = std::min(width, (0.5f + 0.5f * x1) * width);
  const float top = std::max(0.0f, (0.5f - 0.5f * y1) * height);
  const float bottom = std::min(height, (0.5f - 0.5f * y0) * height);
  if (left <= 0.0f && top <= 0.0f && right >= width && bottom >= height) return false;
  // Whole pixels, widened outwards.
  rect[0] = float(int32_t(left));
  rect[1] = float(int32_t(top));
  rect[2] = std::min(width, float(int32_t(right) + 1));
  rect[3] = std::min(height, float(int32_t(bottom) + 1));
  return true;
}

bool LightPassFrame::IsVolumeInFront(const Kt2LightCamera& camera, const Kt2LightSphere& sphere) {
  if (!(sphere.radius > 0.0f)) return false;
  // The near plane's distance from the projection (depth 0 at the near plane).
  const float scale = camera.projection.m[2][2];
  const float near_z = scale != 0.0f ? -camera.projection.m[3][2] / scale : 0.0f;
  // The volume mesh holds the sphere and lies within it grown a little.
  const float reach = sphere.radius * 1.05f + std::max(0.0f, near_z);
  const KtVector c = Kt2LightTransform(sphere.centre, camera.view);
  // In front of the eye (view space looks along +z) by more than the reach.
  return c.z > reach;
}

void LightPassFrame::Release() {
  textures_.Clear();
  for (KtRenderTarget** target : {&normal_, &depth_copy_, &diffuse_, &specular_}) {
    KtReleaseRenderTarget(*target);
    *target = nullptr;
  }
}

uint64_t LightPassFrame::GetTargetBytes() const {
  uint64_t bytes = 0;
  for (const KtRenderTarget* target : {normal_, depth_copy_, diffuse_, specular_}) {
    if (target != nullptr)
      bytes += uint64_t(target->GetWidth()) * uint64_t(target->GetHeight()) * platform::GpuFormatBytes(target->format);
  }
  return bytes;
}

bool LightPassFrame::_MakeTargets(int32_t width, int32_t height) {
  if (normal_ != nullptr && normal_->GetWidth() == width && normal_->GetHeight() == height) return true;
  Release();
  normal_ = MakeTarget("light gbuffer normal", width, height, platform::GpuFormat::kUnknown);
  depth_copy_ = MakeTarget("light gbuffer depth", width, height, platform::GpuFormat::kR32Float);
  diffuse_ = MakeTarget("light diffuse", width, height, platform::GpuFormat::kUnknown);
  specular_ = MakeTarget("light specular", width, height, platform::GpuFormat::kUnknown);
  if (normal_ == nullptr || depth_copy_ == nullptr || diffuse_ == nullptr || specular_ == nullptr) {
    Release();
    return false;
  }
  return true;
}

void LightPassFrame::DrawLights(KtEnv& env, const Kt2LightCamera& camera, const Kt2Light* const* lights,
                                int32_t count, float width, float height) {
  counts_ = Counts{};
  for (int32_t i = 0; i < count; ++i) {
    const Kt2Light* light = lights[i];
    if (light == nullptr || light->GetEnable() == 0) continue;
    const Kt2LightDrawQuery query = light->Classify(camera, nullptr);
    if (query.culled != 0) {
      ++counts_.culled;
      continue;
    }
    if (query.mode == 1) {
      ++counts_.volume;
      light->DrawLight(env, camera, query, nullptr);
      continue;
    }
    const Kt2LightSphere sphere = light->GetBoundSphere(nullptr);
    if (volume_bounded_ && IsBounded(*light, query) && IsVolumeInFront(camera, sphere)) {
      Kt2LightDrawQuery volume = query;
      volume.mode = 1;
      ++counts_.volume;
      ++counts_.through_volume;
      light->DrawLight(env, camera, volume, nullptr);
      continue;
    }
    ++counts_.full_screen;
    float rect[4];
    if (scissor_lights_ && IsBounded(*light, query) &&
        SphereScreenRect(camera, sphere.centre, sphere.radius, width, height, rect)) {
      ++counts_.scissored;
      env.PushState();
      env.SetScissor(rect[0], rect[1], rect[2], rect[3]);
      light->DrawLight(env, camera, query, nullptr);
      env.PopState();
    } else {
      light->DrawLight(env, camera, query, nullptr);
    }
  }
}

bool LightPassFrame::Record(KtEnv& env, KtPassNode* parent, const Kt2LightCamera& camera,
                            const Kt2Light* const* lights, int32_t count, const Scene& scene, const Shadow& shadow) {
  counts_ = Counts{};
  if (scene.color == nullptr || scene.depth == nullptr) return false;
  Kt2PixelShader* gbuffer = GetLightPixelShader(kKt2LightPsGbufferFromDepth);
  // Without maps every surface is lit: the pair that reads no map.
  const bool shadowed = shadow.server != nullptr && shadow.maps != nullptr && shadow.maps->GetCount() > 0;
  Kt2PixelShader* sun = shadowed ? GetLightPixelShader(kKt2LightPsSun) : nullptr;
  Kt2PixelShader* apply_diffuse =
      GetLightPixelShader(shadowed ? kKt2LightPsApplyDiffuse : kKt2LightPsApplyDiffuseUnshadowed);
  Kt2PixelShader* apply_specular =
      GetLightPixelShader(shadowed ? kKt2LightPsApplySpecular : kKt2LightPsApplySpecularUnshadowed);
  if (gbuffer == nullptr || (shadowed && sun == nullptr) || apply_diffuse == nullptr || apply_specular == nullptr)
    return false;
  const int32_t width = scene.color->GetWidth(), height = scene.color->GetHeight();
  if (!_MakeTargets(width, height)) return false;
  Kt2Texture* scene_depth = textures_.Get(scene.depth);
  if (scene_depth == nullptr) return false;
  // Steps 1 and 3 test against the depth they read. Without the view they
  // run over every pixel, which gives the same picture.
  scene.depth->MakeReadOnlyDepthView();
  KtPassNode* node = env.CreateNode(parent, "LIGHT");
  if (node == nullptr) return false;
  KtShaderParameterManager* parameters = KtShaderParameterManager::GetInstance();

  // The view's region (its stencil test: equal to its reference), kept for
  // the lights: they light only inside it, and the volume lights' marks
  // restore its reference.
  const int32_t region = Kt2LightRegionReference(env);

  env.PushState();
  env.SetPassNode(node);
  env.SetStencilEnable(0, 0);
  env.SetBlendEnable(0, 0);
  env.SetBlendEnable(1, 0);
  env.SetCullMode(0);

  // 1. The geometry buffer, read from the scene's depth, only where a surface
  // lies: the same depth is the pass's read-only depth target, tested as the
  // apply pair tests it. What the buffer holds elsewhere only reaches the
  // light targets there, which the apply pair never lays on.
  env.PushState();
  env.SetRenderTarget(kKtRenderTargetColor0, normal_);
  env.SetRenderTarget(kKtRenderTargetColor0 + 1, depth_copy_);
  env.SetRenderTarget(kKtRenderTargetDepth, scene.depth);
  env.SetDepthTargetReadOnly(1);
  env.SetDepthTest(1, kCompareGreater);
  env.SetDepthWrite(0);
  // Both targets written: the second is not by default.
  env.SetColorWriteMask(0, 0xF);
  env.SetColorWriteMask(1, 0xF);
  PointSampled(env, kSlotGbufferDepth, scene_depth);
  SetProjectionInverse(env, camera);
  FullScreenDraw(env, gbuffer);
  env.PopState();

  // 2. The lights, added into the two light targets over the scene's depth.
  // The ambient lights are the diffuse target's clear colour: their shader
  // writes half their colour everywhere and no specular light, which the
  // clear gives without a full-screen draw.
  float ambient[3] = {0.0f, 0.0f, 0.0f};
  lights_.clear();
  for (int32_t i = 0; i < count; ++i) {
    const Kt2Light* light = lights[i];
    if (light == nullptr || light->GetEnable() == 0) continue;
    if (light->GetKind() != kKt2LightAmbient) {
      lights_.push_back(light);
      continue;
    }
    const auto* a = static_cast<const Kt2LightAmbient*>(light);
    const KtVector& c = a->GetColor();
    const float scale = a->GetIntensityScale() * a->GetIntensity() * c.w;
    ambient[0] += c.x * scale, ambient[1] += c.y * scale, ambient[2] += c.z * scale;
    ++counts_.ambient_cleared;
  }
  auto clear = [&](KtRenderTarget* target, float r, float g, float b) {
    env.PushState();
    env.SetRenderTarget(kKtRenderTargetColor0, target);
    env.SetRenderTarget(kKtRenderTargetColor0 + 1, nullptr);
    env.SetRenderTarget(kKtRenderTargetDepth, nullptr);
    env.SetClearColor(std::min(1.0f, r), std::min(1.0f, g), std::min(1.0f, b), 1.0f);
    env.SetDrawCallback(&KtEngineClearColorCallback);
    env.AddDrawCommand(nullptr, 0.0f, 0);
    env.PopState();
  };
  clear(diffuse_, 0.5f * ambient[0], 0.5f * ambient[1], 0.5f * ambient[2]);
  clear(specular_, 0.0f, 0.0f, 0.0f);
  env.PushState();
  env.SetRenderTarget(kKtRenderTargetColor0, diffuse_);
  env.SetRenderTarget(kKtRenderTargetColor0 + 1, specular_);
  env.SetRenderTarget(kKtRenderTargetDepth, scene.depth);
  env.SetDefaultDrawCallback();
  PointSampled(env, kSlotGbufferColor, textures_.Get(normal_));
  PointSampled(env, kSlotGbufferDepth, textures_.Get(depth_copy_));
  // The full-screen lights only where a surface lies: what they would add
  // elsewhere is never laid on (the volume lights set their own tests).
  env.SetDepthTest(1, kCompareGreater);
  env.SetDepthWrite(0);
  for (int32_t target = 0; target < 2; ++target) {
    env.SetColorWriteMask(target, 0xF);
    env.SetBlendEnable(target, 1);
  }
  env.SetBlendFactor(kBlendOne, kBlendOne, kBlendOne, kBlendOne);
  if (region != 0) {
    env.SetStencilEnable(1, 0);
    env.SetStencilFunc(kCompareEqual, region);
    env.SetStencilOp(0, 0, 0);
  }
  const int32_t cleared = counts_.ambient_cleared;
  DrawLights(env, camera, lights_.data(), int32_t(lights_.size()), float(width), float(height));
  counts_.ambient_cleared = cleared;
  env.PopState();

  // 3. With maps, the sun's share of each surface first, read from the
  // cascades once a pixel for both draws after it, into the depth copy's
  // target (the lights are done with it), from the scene's depth (its
  // read-only target meanwhile: only where a surface lies, as the pair reads it).
  if (shadowed) {
    env.PushState();
    env.SetRenderTarget(kKtRenderTargetColor0, depth_copy_);
    env.SetRenderTarget(kKtRenderTargetColor0 + 1, nullptr);
    env.SetRenderTarget(kKtRenderTargetDepth, scene.depth);
    env.SetDepthTargetReadOnly(1);
    env.SetDepthTest(1, kCompareGreater);
    env.SetDepthWrite(0);
    env.SetColorWriteMask(0, 0xF);
    PointSampled(env, kSlotGbufferDepth, scene_depth);
    SetProjectionInverse(env, camera);
    shadow.maps->BindMaps(env, *shadow.server);
    // The receivers' matrices from view space: the view's inverse folded in.
    for (int32_t i = 0; i < 2; ++i) {
      const int32_t source = shadow.maps->GetCount() == 1 ? 0 : i;
      if (const ShadowMap* cascade = shadow.server->GetCascade(source)) {
        KtMatrix m;
        MatrixMultiply(&m, &camera.view_inverse, &cascade->GetLightViewProjection());
        if (KtRenderState* state = env.current_state())
          state->SetConstantMatrix(parameters->GetIndex(i == 0 ? "shadow_matrix0" : "shadow_matrix1"), m);
      }
    }
    FullScreenDraw(env, sun);
    env.PopState();
  }
  // Then the scene's colour times the diffuse light, then the specular light
  // added, only where a surface lies (the scene's depth tested, unwritten):
  // elsewhere both would leave the colour as it is.
  env.PushState();
  env.SetRenderTarget(kKtRenderTargetColor0, scene.color);
  env.SetRenderTarget(kKtRenderTargetColor0 + 1, nullptr);
  env.SetRenderTarget(kKtRenderTargetDepth, scene.depth);
  env.SetDepthTest(1, kCompareGreater);
  env.SetDepthWrite(0);
  env.SetColorWriteMask(0, 0x7);
  PointSampled(env, kSlotLightDiffuse, textures_.Get(diffuse_));
  PointSampled(env, kSlotLightSpecular, textures_.Get(specular_));
  if (shadowed) {
    PointSampled(env, kSlotLightSun, textures_.Get(depth_copy_));
    env.SetShaderFloat4(parameters->GetIndex("shadowColor"), shadow.color[0], shadow.color[1], shadow.color[2], 1.0f);
  }
  env.SetBlendEnable(0, 1);
  // Source x destination twice: the light targets hold half the light.
  env.SetBlendFactor(kBlendDestColor, kBlendSrcColor, kBlendZero, kBlendOne);
  FullScreenDraw(env, apply_diffuse);
  env.SetBlendFactor(kBlendOne, kBlendOne, kBlendZero, kBlendOne);
  FullScreenDraw(env, apply_specular);
  env.PopState();

  env.PopState();
  return true;
}

}  // namespace Op
