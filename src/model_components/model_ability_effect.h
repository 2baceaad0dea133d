#pragma once
// Op::ModelAbilityEffect: the game model's component that owns up to four
// ability effects (one per slot, each of a type and a pass mode, from the
// model's first material), switches the model to the effect slot's draw slot
// while an effect plays, and starts and stops effects on request: a request
// runs at the next Update, the last request of a frame wins.
//
//   component.SetEffectAt(0, std::move(ice));   // slot 0 holds type 0
//   component.Select(Op::kAbilityEffectIce);
//   component.RequestStart(0, AbilityEffect::kPhaseIn, 2.0f);
//   ... Update() and Draw() once a frame (the model updater) ...
#include <cstdint>
#include <memory>

#include "kernel/engine_math.h"
#include "model_components/ability_effect.h"

class KtEnv;

namespace Op {

class Model;
class ModelMaterial;

// Where the material variants' shaders come from, by effect type and
// variant number (0 the colour pass, 2-4 the "(sd)", "(ew)", "(oc)" passes);
// none: a variant keeps the shaders of the material it copies.
class AbilityEffectVariantShaders {
 public:
  virtual ~AbilityEffectVariantShaders() = default;
  virtual bool GetShaders(int32_t /*type*/, int32_t /*variant*/, const Kt2ResourceItem** /*vs*/,
                          const Kt2ResourceItem** /*ps*/) const {
    return false;
  }
  static const AbilityEffectVariantShaders& None();
};

class ModelAbilityEffect {
 public:
  static constexpr int32_t kSlotCount = 4;
  enum : int32_t { kCommandNone = 0, kCommandStart = 1, kCommandStop = 2 };
  // What each pass draws with while an effect plays (the slot's mode):
  // 1 all three passes the effect's slot, 2 only the colour pass.
  enum : int32_t { kPassDepth = 0, kPassEdge = 1, kPassColour = 2 };
  struct Slot {
    int32_t type = kAbilityEffectNone;
    int32_t mode = -1;
  };

  // `model` may be null (a component that switches nothing).
  ModelAbilityEffect(Model* model, int32_t first_draw_slot, int32_t draw_slots_per_effect);
  virtual ~ModelAbilityEffect();
  ModelAbilityEffect(const ModelAbilityEffect&) = delete;
  ModelAbilityEffect& operator=(const ModelAbilityEffect&) = delete;

  // The four {type, mode} pairs; entries past `count` stay empty.
  void SetSlots(const Slot* slots, int32_t count);
  // The slots of the model's first material's ability-effect table.
  void SetSlotsFromModel();
  // An effect per slot type (masked slots skipped, other types none); true when any was made.
  static bool CreateEffects(const Slot slots[kSlotCount], std::unique_ptr<AbilityEffect> out[kSlotCount],
                            const bool* mask = nullptr);
  // The first slot holding `type` takes the effect; false when none does.
  bool SetEffect(int32_t type, std::unique_ptr<AbilityEffect> effect);
  bool SetEffectAt(int32_t i, std::unique_ptr<AbilityEffect> effect);

  int32_t FindSlot(int32_t type) const;
  int32_t GetTypeOfEffect(const AbilityEffect* effect) const;
  AbilityEffect* GetEffect(int32_t i) const { return i >= 0 && i < kSlotCount ? effects_[i].get() : nullptr; }
  int32_t GetSlotType(int32_t i) const { return i >= 0 && i < kSlotCount ? slots_[i].type : kAbilityEffectNone; }
  int32_t GetSlotMode(int32_t i) const { return i >= 0 && i < kSlotCount ? slots_[i].mode : -1; }
  AbilityEffect* GetActive() const { return active_; }
  AbilityEffect* GetPending() const { return pending_; }
  AbilityEffect* GetCurrent() const { return pending_ != nullptr ? pending_ : active_; }
  int32_t GetDrawSlot(int32_t i) const { return first_draw_slot_ + i * draw_slots_per_effect_; }
  // The draw slot chosen by the last start (0 when none plays), and each pass's.
  int32_t GetSelectedDrawSlot() const { return selected_draw_slot_; }
  int32_t GetPassSlot(int32_t pass) const { return pass >= 0 && pass < 3 ? pass_slots_[pass] : 0; }
  int32_t GetCommand() const { return command_; }

  // Float4 parameter i of every coloured effect (not stone).
  void SetEffectColour(int32_t i, const KtVector& value);
  // The first slot of `type`'s effect becomes the pending one; null (nothing
  // changed) for -1 or a type no slot holds.
  virtual AbilityEffect* Select(int32_t type);

  virtual void RequestStart(int32_t set_index, int32_t phase, float rate);
  virtual void RequestStop();
  virtual void StartEffect(int32_t set_index, int32_t phase, float rate);
  virtual void StartWithParameter(int32_t set_index, int32_t phase, const AbilityEffectParameter* block,
                                  uint32_t size, float rate);
  // The box centre +- half extents x scale, with the type's defaults.
  virtual void Start(int32_t set_index, int32_t phase, const KtVector& centre, const KtVector& half_extents,
                     const KtVector& scale, float rate);
  // The box follows node `node` of the model.
  virtual void StartAtNode(int32_t set_index, int32_t phase, int32_t node, const KtVector& half_extents,
                           const KtVector& scale, float rate);
  virtual void Stop();
  virtual void SetPaused(bool paused);

  // The material variants of every slot's type (each type at its first
  // slot) for every material of a model with room for them (a draw slot
  // past the last variant); the number made.
  int32_t SetUpMaterials();
  // The variants of `material` for the effect slot whose draw slots start at
  // `first_slot`: 0 always, with `variant_mode` 2 also 4, with another
  // non-zero mode also 2, 3 and 4; named "<material><type suffix><pass
  // suffix>". None when the table already has them. The number made.
  int32_t CreateMaterialVariants(int32_t first_slot, int32_t type, ModelMaterial* material, int32_t variant_mode);
  void SetVariantShaders(const AbilityEffectVariantShaders& shaders) { variant_shaders_ = &shaders; }

  // Once a frame, in the updater's order.
  virtual void Update();
  virtual void Draw();

  // The draw hooks: the active effect's constants for a material and a mesh.
  void SetShaderConstants(KtEnv* env, uint32_t pass_flags, int32_t mask_set) const;
  void SetDecalConstants(KtEnv* env, int32_t mask_set, const KtMatrix& world) const;

 private:
  void _SelectDrawSlot(int32_t slot, int32_t depth, int32_t edge, int32_t colour);

  Slot slots_[kSlotCount];
  Model* model_;
  AbilityEffect* active_ = nullptr;
  AbilityEffect* pending_ = nullptr;
  std::unique_ptr<AbilityEffect> effects_[kSlotCount];
  int32_t first_draw_slot_;
  int32_t draw_slots_per_effect_;
  int32_t command_ = kCommandNone;
  int32_t command_set_index_ = 0;
  int32_t command_phase_ = 0;
  float command_rate_ = 2.0f;
  int32_t selected_draw_slot_ = 0;
  int32_t pass_slots_[3] = {0, 0, 0};
  bool slot_refusal_logged_ = false;
  const AbilityEffectVariantShaders* variant_shaders_ = &AbilityEffectVariantShaders::None();
};

}  // namespace Op
