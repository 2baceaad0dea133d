#pragma once
// Kt2ModelFootIk: keeps a two-legged model's feet on the ground. Eight named
// joints of the skeleton map onto a seven-member IK job (the waist may move
// up and down, each thigh turns about x and z, each knee bends about x within
// its limits, the toes are the effectors of the two targets); Calc feeds the
// job after the skeleton job, Apply writes the solved locals back.
//
//   foot_ik.SetUp(skeletons, &world);           // 0 when a joint is missing
//   per frame, after the skeleton job: SetTargetsAndCalc(right, left, 0.01f, 10),
//   then Apply(), then the skeleton job again for the model matrices.
#include <cstdint>

#include "kernel/engine_math.h"

class Kt2Model;
class Kt2ModelSkeletonManager;
class KtJobIk;

class Kt2ModelFootIk {
 public:
  static constexpr int32_t kMembers = 7;
  enum : uint32_t { kFlagDisabled = 1, kFlagSkipped = 2 };

  Kt2ModelFootIk() = default;
  virtual ~Kt2ModelFootIk();
  Kt2ModelFootIk(const Kt2ModelFootIk&) = delete;
  Kt2ModelFootIk& operator=(const Kt2ModelFootIk&) = delete;

  // 1 when the eight joints were found, else 0 (Calc and Apply then do nothing).
  int32_t SetUp(Kt2Model* model);
  // The same on a skeleton manager and the world matrix of its scene (kept as pointers).
  int32_t SetUp(Kt2ModelSkeletonManager* skeletons, const KtMatrix* world);

  void SetTargetsAndCalc(const KtVector& target0, const KtVector& target1, float tolerance, int32_t iterations);
  void SetToleranceAndIterations(float tolerance, int32_t iterations);
  void SetBlend(float blend);
  void SetFirstRun();
  void SetTargetDirections(const KtVector& direction0, const KtVector& direction1, float aim_limit);
  void SetTargetPositions(const KtVector& target0, const KtVector& target1);
  void Calc();
  void Apply();

  bool IsReady() const { return ready_; }
  uint32_t GetFlags() const { return flags_; }
  int32_t GetRootJoint() const { return root_joint_; }
  int32_t GetMemberJoint(int32_t member) const {
    return member >= 0 && member < kMembers ? member_joints_[member] : -1;
  }
  int32_t GetSkippedCount(int32_t member) const {
    return member >= 0 && member < kMembers ? skipped_[member] : 0;
  }
  bool HasOffset(int32_t member) const { return member >= 0 && member < kMembers && offsets_[member] != nullptr; }
  KtJobIk* GetJob() const { return job_; }
  // Joints between `joint` and its ancestor (0 when the parent is the
  // ancestor or the ancestor is never reached); the walk is bounded by the
  // joint count, so a broken parent chain cannot loop.
  static int32_t CountSkippedJoints(const Kt2ModelSkeletonManager& skeletons, int32_t joint, int32_t ancestor);

 private:
  KtJobIk* job_ = nullptr;
  Kt2ModelSkeletonManager* skeletons_ = nullptr;
  const KtMatrix* world_ = nullptr;
  int32_t root_joint_ = -1;
  int32_t member_joints_[kMembers] = {-1, -1, -1, -1, -1, -1, -1};
  int32_t skipped_[kMembers] = {0, 0, 0, 0, 0, 0, 0};
  KtMatrix* offsets_[kMembers] = {};
  uint32_t flags_ = 0;
  KtMatrix* offset_block_ = nullptr;
  bool ready_ = false;
};
