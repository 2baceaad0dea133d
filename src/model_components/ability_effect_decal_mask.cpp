#include "model_components/ability_effect_decal_mask.h"

#include <algorithm>
#include <new>

#include "graphics/env.h"
#include "kernel/matrix_functions.h"
#include "model/kt2_model_scene.h"
#include "model/rotation_vector.h"
#include "model/kt2_model_scene_tree.h"
#include "model_components/model.h"
#include "model_components/model_component_env.h"

namespace Op {
namespace {

// Sampler codes: address 0 wraps, 1 takes the border colour (0: transparent
// black, so the mask is empty outside the box); filter 1 is linear.
constexpr int32_t kAddressWrap = 0;
constexpr int32_t kAddressBorder = 1;
constexpr int32_t kBorderBlack = 0;
constexpr int32_t kFilterLinear = 1;

void Float4(KtEnv* env, const char* name, const KtVector& v) {
  const float f[4] = {v.x, v.y, v.z, v.w};
  SetConstantFloat4(env, name, f);
}

void BorderSlot(KtEnv* env, int32_t slot) {
  if (env == nullptr) return;
  env->SetTextureAddress(slot, kAddressBorder);
  env->SetTextureBorderColor(slot, kBorderBlack);
}

void WrapSlot(KtEnv* env, int32_t slot) {
  if (env != nullptr) env->SetTextureAddress(slot, kAddressWrap);
}

bool ColourPassMaskSet(int32_t mask_set) { return mask_set == 0 || mask_set == 1; }

}  // namespace

void BuildDecalViewProjection(KtMatrix* out, const KtVector& corner1, const KtVector& corner2, float width,
                              float height, float size, const KtMatrix* extra_rotation, KtMatrix* view_out) {
  const KtVector up{0.0f, 1.0f, 0.0f, 0.0f};
  KtMatrix view;
  MatrixLookAt(&view, &corner1, &corner2, &up);
  if (extra_rotation != nullptr) MatrixMultiply(&view, &view, extra_rotation);
  if (view_out != nullptr) *view_out = view;
  const float w = std::max(width * size, 0.001f);
  const float h = std::max(height * size, 0.001f);
  const KtMatrix projection{{{2.0f / w, 0, 0, 0}, {0, 2.0f / h, 0, 0}, {0, 0, 0.001f, 0}, {0, 0, -1e-06f, 1}}};
  MatrixMultiply(out, &view, &projection);
}

void BuildDecalMatrix(KtMatrix* out, const KtVector& corner1, const KtVector& corner2, float width, float height,
                      float size, KtMatrix* view_out, KtMatrix* view_projection_out) {
  KtMatrix identity;
  MatrixIdentity(&identity);
  KtMatrix view_projection;
  BuildDecalViewProjection(&view_projection, corner1, corner2, width, height, size, &identity, view_out);
  if (view_projection_out != nullptr) *view_projection_out = view_projection;
  // Clip space to texture space, shifted by half a texel of a 512-texel mask.
  const KtMatrix bias{{{0.5f, 0, 0, 0}, {0, -0.5f, 0, 0}, {0, 0, 0.5f, 0}, {0.50097656f, 0.50097656f, 0.5f, 1}}};
  MatrixMultiply(out, &view_projection, &bias);
}

void BuildOrthographic(KtMatrix* out, float a, float b, float c, float d) {
  *out = KtMatrix{{{2.0f / a, 0, 0, 0}, {0, 2.0f / b, 0, 0}, {0, 0, 1.0f / (d - c), 0}, {0, 0, -c / (d - c), 1}}};
}

// ---------------------------------------------------------------------------

AbilityEffectDecalMask::AbilityEffectDecalMask(int32_t type) : AbilityEffect(type) {
  MatrixIdentity(&decal_);
  MatrixIdentity(&view_);
  MatrixIdentity(&view_projection_);
}

void AbilityEffectDecalMask::Draw() {
  AbilityEffect::Draw();
  UpdateProjection();
}

void AbilityEffectDecalMask::SetParameter(const AbilityEffectParameter* block, uint32_t size) {
  AbilityEffect::SetParameter(block, size);
  const auto* p = AbilityEffectParameterAs<AbilityEffectDecalMaskParameter>(block, size);
  if (p == nullptr) return;
  corner1_ = p->corner1;
  corner2_ = p->corner2;
  scale_ = p->scale;
  tiling_ = p->tiling;
  size_ = p->size;
}

void AbilityEffectDecalMask::CurrentBox(KtVector* corner1, KtVector* corner2) const {
  *corner1 = corner1_;
  *corner2 = corner2_;
  if (!IsAttached() || GetTargetModel() == nullptr) return;
  Kt2ModelScene* scene = GetTargetModel()->GetModelScene();
  const Kt2ModelSceneTree* tree = scene != nullptr && GetTargetModel()->GetSceneTreeCount() > 0
                                      ? GetTargetModel()->GetSceneTree(0)
                                      : nullptr;
  const Kt2ModelSceneTreeNode* node =
      tree != nullptr && GetTargetNode() >= 0 ? tree->GetNode(uint32_t(GetTargetNode())) : nullptr;
  if (node == nullptr || node->world == nullptr) return;
  const KtVector& e = GetHalfExtents();
  const KtVector p{node->world->m[3][0], node->world->m[3][1], node->world->m[3][2], node->world->m[3][3]};
  const KtVector h{e.x * scale_.x, e.y * scale_.y, e.z * scale_.z, 0.0f};
  *corner1 = KtVector{p.x - h.x, p.y - h.y, p.z - h.z, p.w};
  *corner2 = KtVector{p.x + h.x, p.y + h.y, p.z + h.z, p.w};
}

void AbilityEffectDecalMask::UpdateProjection() {
  KtVector c1, c2;
  CurrentBox(&c1, &c2);
  BuildDecalMatrix(&decal_, c1, c2, scale_.x, scale_.y, size_, &view_, &view_projection_);
}

void AbilityEffectDecalMask::SetDecalConstants(KtEnv* env, int32_t mask_set, const KtMatrix& world) {
  if (!ColourPassMaskSet(mask_set)) return;
  KtMatrix m;
  MatrixMultiply(&m, &world, &decal_);
  SetConstantMatrix(env, "_kt_world_decal_matrix", m);
  SetConstantFloat(env, "fTiling", tiling_);
}

// ---------------------------------------------------------------------------

AbilityEffectHoleOpen::AbilityEffectHoleOpen(int32_t type) : AbilityEffectDecalMask(type) {}

float AbilityEffectHoleOpen::AddScroll(float u, float v) {
  const float add[2] = {u, v};
  for (int32_t i = 0; i < 2; ++i) {
    scroll_[i] += add[i];
    if (scroll_[i] >= 1.0f) {
      scroll_[i] -= 1.0f;
    } else if (scroll_[i] <= -1.0f) {
      scroll_[i] += 1.0f;
    }
  }
  return scroll_[0];
}

void AbilityEffectHoleOpen::SetParameter(const AbilityEffectParameter* block, uint32_t size) {
  AbilityEffectDecalMask::SetParameter(block, size);
  const auto* p = AbilityEffectParameterAs<AbilityEffectHoleOpenParameter>(block, size);
  if (p == nullptr) return;
  border_[0] = p->border_colour;
  border_[1] = p->border_colour2;
  scroll_speed_[0] = p->scroll_speed[0];
  scroll_speed_[1] = p->scroll_speed[1];
  distortion_[0] = p->distortion[0];
  distortion_[1] = p->distortion[1];
  AddScroll(scroll_speed_[0], scroll_speed_[1]);
}

bool AbilityEffectHoleOpen::SetColour(int32_t i, const KtVector& value) {
  if (i < 0 || i > 1) return false;
  border_[i] = value;
  return true;
}

void AbilityEffectHoleOpen::SetShaderConstants(KtEnv* env, uint32_t, int32_t mask_set) {
  if (!ColourPassMaskSet(mask_set)) return;
  Float4(env, "abilityEffectBorderColor", border_[0]);
  Float4(env, "abilityEffectBorderColor2", border_[1]);
  Float4(env, "abilityEffectDistortionParam", KtVector{scroll_[0], scroll_[1], distortion_[0], distortion_[1]});
  if (BindTexture(env, 9, kAbilityTextureTransparency, 1) != 0) BorderSlot(env, 9);
  if (BindTexture(env, 10, kAbilityTextureAmbientColour, 1) != 0 && env != nullptr) {
    env->SetTextureAddress(10, kAddressWrap);
    env->SetTextureFilter(10, kFilterLinear);
  }
}

// ---------------------------------------------------------------------------

AbilityEffectIce::AbilityEffectIce(int32_t no_reflection)
    : AbilityEffectDecalMask(no_reflection != 0 ? kAbilityEffectIceNoReflection : kAbilityEffectIce),
      no_reflection_(no_reflection != 0 ? 1 : 0) {}

void AbilityEffectIce::SetParameter(const AbilityEffectParameter* block, uint32_t size) {
  AbilityEffectDecalMask::SetParameter(block, size);
  const auto* p = AbilityEffectParameterAs<AbilityEffectIceParameter>(block, size);
  if (p == nullptr) return;
  border_[0] = p->border_colour;
  border_[1] = p->border_colour2;
  colour_ratio_ = p->colour_ratio;
  rim_ = p->rim;
  ice_b_ = p->ice_b;
  ice_a_ = p->ice_a;
}

bool AbilityEffectIce::SetColour(int32_t i, const KtVector& value) {
  if (i == 2) {
    colour_ratio_ = value;
    return true;
  }
  if (i < 0 || i > 1) return false;
  border_[i] = value;
  return true;
}

void AbilityEffectIce::SetShaderConstants(KtEnv* env, uint32_t, int32_t mask_set) {
  if (!ColourPassMaskSet(mask_set)) return;
  Float4(env, "abilityIceParam", KtVector{ice_a_, ice_b_, 0.0f, 0.0f});
  Float4(env, "abilityIceParamRim", rim_);
  Float4(env, "abilityEffectBorderColor", border_[0]);
  Float4(env, "abilityEffectBorderColor2", border_[1]);
  if (no_reflection_ == 0) Float4(env, "vColorRatio", colour_ratio_);
  if (no_reflection_ == 0) {
    if (reflection_ != nullptr) {
      if (IsSetUp() && IsPlaying() && env != nullptr) {
        env->SetTexture(11, reflection_);
        WrapSlot(env, 11);
      }
    } else if (BindTexture(env, 11, kAbilityTextureReflect, 0) != 0) {
      WrapSlot(env, 11);
    }
  }
  BindTexture(env, 6, kAbilityTextureColour, 0);
  BindTexture(env, 10, kAbilityTextureNormal, 1);
  if (BindTexture(env, 13, kAbilityTextureTransparency, 1) != 0) BorderSlot(env, 13);
  if (BindTexture(env, 9, kAbilityTextureIncandescence, 1) != 0) BorderSlot(env, 9);
}

// ---------------------------------------------------------------------------

AbilityEffectMagma::AbilityEffectMagma() : AbilityEffectDecalMask(kAbilityEffectMagma) {}

void AbilityEffectMagma::SetParameter(const AbilityEffectParameter* block, uint32_t size) {
  AbilityEffectDecalMask::SetParameter(block, size);
  const auto* p = AbilityEffectParameterAs<AbilityEffectMagmaParameter>(block, size);
  if (p == nullptr) return;
  border_[0] = p->border_colour;
  border_[1] = p->border_colour2;
  rim_colour_ = p->rim_colour;
  rim_intensity_ = p->rim_intensity;
}

bool AbilityEffectMagma::SetColour(int32_t i, const KtVector& value) {
  if (i == 2) {
    rim_colour_ = value;
    return true;
  }
  if (i < 0 || i > 1) return false;
  border_[i] = value;
  return true;
}

void AbilityEffectMagma::SetShaderConstants(KtEnv* env, uint32_t, int32_t mask_set) {
  if (!ColourPassMaskSet(mask_set)) return;
  SetConstantFloat(env, "abilityMagmaParamRimIntensiy", rim_intensity_);
  Float4(env, "abilityMagmaParamRim", rim_colour_);
  Float4(env, "abilityEffectBorderColor", border_[0]);
  Float4(env, "abilityEffectBorderColor2", border_[1]);
  if (BindTexture(env, 6, kAbilityTextureColour, 0) != 0) WrapSlot(env, 6);
  if (BindTexture(env, 9, kAbilityTextureIncandescence, 1) != 0) BorderSlot(env, 9);
  if (BindTexture(env, 13, kAbilityTextureTransparency, 1) != 0) BorderSlot(env, 13);
}

// ---------------------------------------------------------------------------

void AbilityEffectStone::SetShaderConstants(KtEnv* env, uint32_t pass_flags, int32_t mask_set) {
  if (!ColourPassMaskSet(mask_set) || (pass_flags != 0 && pass_flags != 3)) return;
  if (BindTexture(env, 6, kAbilityTextureColour, 0) != 0) WrapSlot(env, 6);
  BindTexture(env, 10, kAbilityTextureNormal, 1);
  if (BindTexture(env, 9, kAbilityTextureIncandescence, 1) != 0) BorderSlot(env, 9);
}

bool AbilityEffectSlot::AttachAt(const KtMatrix& parent_world, const KtVector& world_position,
                                 const KtVector& direction, GX::AttachSysSource* position_source,
                                 uint32_t position_key, GX::AttachSysSource* rotation_source, uint32_t rotation_key) {
  KtMatrix inverse;
  if (!MatrixInverse(&inverse, &parent_world, true)) return false;
  const KtQuaternion r = QuaternionFromTo(KtVector{0.0f, 0.0f, 1.0f, 0.0f}, direction);
  KtVector local;
  const KtVector p{world_position.x, world_position.y, world_position.z, 1.0f};
  Vec4Transform(&local, &p, &inverse);
  KtQuaternion inverse_rotation, local_rotation;
  QuaternionFromMatrix(&inverse_rotation, &inverse);
  QuaternionMultiply(&local_rotation, &inverse_rotation, &r);
  direction_rotation_ = r;
  SetLocalPosition(local);
  attach_position_ = world_position;
  SetLocalRotation(local_rotation);
  SetPositionSource(position_source, position_key);
  SetRotationSource(rotation_source, rotation_key);
  return true;
}

std::unique_ptr<AbilityEffect> MakeAbilityEffect(int32_t type) {
  switch (type) {
    case kAbilityEffectIce:
      return std::unique_ptr<AbilityEffect>(new (std::nothrow) AbilityEffectIce(0));
    case kAbilityEffectIceNoReflection:
      return std::unique_ptr<AbilityEffect>(new (std::nothrow) AbilityEffectIce(1));
    case kAbilityEffectStone:
      return std::unique_ptr<AbilityEffect>(new (std::nothrow) AbilityEffectStone());
    case kAbilityEffectSand:
      return std::unique_ptr<AbilityEffect>(new (std::nothrow) AbilityEffectSand());
    case kAbilityEffectFire:
      return std::unique_ptr<AbilityEffect>(new (std::nothrow) AbilityEffectFire());
    case kAbilityEffectMagma:
      return std::unique_ptr<AbilityEffect>(new (std::nothrow) AbilityEffectMagma());
    default:
      return nullptr;
  }
}

}  // namespace Op
