#include "model/kt2_model_skeleton_manager.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>

#include "kernel/log.h"
#include "kernel/matrix_functions.h"
#include "kernel/string_hash.h"
#include "model/kt2_model_items.h"
#include "resource/model_data.h"
#include "resource/resource_item.h"

namespace {

constexpr float kPi = 3.1415927f;

void MatrixFrom4x3(KtMatrix* out, const float* f) {
  for (int r = 0; r < 4; ++r) {
    out->m[r][0] = f[3 * r];
    out->m[r][1] = f[3 * r + 1];
    out->m[r][2] = f[3 * r + 2];
    out->m[r][3] = r == 3 ? 1.0f : 0.0f;
  }
}

// One serial for all managers: a manager made where a freed one was does not
// repeat its serial.
uint64_t NextLayoutSerial() {
  static std::atomic<uint64_t> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

Kt2ModelSkeletonManager::Kt2ModelSkeletonManager() : layout_serial_(NextLayoutSerial()) {}

Kt2ModelSkeletonManager::~Kt2ModelSkeletonManager() { _Free(); }

void Kt2ModelSkeletonManager::AddSkeleton(Kt2ModelSkeleton* skeleton) {
  if (skeleton == nullptr || std::find(skeletons_.begin(), skeletons_.end(), skeleton) != skeletons_.end()) return;
  skeletons_.insert(skeletons_.begin(), skeleton);
}

void Kt2ModelSkeletonManager::ClearSkeletons() {
  WaitCalc();
  skeletons_.clear();
}

void Kt2ModelSkeletonManager::_Free() {
  delete job_;
  job_ = nullptr;
  delete[] matrices_;
  matrices_ = bind_local_ = inverse_bind_ = nullptr;
  delete[] limit_records_;
  limit_records_ = nullptr;
  for (Set& s : sets_) {
    for (KtMatrix*& a : s.arrays) a = nullptr;
  }
  enabled_.clear();
  attachments_.clear();
  appended_.clear();
  order_.clear();
  codes_.clear();
  depths_.clear();
  parents_.clear();
  slot_map_.clear();
  keys_.clear();
  flags_.clear();
  limits_.clear();
  names_.clear();
  joint_count_ = 0;
  max_depth_ = 0;
}

bool Kt2ModelSkeletonManager::HasRotationLimits(const SkeletonBone& bone) {
  if (bone.rotation_limits == nullptr) return false;
  const float* l = bone.rotation_limits;  // minimum x, maximum x, minimum y, maximum y, minimum z, maximum z
  for (int i = 0; i < 3; ++i) {
    if (l[2 * i] > -kPi || l[2 * i + 1] < kPi) return true;
  }
  return false;
}

void Kt2ModelSkeletonManager::_Append(Kt2ModelSkeleton* skeleton, int32_t base_depth) {
  const size_t index = size_t(std::find(enabled_.begin(), enabled_.end(), skeleton) - enabled_.begin());
  if (index >= enabled_.size() || appended_[index] != 0) return;
  appended_[index] = 1;
  for (uint32_t j = 0; j < skeleton->GetJointCount(); ++j) {
    const SkeletonBone* bone = skeleton->GetJoint(j)->record;
    const uint32_t n = uint32_t(order_.size());
    order_.push_back(bone);
    codes_.push_back(int8_t(bone->branch_end));
    const int32_t depth = int32_t(bone->depth) + base_depth;
    depths_.push_back(uint8_t(depth > 255 ? 255 : depth));
    skeleton->SetJointIndex(j, n, this);
    max_depth_ = std::max(max_depth_, depth);
    for (const Attachment& a : attachments_) {
      if (a.joint != bone) continue;
      const size_t before = order_.size();
      _Append(a.attached, depth + 1);
      if (order_.size() == before) continue;
      // The attached skeleton's last joint ends where the attach joint ended;
      // the attach joint now has children.
      const size_t last = order_.size() - 1;
      codes_[last] = int8_t(int32_t(depths_[last]) - int32_t(depths_[n]) + int32_t(codes_[n]));
      codes_[n] = int8_t(-1);
    }
  }
}

bool Kt2ModelSkeletonManager::Build() {
  WaitCalc();
  _Free();
  layout_serial_ = NextLayoutSerial();
  uint32_t total = 0;
  for (Kt2ModelSkeleton* s : skeletons_) {
    if (s->GetResource() == nullptr || s->GetJointCount() == 0) continue;
    enabled_.push_back(s);
    total += s->GetJointCount();
  }
  appended_.assign(enabled_.size(), 0);
  // One attachment per skeleton: the first other skeleton holding the name.
  for (Kt2ModelSkeleton* s : enabled_) {
    const char* name = s->GetAttachName();
    if (name == nullptr) continue;
    const SkeletonBone* found = nullptr;
    for (Kt2ModelSkeleton* t : enabled_) {
      if (t == s) continue;
      for (uint32_t j = 0; j < t->GetJointCount() && found == nullptr; ++j) {
        const SkeletonBone* bone = t->GetJoint(j)->record;
        if (bone->name != nullptr && std::strcmp(bone->name, name) == 0) found = bone;
      }
      if (found != nullptr) break;
    }
    if (found != nullptr) attachments_.push_back(Attachment{found, s});
  }
  order_.reserve(total);
  for (Kt2ModelSkeleton* s : enabled_) {
    bool attached = false;
    for (const Attachment& a : attachments_) attached = attached || a.attached == s;
    if (!attached) _Append(s, 0);
  }
  // Skeletons attached to each other in a ring have no root among them: the
  // first of them becomes one.
  for (Kt2ModelSkeleton* s : enabled_) _Append(s, 0);
  const uint32_t n = uint32_t(order_.size());
  if (n == 0) return true;
  if (!SkeletonCodesValid(codes_.data(), n)) {
    KtLog(KtLogLevel::kWarning, "model: skeleton hierarchy refused: its codes leave the top level or nest past %d",
          kKtSkeletonMaxDepth);
    _Free();
    return false;
  }

  matrices_ = new (std::nothrow) KtMatrix[size_t(n) * 10];
  uint32_t limit_count = 0;
  for (const SkeletonBone* b : order_) limit_count += HasRotationLimits(*b) ? 1 : 0;
  limit_records_ = limit_count != 0 ? new (std::nothrow) JointLimit[limit_count] : nullptr;
  job_ = new (std::nothrow) KtJobCalcSkeleton();
  if (matrices_ == nullptr || (limit_count != 0 && limit_records_ == nullptr) || job_ == nullptr) {
    KtLog(KtLogLevel::kError, "model: no memory for a skeleton of %u joints", n);
    _Free();
    return false;
  }
  joint_count_ = n;
  for (int s = 0; s < 2; ++s) {
    for (int a = 0; a < 4; ++a) sets_[s].arrays[a] = matrices_ + size_t(n) * (s * 4 + a);
    MatrixIdentity(&sets_[s].root);
  }
  bind_local_ = matrices_ + size_t(n) * 8;
  inverse_bind_ = matrices_ + size_t(n) * 9;
  keys_.resize(n);
  flags_.assign(n, 0xFF);
  limits_.assign(n, nullptr);
  parents_.assign(n, -1);
  slot_map_.resize(n);
  names_.reserve(n);
  uint32_t next_limit = 0;
  std::vector<int32_t> stack(1, -1);
  for (uint32_t i = 0; i < n; ++i) {
    const SkeletonBone* b = order_[i];
    MatrixFrom4x3(&bind_local_[i], b->bind_local);
    MatrixFrom4x3(&inverse_bind_[i], b->inverse_bind);
    const uint32_t hash = KtStringHash(b->name);
    keys_[i] = hash * kJointKeyFactor;
    slot_map_[i] = int32_t(i);
    names_.emplace_back(hash, int32_t(i));
    // Limits by joint order: the job reads them so.
    if (HasRotationLimits(*b)) {
      const float* l = b->rotation_limits;
      limit_records_[next_limit] = JointLimit{{l[0], l[2], l[4], 0.0f}, {l[1], l[3], l[5], 0.0f}};
      limits_[i] = &limit_records_[next_limit++];
    }
    parents_[i] = stack.back();
    if (codes_[i] < 0) {
      stack.push_back(int32_t(i));
    } else if (codes_[i] > 0) {
      stack.resize(stack.size() - size_t(codes_[i]));
    }
    for (Set& s : sets_) {
      MatrixIdentity(&s.arrays[kPose][i]);
      s.arrays[kLocal][i] = bind_local_[i];
      MatrixIdentity(&s.arrays[kModel][i]);
      MatrixIdentity(&s.arrays[kSkinning][i]);
    }
  }
  // A repeated name keeps one entry: the later joint.
  std::stable_sort(names_.begin(), names_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::pair<uint32_t, int32_t>> unique;
  for (const auto& e : names_) {
    if (!unique.empty() && unique.back().first == e.first) {
      unique.back().second = e.second;
    } else {
      unique.push_back(e);
    }
  }
  names_.swap(unique);
  return true;
}

void Kt2ModelSkeletonManager::StartCalc(int32_t mode) {
  if (job_ == nullptr) return;
  job_->Wait(100);
  Set& s = sets_[parity_ & 1];
  if (reset_root_ != 0) MatrixIdentity(&s.arrays[kPose][0]);
  job_->SetUp(mode, s.arrays[kLocal], s.arrays[kPose], s.arrays[kModel], bind_local_, inverse_bind_,
              s.arrays[kSkinning], joint_count_, limits_.data(), codes_.data(), flags_.data());
  job_->Push(0);
}

void Kt2ModelSkeletonManager::WaitCalc() {
  if (job_ != nullptr) KtJobWait(job_, 100);
}

void Kt2ModelSkeletonManager::MapJointKeys(const uint32_t* name_hashes, uint32_t count) {
  for (uint32_t i = 0; i < joint_count_; ++i) {
    slot_map_[i] = i < count && name_hashes != nullptr ? FindJoint(name_hashes[i]) : -1;
  }
}

int32_t Kt2ModelSkeletonManager::FindJoint(uint32_t name_hash) const {
  auto it = std::lower_bound(names_.begin(), names_.end(), name_hash,
                             [](const std::pair<uint32_t, int32_t>& e, uint32_t h) { return e.first < h; });
  return it != names_.end() && it->first == name_hash ? it->second : -1;
}

int32_t Kt2ModelSkeletonManager::FindJoint(const char* name) const { return FindJoint(KtStringHash(name)); }

const char* Kt2ModelSkeletonManager::GetJointName(uint32_t joint) const {
  return joint < joint_count_ ? order_[joint]->name : nullptr;
}

KtMatrix* Kt2ModelSkeletonManager::GetMatrix(uint32_t joint, int32_t array, int32_t other) {
  if (joint >= joint_count_ || array < 0 || array > 3) return nullptr;
  return &sets_[(parity_ ^ uint32_t(other)) & 1].arrays[array][joint];
}

KtMatrix* Kt2ModelSkeletonManager::GetSlotMatrix(uint32_t slot, int32_t array, int32_t other) {
  const int32_t joint = GetSlotJoint(slot);
  return joint >= 0 ? GetMatrix(uint32_t(joint), array, other) : nullptr;
}

void Kt2ModelSkeletonManager::SetJointFlagByIndex(uint32_t joint, int32_t on) {
  if (joint >= joint_count_) return;
  flags_[joint] = on != 0 ? uint8_t(flags_[joint] | 1) : uint8_t(flags_[joint] & ~1u);
}

void Kt2ModelSkeletonManager::SetJointFlag(uint32_t slot, int32_t on) {
  const int32_t joint = GetSlotJoint(slot);
  if (joint >= 0) SetJointFlagByIndex(uint32_t(joint), on);
}
