#pragma once
// Kt2ModelClothManager: binds a scene's cloth items to the joints of its
// skeleton manager (pinned particles follow their joints, capsules span two
// joints), runs one cloth job for all of them each frame and writes the
// joints the cloth drives back into the skeleton manager.
//
//   manager.Build();                       // after the skeleton manager's Build
//   per frame: Update(60, world) after the skeleton job, Apply() before skinning
#include <cstdint>
#include <vector>

#include "kernel/engine_math.h"

class Kt2ModelCloth;
class Kt2ModelSkeletonManager;
class KtJobCloth;

class Kt2ModelClothManager {
 public:
  explicit Kt2ModelClothManager(Kt2ModelSkeletonManager* skeletons) : skeletons_(skeletons) {}
  // Waits for its job and leaves the pending list.
  virtual ~Kt2ModelClothManager();
  Kt2ModelClothManager(const Kt2ModelClothManager&) = delete;
  Kt2ModelClothManager& operator=(const Kt2ModelClothManager&) = delete;

  void ClearCloths();
  void AddCloth(Kt2ModelCloth* cloth);
  bool Build();
  // rate: frames per second (0 or less is taken as 60); steps: the frames
  // of that rate the cloth goes on by (a window frame that shows several game
  // frames steps them all; none keeps the particles where they are).
  void Update(float rate, const KtMatrix& model, uint32_t steps = 1);
  void Apply();
  // Applies every manager updated since the last call (the scene's end of frame).
  static void ApplyPending();

  void SetWind(const KtVector& direction, float base, float variation, float frequency);
  void SetInertia(float model_move, float bone_move, float model_turn, float bone_turn);
  // The job's reset flag: the next step starts every particle at rest.
  void Reset();
  Kt2ModelCloth* GetCloth(uint32_t index) const { return index < cloths_.size() ? cloths_[index] : nullptr; }
  uint32_t GetClothCount() const { return uint32_t(cloths_.size()); }
  uint32_t GetPinCount() const { return uint32_t(pins_.size()); }
  uint32_t GetCapsuleCount() const { return uint32_t(capsules_.size()); }
  KtJobCloth* GetJob() const { return job_; }
  const KtVector& GetWindVector() const { return wind_vector_; }

 private:
  struct Pin {
    Kt2ModelCloth* cloth;
    uint32_t column;
    uint32_t row;
    uint32_t joint;
  };
  struct Capsule {
    Kt2ModelCloth* cloth;
    uint32_t slot;
    uint32_t joint_a;
    uint32_t joint_b;
    float extension_a;
    float extension_b;
  };
  void _Free();

  Kt2ModelSkeletonManager* skeletons_;
  std::vector<Kt2ModelCloth*> list_;  // newest first
  std::vector<Kt2ModelCloth*> cloths_;
  KtJobCloth* job_ = nullptr;
  std::vector<Pin> pins_;
  std::vector<Capsule> capsules_;
  std::vector<uint32_t> root_joints_;
  KtVector wind_direction_ = {0, 0, 0, 0};
  float wind_base_ = 0.0f;
  float wind_variation_ = 0.0f;
  float wind_frequency_ = 0.0f;
  uint32_t wind_counter_ = 0;
  KtVector wind_vector_ = {0, 0, 0, 0};
  uint32_t applied_ = 1;
  bool pending_ = false;
};
