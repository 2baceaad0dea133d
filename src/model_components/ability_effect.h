#pragma once
// Op::AbilityEffect: the base of the visual states laid over a game model
// (ice, stone, sand, fire, magma, a hole burned in). An effect owns a small
// engine model loaded from the effect's resource file: its materials hold the
// effect's textures and its animation animates them. Each of ten texture sets
// has up to three phase materials, "m_in<i>", "m_loop<i>" and "m_out<i>",
// played in, then looped, then out; a missing one is skipped. The game model
// the effect is laid over binds the current textures while it draws.
//
//   effect.SetUp(&file);
//   effect.Start(0, AbilityEffect::kPhaseIn, 2.0f);  // in, then loop
//   ... effect.Update() once a frame (0: it has ended), effect.Draw() ...
//   effect.Start(0, AbilityEffect::kPhaseOut, 2.0f);  // out, then it ends
#include <cstdint>
#include <memory>

#include "kernel/engine_math.h"
#include "model_components/ability_effect_parameter.h"

class KtEnv;
class Kt2Model;
class Kt2ModelAnimation;
class Kt2ModelMaterial;
class Kt2ModelTextureInfo;
class Kt2ResourceFile;
class Kt2ResourceItem;

namespace Op {

class Model;

enum AbilityEffectTextureType : int32_t {
  kAbilityTextureColour = 0,
  kAbilityTextureTransparency = 1,
  kAbilityTextureAmbientColour = 2,
  kAbilityTextureNormal = 3,
  kAbilityTextureReflect = 4,
  kAbilityTextureIncandescence = 5,
};
constexpr int32_t kAbilityTextureTypeCount = 6;

// One phase material of a texture set: its texture attributes by texture
// type ("COLORMAP0", "TRANSPARENCYMAP0", ...) and the time its animation ends.
struct AbilityEffectPhaseRecord {
  Kt2ModelMaterial* material = nullptr;
  Kt2ModelTextureInfo* textures[kAbilityTextureTypeCount] = {};
  float end_time = 0.0f;
};

struct AbilityEffectTextureSet {
  enum : int32_t { kIn = 0, kLoop = 1, kOut = 2 };
  int32_t index = 0;
  AbilityEffectPhaseRecord phases[3];
};

// The stand-ins an effect binds for a texture its set lacks (the render
// manager's "dummy_black.srd", "dummy_normal.srd", "dummy_distortion.srd").
// None by default: the slot is cleared.
class AbilityEffectDefaultTextures {
 public:
  virtual ~AbilityEffectDefaultTextures() = default;
  virtual const Kt2ResourceItem* GetDefaultTexture(int32_t /*texture_type*/) const { return nullptr; }
  static const AbilityEffectDefaultTextures& None();
};

class AbilityEffect {
 public:
  static constexpr int32_t kSetCount = 10;
  enum : int32_t { kPhaseIdle = 0, kPhaseIn = 1, kPhaseLoop = 2, kPhaseOut = 3 };
  enum : uint32_t { kFlagPlaying = 0x1, kFlagPaused = 0x2, kFlagAttached = 0x4 };

  explicit AbilityEffect(int32_t type);
  virtual ~AbilityEffect();
  AbilityEffect(const AbilityEffect&) = delete;
  AbilityEffect& operator=(const AbilityEffect&) = delete;

  // The effect model from `file` and its ten texture sets; false (not set
  // up) without a file or when the model cannot be made.
  virtual bool SetUp(const Kt2ResourceFile* file);
  virtual void Release();
  virtual bool UsesResource(const Kt2ResourceFile* file) const { return file != nullptr && file == file_; }

  // Plays `phase` (1 in, 2 loop, 3 out) of set 0-9 at `rate`; a set index
  // outside 0-9 is refused (nothing changes). The playing flag is set only
  // when the set has something to play.
  virtual void Start(int32_t set_index, int32_t phase, float rate);
  // Once a frame: the phase clock and the effect model's animation. 0 once
  // the effect has ended (or is not set up).
  virtual int32_t Update();
  // The animated textures onto the effect model's materials.
  virtual void Draw();
  virtual void SetParameter(const AbilityEffectParameter* block, uint32_t size);
  // Per mesh and per material, from the game model's draw hooks.
  virtual void SetDecalConstants(KtEnv* /*env*/, int32_t /*mask_set*/, const KtMatrix& /*world*/) {}
  virtual void SetShaderConstants(KtEnv* /*env*/, uint32_t /*pass_flags*/, int32_t /*mask_set*/) {}
  // Binds the texture of `type` (its override, else the current one, else
  // with `use_default` the stand-in) to `slot`; none clears the slot. 0 when
  // not set up or not playing (nothing bound).
  virtual int32_t BindTexture(KtEnv* env, int32_t slot, int32_t type, int32_t use_default);
  // The current texture of a type; null when not playing or the phase has none.
  virtual const Kt2ResourceItem* GetTexture(int32_t type) const;

  // The projection follows node `node` of `model` while attached.
  void Attach(Model* model, int32_t node);
  virtual void Detach();
  void ResetPlayback();

  int32_t GetType() const { return type_; }
  int32_t GetPhase() const { return phase_; }
  int32_t GetSetIndex() const { return set_index_; }
  int32_t GetSubPhase() const { return sub_phase_; }
  float GetRate() const { return rate_; }
  float GetScale() const { return scale_; }
  void SetScale(float scale) { scale_ = scale; }
  float GetSpeed() const { return scale_ * rate_; }
  bool IsSetUp() const { return set_up_ != 0; }
  bool IsPlaying() const { return (flags_ & kFlagPlaying) != 0; }
  bool IsPaused() const { return (flags_ & kFlagPaused) != 0; }
  bool IsAttached() const { return (flags_ & kFlagAttached) != 0; }
  void SetPaused(bool paused);
  int32_t GetFinishLoop() const { return finish_loop_; }
  void SetFinishLoop(int32_t value) { finish_loop_ = value; }
  const KtVector& GetHalfExtents() const { return half_extents_; }
  Model* GetTargetModel() const { return target_model_; }
  int32_t GetTargetNode() const { return target_node_; }
  Kt2Model* GetEffectModel() const { return model_.get(); }
  const Kt2ResourceFile* GetResourceFile() const { return file_; }
  // Set i (0-9), null before set-up; the sets stay the effect's.
  AbilityEffectTextureSet* GetTextureSet(int32_t i) const {
    return i >= 0 && i < kSetCount ? sets_[i].get() : nullptr;
  }
  AbilityEffectTextureSet* GetCurrentTextureSet() const { return GetTextureSet(set_index_); }
  const Kt2ResourceItem* GetTextureOverride(int32_t type) const {
    return type >= 0 && type < kAbilityTextureTypeCount ? overrides_[type] : nullptr;
  }
  void SetTextureOverride(int32_t type, const Kt2ResourceItem* texture) {
    if (type >= 0 && type < kAbilityTextureTypeCount) overrides_[type] = texture;
  }
  void SetDefaultTextures(const AbilityEffectDefaultTextures& defaults) { defaults_ = &defaults; }
  // The phase clock: track 0 of the effect model's animation.
  float GetTime() const;
  float GetTimeSpeed() const;
  int32_t GetPlayMode() const;

  // The names of the phase materials: "m_in", "m_loop", "m_out" with the set index.
  static bool PhaseMaterialName(int32_t sub_phase, int32_t set_index, char* buffer, uint32_t size);
  // The sampler a phase material holds a texture type by: "COLORMAP0", ...; null outside 0-5.
  static const char* SamplerName(int32_t texture_type);

 protected:
  virtual int32_t EnterPhase();
  virtual int32_t Advance();

 private:
  void _Play(int32_t sub_phase);
  void _Hold(int32_t sub_phase, float time);
  void _SetClock(float time, float speed, int32_t mode);
  void _BuildSet(AbilityEffectTextureSet* set) const;

  int32_t type_;
  uint32_t flags_ = 0;
  Model* target_model_ = nullptr;
  int32_t target_node_ = 0;
  KtVector half_extents_{0.0f, 0.0f, 0.0f, 1.0f};
  const Kt2ResourceFile* file_ = nullptr;
  std::unique_ptr<Kt2Model> model_;
  std::unique_ptr<AbilityEffectTextureSet> sets_[kSetCount];
  int32_t phase_ = kPhaseIdle;
  int32_t set_index_ = 0;
  int32_t sub_phase_ = 0;
  float rate_ = 2.0f;
  float scale_ = 1.0f;
  int32_t updated_ = 0;
  int32_t set_up_ = 0;
  int32_t finish_loop_ = 0;
  const Kt2ResourceItem* overrides_[kAbilityTextureTypeCount] = {};
  const AbilityEffectDefaultTextures* defaults_ = &AbilityEffectDefaultTextures::None();
};

}  // namespace Op
