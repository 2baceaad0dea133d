#pragma once
// The concrete ability effects: each projects its animated textures onto the
// game model through a box-shaped orthographic projection (the decal), so
// the effect covers only the part of the model inside the box.
// Op::AbilityEffectDecalMask keeps the box and the projection; hole open
// (with fire and sand), ice, magma and stone add their colours and say which
// textures go to which slot and which constants the model's shaders get.
#include <cstdint>

#include "kernel/engine_math.h"
#include "model_components/ability_effect.h"
#include "resource/gx_attach_slot.h"

namespace Op {

// view = look-at from corner 1 at corner 2 (up y) x `extra_rotation`;
// projection rows (2 / w, 0, 0, 0) (0, 2 / h, 0, 0) (0, 0, 0.001, 0)
// (0, 0, -1e-6, 1) with w, h = width, height x size (at least 0.001).
void BuildDecalViewProjection(KtMatrix* out, const KtVector& corner1, const KtVector& corner2, float width,
                              float height, float size, const KtMatrix* extra_rotation, KtMatrix* view_out);
// The view-projection (identity rotation) into `view_projection_out` when
// given, and the decal matrix = view-projection x the texture bias (half a
// texel of a 512 mask added).
void BuildDecalMatrix(KtMatrix* out, const KtVector& corner1, const KtVector& corner2, float width, float height,
                      float size, KtMatrix* view_out, KtMatrix* view_projection_out);
// A plain orthographic projection of width a, height b, near c, far d.
void BuildOrthographic(KtMatrix* out, float a, float b, float c, float d);

class AbilityEffectDecalMask : public AbilityEffect {
 public:
  explicit AbilityEffectDecalMask(int32_t type);

  void Draw() override;
  void SetParameter(const AbilityEffectParameter* block, uint32_t size) override;
  // "_kt_world_decal_matrix" = world x decal matrix and "fTiling", mask sets 0 and 1.
  void SetDecalConstants(KtEnv* env, int32_t mask_set, const KtMatrix& world) override;
  // The box (following the attached node) into the decal matrices; after every draw.
  virtual void UpdateProjection();

  const KtMatrix& GetDecalMatrix() const { return decal_; }
  const KtMatrix& GetDecalView() const { return view_; }
  const KtMatrix& GetDecalViewProjection() const { return view_projection_; }
  const KtVector& GetScale() const { return scale_; }
  void SetScale(const KtVector& scale) { scale_ = scale; }
  const KtVector& GetCorner1() const { return corner1_; }
  const KtVector& GetCorner2() const { return corner2_; }
  void SetCorners(const KtVector& corner1, const KtVector& corner2) {
    corner1_ = corner1;
    corner2_ = corner2;
  }
  float GetTiling() const { return tiling_; }
  float GetSize() const { return size_; }

 protected:
  // The box the projection is built over: the attached node's position
  // +- half extents x scale, else the stored corners.
  void CurrentBox(KtVector* corner1, KtVector* corner2) const;
  void SetDecalMatrices(const KtMatrix& decal, const KtMatrix& view, const KtMatrix& view_projection) {
    decal_ = decal;
    view_ = view;
    view_projection_ = view_projection;
  }

 private:
  KtMatrix decal_;
  KtMatrix view_;
  KtMatrix view_projection_;
  KtVector scale_{1.0f, 1.0f, 1.0f, 1.0f};
  KtVector corner1_{0.0f, 0.0f, 1.0f, 1.0f};
  KtVector corner2_{0.0f, 0.0f, 0.0f, 1.0f};
  float tiling_ = 1.0f;
  float size_ = 1.0f;
};

// The float4 parameters every coloured effect has (0 border colour, 1 the
// second border colour, 2 the class's third one).
class AbilityEffectColours {
 public:
  virtual ~AbilityEffectColours() = default;
  virtual bool SetColour(int32_t /*i*/, const KtVector& /*value*/) { return false; }
};

class AbilityEffectHoleOpen : public AbilityEffectDecalMask, public AbilityEffectColours {
 public:
  explicit AbilityEffectHoleOpen(int32_t type);

  void SetParameter(const AbilityEffectParameter* block, uint32_t size) override;
  void SetShaderConstants(KtEnv* env, uint32_t pass_flags, int32_t mask_set) override;
  bool SetColour(int32_t i, const KtVector& value) override;

  void SetScroll(float u, float v) {
    scroll_[0] = u;
    scroll_[1] = v;
  }
  void SetScrollSpeed(float u, float v) {
    scroll_speed_[0] = u;
    scroll_speed_[1] = v;
  }
  void SetDistortion(float third, float fourth) {
    distortion_[0] = third;
    distortion_[1] = fourth;
  }
  // The scroll moved by (u, v), each kept within (-1, 1); the new u.
  float AddScroll(float u, float v);
  float GetScrollU() const { return scroll_[0]; }
  float GetScrollV() const { return scroll_[1]; }
  const KtVector& GetBorderColour(int32_t i) const { return border_[i != 0 ? 1 : 0]; }

 private:
  KtVector border_[2] = {{1.0f, 0.0f, 0.0f, 1.0f}, {1.0f, 0.0f, 0.0f, 1.0f}};
  float scroll_[2] = {0.0f, 0.0f};
  float scroll_speed_[2] = {0.0f, 0.0f};
  float distortion_[2] = {1.0f, 1.0f};
};

class AbilityEffectFire : public AbilityEffectHoleOpen {
 public:
  AbilityEffectFire() : AbilityEffectHoleOpen(kAbilityEffectFire) {}
};

class AbilityEffectSand : public AbilityEffectHoleOpen {
 public:
  AbilityEffectSand() : AbilityEffectHoleOpen(kAbilityEffectSand) {}
};

class AbilityEffectIce : public AbilityEffectDecalMask, public AbilityEffectColours {
 public:
  explicit AbilityEffectIce(int32_t no_reflection);

  void SetParameter(const AbilityEffectParameter* block, uint32_t size) override;
  void SetShaderConstants(KtEnv* env, uint32_t pass_flags, int32_t mask_set) override;
  bool SetColour(int32_t i, const KtVector& value) override;
  // Bound in slot 11 in place of the set's reflect texture.
  void SetReflectionTexture(const Kt2ResourceItem* texture) { reflection_ = texture; }
  bool HasNoReflection() const { return no_reflection_ != 0; }

 private:
  KtVector border_[2] = {{1.0f, 0.0f, 0.0f, 1.0f}, {1.0f, 0.0f, 0.0f, 1.0f}};
  KtVector colour_ratio_{0.0f, 0.0f, 0.0f, 1.0f};
  KtVector rim_{1.0f, 1.0f, 1.0f, 1.0f};
  float ice_b_ = 1.0f;
  const Kt2ResourceItem* reflection_ = nullptr;
  int32_t no_reflection_;
  float ice_a_ = 0.5f;
};

class AbilityEffectMagma : public AbilityEffectDecalMask, public AbilityEffectColours {
 public:
  AbilityEffectMagma();

  void SetParameter(const AbilityEffectParameter* block, uint32_t size) override;
  void SetShaderConstants(KtEnv* env, uint32_t pass_flags, int32_t mask_set) override;
  bool SetColour(int32_t i, const KtVector& value) override;

 private:
  KtVector border_[2] = {{1.0f, 0.0f, 0.0f, 1.0f}, {1.0f, 0.0f, 0.0f, 1.0f}};
  KtVector rim_colour_{1.0f, 1.0f, 1.0f, 11.0f};
  float rim_intensity_ = 5.0f;
};

class AbilityEffectStone : public AbilityEffectDecalMask {
 public:
  AbilityEffectStone() : AbilityEffectDecalMask(kAbilityEffectStone) {}
  // Only in the colour passes (pass flags 0 and 3).
  void SetShaderConstants(KtEnv* env, uint32_t pass_flags, int32_t mask_set) override;
};

// Where an effect sits on a model: a slot that follows its parent's
// attachment sources, turned so that +z points along the direction given.
class AbilityEffectSlot : public GX::AttachSysSlot {
 public:
  int32_t Query() override { return 0; }
  // r = the shortest turn from +z to `direction`; the local position =
  // `world_position` x the inverse of `parent_world`, the local rotation =
  // the inverse's rotation (x) r; the parent's two sources become the slot's.
  // False (nothing changed) for a parent matrix without an inverse.
  bool AttachAt(const KtMatrix& parent_world, const KtVector& world_position, const KtVector& direction,
                GX::AttachSysSource* position_source, uint32_t position_key, GX::AttachSysSource* rotation_source,
                uint32_t rotation_key);
  const KtQuaternion& GetDirectionRotation() const { return direction_rotation_; }
  void SetDirectionRotation(const KtQuaternion& r) { direction_rotation_ = r; }
  const KtVector& GetAttachPosition() const { return attach_position_; }
  void SetAttachPosition(const KtVector& p) { attach_position_ = p; }
  // (-x, -y, -z, w).
  static KtQuaternion Conjugate(const KtQuaternion& q) { return KtQuaternion{-q.x, -q.y, -q.z, q.w}; }

 private:
  KtQuaternion direction_rotation_{0.0f, 0.0f, 0.0f, 1.0f};
  KtVector attach_position_{0.0f, 0.0f, 0.0f, 1.0f};
};

// The effect of a type: 0 ice, 1 ice without reflection, 2 stone, 3 sand,
// 4 fire, 5 magma; null for any other type.
std::unique_ptr<AbilityEffect> MakeAbilityEffect(int32_t type);

}  // namespace Op
