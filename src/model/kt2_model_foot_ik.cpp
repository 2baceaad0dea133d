#include "model/kt2_model_foot_ik.h"

#include <new>

#include "kernel/matrix_functions.h"
#include "model/job_ik.h"
#include "model/kt2_model.h"
#include "model/kt2_model_scene.h"
#include "model/kt2_model_skeleton_manager.h"
#include "model/rotation_vector.h"

namespace {

const char* const kJointNames[8] = {"RESERVE", "WAIST", "THIGH_R", "CLANK_R", "TOE1_R", "THIGH_L", "CLANK_L", "TOE1_L"};

struct MemberSpec {
  int32_t parent;
  int32_t target;
  bool ty, rx, rz;
  bool limited;
};

const MemberSpec kMemberSpecs[Kt2ModelFootIk::kMembers] = {
    {-1, -1, true, false, false, false}, {0, -1, false, true, true, false}, {1, -1, false, true, false, true},
    {2, 0, false, false, false, false},  {0, -1, false, true, true, false}, {4, -1, false, true, false, true},
    {5, 1, false, false, false, false},
};

KtMatrix RigidInverse(const KtMatrix& m) {
  KtMatrix out;
  MatrixInverse(&out, &m, false);
  return out;
}

}  // namespace

Kt2ModelFootIk::~Kt2ModelFootIk() {
  delete job_;
  delete[] offset_block_;
}

int32_t Kt2ModelFootIk::SetUp(Kt2Model* model) {
  Kt2ModelScene* scene = model != nullptr ? model->GetModelScene() : nullptr;
  return SetUp(scene != nullptr ? scene->GetSkeletonManager() : nullptr,
               scene != nullptr ? &scene->GetWorldMatrix() : nullptr);
}

int32_t Kt2ModelFootIk::CountSkippedJoints(const Kt2ModelSkeletonManager& skeletons, int32_t joint,
                                           int32_t ancestor) {
  const int32_t limit = int32_t(skeletons.GetJointCount());
  int32_t count = 0;
  for (int32_t j = skeletons.GetParent(uint32_t(joint)); j >= 0 && count <= limit; j = skeletons.GetParent(uint32_t(j))) {
    if (j == ancestor) return count;
    ++count;
  }
  return 0;
}

int32_t Kt2ModelFootIk::SetUp(Kt2ModelSkeletonManager* skeletons, const KtMatrix* world) {
  delete job_;
  delete[] offset_block_;
  job_ = nullptr;
  offset_block_ = nullptr;
  ready_ = false;
  for (KtMatrix*& o : offsets_) o = nullptr;
  skeletons_ = skeletons;
  world_ = world;
  job_ = new (std::nothrow) KtJobIk(kMembers, 2);
  if (job_ == nullptr || skeletons == nullptr) return 0;
  int32_t joints[8];
  for (int i = 0; i < 8; ++i) {
    joints[i] = skeletons->FindJoint(kJointNames[i]);
    if (joints[i] < 0) return 0;
  }
  root_joint_ = joints[0];
  int32_t with_offset = 0;
  for (int32_t m = 0; m < kMembers; ++m) {
    const MemberSpec& s = kMemberSpecs[m];
    job_->AddMember(s.parent);
    job_->SetTranslationAxes(m, 0, s.ty, 0);
    job_->SetRotationAxes(m, s.rx, 0, s.rz);
    if (s.limited) {
      job_->SetMinAngles(m, 0.0f, -0.5f, -0.5f);
      job_->SetMaxAngles(m, 3.0f, 0.5f, 0.5f);
    }
    if (s.target >= 0) job_->SetEffector(m, s.target);
    member_joints_[m] = joints[m + 1];
    skipped_[m] = s.parent < 0 ? 0 : CountSkippedJoints(*skeletons, joints[m + 1], joints[s.parent + 1]);
    with_offset += skipped_[m] != 0 ? 1 : 0;
  }
  job_->Prepare();
  if (with_offset != 0) {
    offset_block_ = new (std::nothrow) KtMatrix[size_t(with_offset)];
    if (offset_block_ == nullptr) return 0;
    int32_t next = 0;
    for (int32_t m = 0; m < kMembers; ++m) {
      if (skipped_[m] != 0) offsets_[m] = &offset_block_[next++];
    }
  }
  ready_ = true;
  return 1;
}

void Kt2ModelFootIk::SetTargetsAndCalc(const KtVector& target0, const KtVector& target1, float tolerance,
                                       int32_t iterations) {
  if (job_ == nullptr) return;
  SetTargetPositions(target0, target1);
  SetToleranceAndIterations(tolerance, iterations);
  Calc();
}

void Kt2ModelFootIk::SetToleranceAndIterations(float tolerance, int32_t iterations) {
  if (job_ == nullptr) return;
  job_->Wait(100);
  job_->SetTolerance(tolerance);
  job_->SetIterations(iterations);
  job_->SetTranslationWeights(0, 0.0f, 0.5f, 0.0f);
}

void Kt2ModelFootIk::SetBlend(float blend) {
  if (job_ == nullptr) return;
  job_->Wait(100);
  job_->SetBlend(blend);
  flags_ = blend <= 0.0f ? (flags_ | kFlagDisabled) : (flags_ & ~uint32_t(kFlagDisabled));
}

void Kt2ModelFootIk::SetFirstRun() {
  if (job_ != nullptr) job_->SetFirstRun();
}

void Kt2ModelFootIk::SetTargetDirections(const KtVector& direction0, const KtVector& direction1, float aim_limit) {
  if (job_ == nullptr) return;
  job_->Wait(100);
  job_->SetTargetDirection(0, direction0);
  job_->SetTargetDirection(1, direction1);
  job_->SetAimLimit(aim_limit);
}

void Kt2ModelFootIk::SetTargetPositions(const KtVector& target0, const KtVector& target1) {
  if (job_ == nullptr) return;
  job_->Wait(100);
  job_->SetTargetPosition(0, target0);
  job_->SetTargetPosition(1, target1);
}

void Kt2ModelFootIk::Calc() {
  // Without its joints the foot IK has nothing to work on.
  if (!ready_) {
    flags_ |= kFlagSkipped;
    return;
  }
  Kt2ModelSkeletonManager& s = *skeletons_;
  s.WaitCalc();
  if ((flags_ & kFlagDisabled) != 0) {
    flags_ |= kFlagSkipped;
    return;
  }
  flags_ &= ~uint32_t(kFlagSkipped);
  job_->Wait(100);
  KtMatrix base = *s.GetMatrix(uint32_t(root_joint_), Kt2ModelSkeletonManager::kModel);
  if (world_ != nullptr) MatrixMultiply(&base, &base, world_);
  job_->SetBaseMatrix(base);
  const int32_t count = int32_t(s.GetJointCount());
  for (int32_t m = 0; m < kMembers; ++m) {
    const int32_t joint = member_joints_[m];
    KtMatrix local = *s.GetMatrix(uint32_t(joint), Kt2ModelSkeletonManager::kLocal);
    if (skipped_[m] != 0) {
      KtMatrix A;
      MatrixIdentity(&A);
      int32_t j = s.GetParent(uint32_t(joint));
      for (int32_t k = 0; k < skipped_[m] && j >= 0 && k < count; ++k, j = s.GetParent(uint32_t(j))) {
        MatrixMultiply(&A, &A, s.GetMatrix(uint32_t(j), Kt2ModelSkeletonManager::kLocal));
      }
      *offsets_[m] = A;
      MatrixMultiply(&local, &local, &A);
    }
    job_->SetMemberMatrix(m, local);
    s.SetJointFlagByIndex(uint32_t(joint), 0);
  }
  for (int32_t t = 0; t < 2; ++t) {
    const KtMatrix* toe = s.GetMatrix(uint32_t(member_joints_[t == 0 ? 3 : 6]), Kt2ModelSkeletonManager::kModel);
    KtVector axis = ktv::Transform(KtVector{0, 1, 0, 0}, RigidInverse(*toe));
    axis.w = 0.0f;
    job_->SetEffectorAxis(t, axis);
  }
  job_->SetDamping(0.01f);
  job_->SetNullSpaceGain(0.05f);
  job_->SetStepFraction(0.5f);
  job_->Push(0);
}

void Kt2ModelFootIk::Apply() {
  if (!ready_ || (flags_ & kFlagSkipped) != 0) return;
  Kt2ModelSkeletonManager& s = *skeletons_;
  KtJobWait(job_, 100);
  for (int32_t m = 0; m < kMembers; ++m) {
    KtMatrix result = *job_->GetOutputMatrix(m);
    if (offsets_[m] != nullptr) {
      const KtMatrix inverse = RigidInverse(*offsets_[m]);
      MatrixMultiply(&result, &result, &inverse);
    }
    *s.GetMatrix(uint32_t(member_joints_[m]), Kt2ModelSkeletonManager::kLocal) = result;
  }
}
