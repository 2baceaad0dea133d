#pragma once
// Kt2ModelSkeletonManager: merges a scene's skeleton items into one joint
// array in hierarchy order (a skeleton that names a joint of another hangs
// right after that joint), keeps two buffer sets of joint matrices (the one
// being computed and the one being drawn), the bind and inverse-bind
// matrices, rotation limits and lookup tables, and runs the skeleton job.
//
// Per buffer set, per joint: array 0 the pose (the animation's transform
// relative to the bind pose), 1 the local matrix, 2 the model-space matrix,
// 3 the skinning matrix (inverse bind x model).
#include <cstdint>
#include <vector>

#include "kernel/engine_math.h"
#include "model/job_calc_skeleton.h"

class Kt2ModelSkeleton;
struct SkeletonBone;

class Kt2ModelSkeletonManager {
 public:
  enum : int32_t { kPose = 0, kLocal = 1, kModel = 2, kSkinning = 3 };
  // The animation key of a joint is its name hash times this.
  static constexpr uint32_t kJointKeyFactor = 352275361u;

  Kt2ModelSkeletonManager();
  virtual ~Kt2ModelSkeletonManager();
  Kt2ModelSkeletonManager(const Kt2ModelSkeletonManager&) = delete;
  Kt2ModelSkeletonManager& operator=(const Kt2ModelSkeletonManager&) = delete;

  void AddSkeleton(Kt2ModelSkeleton* skeleton);
  void ClearSkeletons();
  // False (no joints, with a log line) for a hierarchy the job cannot walk.
  bool Build();
  void StartCalc(int32_t mode);
  void WaitCalc();
  // The scene flips the parity between frames.
  void FlipParity() { parity_ ^= 1; }
  uint32_t GetParity() const { return parity_; }
  void MapJointKeys(const uint32_t* name_hashes, uint32_t count);
  void SetResetRoot(int32_t on) { reset_root_ = on; }

  uint32_t GetJointCount() const { return joint_count_; }
  uint32_t GetSkeletonCount() const { return uint32_t(enabled_.size()); }
  // -1 when the name is not a joint.
  int32_t FindJoint(uint32_t name_hash) const;
  // Changes with every Build (and only then): joint indices found by name
  // stay valid while it stays the same. Never 0, so 0 can mean "none known".
  uint64_t GetLayoutSerial() const { return layout_serial_; }
  int32_t FindJoint(const char* name) const;
  int32_t GetSlotJoint(uint32_t slot) const { return slot < joint_count_ ? slot_map_[slot] : -1; }
  const char* GetJointName(uint32_t joint) const;
  uint32_t GetJointKey(uint32_t joint) const { return joint < joint_count_ ? keys_[joint] : 0; }
  int32_t GetParent(uint32_t joint) const { return joint < joint_count_ ? parents_[joint] : -1; }
  int8_t GetBranchEnd(uint32_t joint) const { return joint < joint_count_ ? codes_[joint] : 0; }
  uint8_t GetDepth(uint32_t joint) const { return joint < joint_count_ ? depths_[joint] : 0; }
  int32_t GetMaxDepth() const { return max_depth_; }

  // A joint's matrix of array 0-3 in this set (other = 0) or the other set
  // (other = 1); null outside.
  KtMatrix* GetMatrix(uint32_t joint, int32_t array, int32_t other = 0);
  KtMatrix* GetSlotMatrix(uint32_t slot, int32_t array, int32_t other = 0);
  const KtMatrix* GetBindLocal(uint32_t joint) const { return joint < joint_count_ ? &bind_local_[joint] : nullptr; }
  const KtMatrix* GetInverseBind(uint32_t joint) const {
    return joint < joint_count_ ? &inverse_bind_[joint] : nullptr;
  }
  KtMatrix* GetRootMatrix(int32_t other = 0) { return &sets_[(parity_ ^ uint32_t(other)) & 1].root; }
  uint8_t GetJointFlag(uint32_t joint) const { return joint < joint_count_ ? flags_[joint] : 0; }
  void SetJointFlagByIndex(uint32_t joint, int32_t on);
  void SetJointFlag(uint32_t slot, int32_t on);
  const JointLimit* GetLimit(uint32_t joint) const { return joint < joint_count_ ? limits_[joint] : nullptr; }
  static bool HasRotationLimits(const SkeletonBone& bone);

 private:
  struct Set {
    KtMatrix root;
    KtMatrix* arrays[4];
  };
  struct Attachment {
    const SkeletonBone* joint;  // of the other skeleton
    Kt2ModelSkeleton* attached;
  };
  void _Free();
  void _Append(Kt2ModelSkeleton* skeleton, int32_t base_depth);

  std::vector<Kt2ModelSkeleton*> skeletons_;  // newest first
  std::vector<Kt2ModelSkeleton*> enabled_;
  std::vector<Attachment> attachments_;
  std::vector<uint8_t> appended_;
  Set sets_[2] = {};
  uint32_t parity_ = 0;
  KtMatrix* matrices_ = nullptr;  // the eight set arrays, bind local and inverse bind
  KtMatrix* bind_local_ = nullptr;
  KtMatrix* inverse_bind_ = nullptr;
  std::vector<const SkeletonBone*> order_;
  uint32_t joint_count_ = 0;
  std::vector<int8_t> codes_;
  std::vector<uint8_t> depths_;
  std::vector<int32_t> parents_;
  int32_t max_depth_ = 0;
  std::vector<int32_t> slot_map_;
  std::vector<uint32_t> keys_;
  std::vector<uint8_t> flags_;
  KtJobCalcSkeleton* job_ = nullptr;
  int32_t reset_root_ = 0;
  std::vector<const JointLimit*> limits_;
  JointLimit* limit_records_ = nullptr;
  std::vector<std::pair<uint32_t, int32_t>> names_;  // sorted by hash
  uint64_t layout_serial_;
};
