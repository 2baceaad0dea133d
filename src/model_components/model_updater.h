#pragma once
// Filling a game model from its resource files and stepping the world's
// models once a frame.
//
// Op::ModelResourceSetupPack: the files (and animation options) that make one
// model; Op::ModelResourceSetuper applies a pack in a fixed order and tells
// which steps ran. Op::ModelUpdater: the models to update this frame; the
// world adds each live model once, and the window thread runs the phases,
// each one step at a time over every listed model (step by step, not model
// by model), each step at most once a frame per model (its done bit).
#include <cstdint>

class Kt2Model;
class Kt2ResourceFile;

namespace Op {

class ModelResourceSetupPack;

// What the set-up and the updater drive of a game model: the engine model
// and the game's own steps, which do nothing until the game model's
// components provide them.
class ModelUpdateTarget {
 public:
  virtual ~ModelUpdateTarget() = default;
  virtual Kt2Model* GetEngineModel() { return nullptr; }

  // Set-up steps (true when the step did something).
  virtual bool AddShaderFile(const Kt2ResourceFile*) { return false; }
  virtual bool AddLightMapFile(const Kt2ResourceFile*) { return false; }
  virtual bool AttachToonTexture1(const Kt2ResourceFile*) { return false; }
  virtual bool AttachToonTexture2(const Kt2ResourceFile*) { return false; }
  // Option bit 1 of the pack, handed over before the full set-up.
  virtual void SetSetupFlag(bool) {}
  // The pack the model is set up from, kept for copies of the model.
  virtual void KeepPack(const ModelResourceSetupPack&) {}

  // Frame steps.
  virtual void AfterSpecialDirection() {}
  virtual bool IsFootIkEnabled() const { return false; }
  virtual void ComputeAndSolveFootIk() {}
  virtual void ApplyFootIk() {}
  virtual void ApplyAllMaterialLightAnimations() {}
  virtual void UpdateAbilityEffect() {}
  // The active ability effect stopped (a model's reset).
  virtual void StopAbilityEffect(int32_t time, int32_t argument) {
    (void)time;
    (void)argument;
  }
  virtual void FinishSkinning() {}
  virtual void DrawAbilityEffect() {}

  // The done bits of this frame's steps and the updater's link.
  uint32_t update_frame_flags = 0;
  ModelUpdateTarget* updater_next = nullptr;
  bool updater_linked = false;
};

class ModelResourceSetupPack {
 public:
  static constexpr int32_t kEntryCount = 6;
  enum : int32_t {
    kSecondaryModel = 0,
    kModel = 1,
    kShader = 2,
    kLightMap = 3,
    kToon1 = 4,
    kToon2 = 5,
  };
  enum : int32_t { kNotGiven = -1, kGiven = 1, kGivenSecondary = 2 };
  enum : uint32_t { kCreateAnimation = 0x1, kSetupFlag = 0x2 };

  ModelResourceSetupPack() { Reset(); }
  virtual ~ModelResourceSetupPack() = default;
  ModelResourceSetupPack(const ModelResourceSetupPack& other) { CopyFrom(other); }
  ModelResourceSetupPack& operator=(const ModelResourceSetupPack& other) {
    CopyFrom(other);
    return *this;
  }

  virtual void CopyFrom(const ModelResourceSetupPack& other);
  virtual void Reset();
  virtual void SetOptions(int32_t create_animation, int32_t argument1, int32_t argument2, int32_t argument3);
  // Indices outside 0-5 are ignored.
  void SetEntry(int32_t index, const Kt2ResourceFile* file);

  uint32_t GetOptions() const { return options_; }
  void SetOptionBits(uint32_t bits) { options_ = bits; }
  int32_t GetArgument(int32_t i) const { return i >= 1 && i <= 3 ? arguments_[i - 1] : 0; }
  // The file of a given entry (state 1; state 2 too when `secondary`), else null.
  const Kt2ResourceFile* GetEntry(int32_t index, bool secondary = false) const;
  int32_t GetEntryState(int32_t index) const { return index >= 0 && index < kEntryCount ? entries_[index].state : kNotGiven; }

 private:
  struct Entry {
    int32_t state;
    const Kt2ResourceFile* file;
  };
  Entry entries_[kEntryCount];
  uint32_t options_ = 0;
  int32_t arguments_[3] = {1, 256, 256};
};

class ModelResourceSetuper {
 public:
  enum : uint32_t {
    kStepSecondary = 1,
    kStepModel = 2,
    kStepShader = 4,
    kStepLightMap = 8,
    kStepToon1 = 16,
    kStepToon2 = 32,
    kStepRebuild = 64,
    kStepAnimation = 128,
  };
  virtual ~ModelResourceSetuper() = default;
  // The bits of the steps that did something.
  virtual uint32_t SetUp(ModelUpdateTarget* target, const ModelResourceSetupPack& pack);
};

class ModelUpdater {
 public:
  enum : uint32_t {
    kStarted = 0x1,
    kAnimationApplied = 0x2,
    kWorldMatrices = 0x4,
    kSpecialDirection = 0x8,
    kFootIkSkeleton = 0x10,
    kFootIkSkeletonFinished = 0x20,
    kSkeleton = 0x40,
    kMaterialLights = 0x80,
    kCloth = 0x200,
    kSkinning = 0x800,
    kAbilityUpdate = 0x1000,
    kAbilityDraw = 0x2000,
    kFootIkSolved = 0x10000,
    kFootIkApplied = 0x20000,
  };

  virtual ~ModelUpdater() = default;
  // Clears the model's done bits and appends it. A model already listed this
  // frame is not linked again (that would make the list loop): false.
  virtual bool Add(ModelUpdateTarget* model);
  virtual void StartAnimations();
  virtual void UpdateSkeletons();
  // `rate`: the engine's frame rate; `steps`: the game frames the cloth goes
  // on by this frame.
  virtual void UpdateCloth(float rate, uint32_t steps = 1);
  virtual void FinishFrame();
  // The ability effects' draw step, the cloth managers' results laid onto
  // their joints, then the list emptied.
  virtual void EndFrame();
  virtual void Clear();

  uint32_t GetCount() const { return count_; }
  ModelUpdateTarget* GetHead() const { return head_; }

 private:
  template <typename F>
  void _Step(uint32_t bit, F&& step);

  ModelUpdateTarget* head_ = nullptr;
  ModelUpdateTarget* tail_ = nullptr;
  uint32_t count_ = 0;
};

}  // namespace Op
