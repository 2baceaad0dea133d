#pragma once
// Op::AbilityEffectMultiDecalMask: several small decals adding up to one mask
// for a model's ability effect. Each decal is an item with an effect of its
// own that plays in, loop and out; every frame the items' transparency
// textures are drawn as quads into one render target, each placed through
// its own projection re-expressed in the projection of the owner's active
// effect, and that target stands in for the active effect's transparency
// texture. Items that end or are removed are deleted through the deferred
// release, after the frames that may still draw them.
#include <cstdint>
#include <list>
#include <memory>

#include "kernel/engine_math.h"
#include "model_components/ability_effect_decal_mask.h"
#include "resource/render_target_textures.h"

class KtEnv;
class Kt2RenderBuffer;
class Kt2Texture;
struct KtRenderTarget;

namespace Op {

class ModelAbilityEffect;

// An item's effect: a decal mask of type -2 whose projection turns by the
// item's rotation; its decal matrix takes the unit square of its own
// projection back into world space.
class AbilityEffectMultiDecalMaskEffect : public AbilityEffectDecalMask {
 public:
  explicit AbilityEffectMultiDecalMaskEffect(int32_t finish_loop);
  void UpdateProjection() override;

  const KtQuaternion& GetRotation() const { return rotation_; }
  void SetRotation(const KtQuaternion& rotation) { rotation_ = rotation; }
  const KtMatrix& GetInverseDecal() const { return inverse_decal_; }
  // The decal matrix, which ApplyToModel multiplies on into the owner's projection.
  KtMatrix& DecalMatrix() { return decal_matrix_; }

 private:
  KtMatrix inverse_decal_;
  KtMatrix decal_matrix_;
  KtQuaternion rotation_{0.0f, 0.0f, 0.0f, 1.0f};
};

// What AddItem reads.
struct AbilityEffectMultiDecalMaskItemDesc {
  const Kt2ResourceFile* file = nullptr;
  AbilityEffectDecalMaskParameter parameter;
  KtQuaternion rotation{0.0f, 0.0f, 0.0f, 1.0f};
  int32_t set_index = 0;
  int32_t value = 0;  // kept with the item
  int32_t finish_loop = 0;
};

class AbilityEffectMultiDecalMaskItem {
 public:
  explicit AbilityEffectMultiDecalMaskItem(int32_t finish_loop) : effect(finish_loop) {}
  virtual ~AbilityEffectMultiDecalMaskItem() = default;
  // The item's quad into the current pass node (its mask target bound).
  void DrawMask(KtEnv* env);

  AbilityEffectMultiDecalMaskEffect effect;
  int32_t id = 0;
  int32_t enabled = 0;
  int32_t value = 0;
  int32_t set_index = 0;
};

class AbilityEffectMultiDecalMask {
 public:
  // `owner`: the component whose active effect gets the mask (null: none).
  explicit AbilityEffectMultiDecalMask(ModelAbilityEffect* owner);
  virtual ~AbilityEffectMultiDecalMask();
  AbilityEffectMultiDecalMask(const AbilityEffectMultiDecalMask&) = delete;
  AbilityEffectMultiDecalMask& operator=(const AbilityEffectMultiDecalMask&) = delete;

  // A colour target "ability multi decalmask inner" of that size (the
  // previous one released); null when it cannot be made.
  KtRenderTarget* CreateTarget(uint32_t width, uint32_t height);
  KtRenderTarget* GetTarget() const { return target_; }
  // The texture the owner's effect binds for the target (null without one:
  // tests without a GPU hand one in).
  void SetTargetTexture(const Kt2ResourceItem* texture) { target_texture_ = texture; }
  const Kt2ResourceItem* GetTargetTexture() const { return target_texture_; }

  // A new item, started in its in phase; its id (1, 2, ...; never 0). 0 when
  // it could not be made.
  int32_t AddItem(const AbilityEffectMultiDecalMaskItemDesc& desc);
  bool HasItem(int32_t id) const;
  // Unlinked and released later; an unknown id or 0 does nothing.
  void RemoveItem(int32_t id);
  // Its out phase (unless idle or already going out).
  void FinishItem(int32_t id);
  void FinishAll();
  void SetEnabled(int32_t enabled);
  int32_t IsEnabled() const { return enabled_; }
  bool SetItemScale(int32_t id, const KtVector& scale);
  AbilityEffectMultiDecalMaskItem* FindItem(int32_t id) const;
  int32_t GetActiveCount() const { return int32_t(active_.size()); }
  int32_t GetPendingCount() const { return int32_t(pending_.size()); }

  // Once a frame: pending items join, enabled items step, ended ones go.
  virtual void Update();
  // The mask onto the owner's active effect and the items' matrices into its projection.
  virtual void ApplyToModel();
  // The clear and the items' quads into the target, in a view's draw pass.
  virtual void Draw(KtEnv* env);

 private:
  using ItemList = std::list<std::unique_ptr<AbilityEffectMultiDecalMaskItem>>;
  static void _Retire(std::unique_ptr<AbilityEffectMultiDecalMaskItem> item);
  void _ReleaseTarget();

  ItemList active_;
  ItemList pending_;
  ModelAbilityEffect* owner_;
  int32_t last_id_ = 0;
  KtRenderTarget* target_ = nullptr;
  Kt2RenderBuffer* buffer_ = nullptr;
  const Kt2ResourceItem* target_texture_ = nullptr;
  KtRenderTargetTextures<1> textures_;
  int32_t enabled_ = 0;
};

}  // namespace Op
