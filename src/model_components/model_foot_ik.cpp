#include "model_components/model_foot_ik.h"

#include "model/job_ik.h"
#include "model/kt2_model.h"
#include "model/kt2_model_scene.h"
#include "model/kt2_model_skeleton_manager.h"

namespace Op {

namespace {
constexpr float kPi = 3.14159265358979f;
// The target directions the IK aims the toes' up axis at: the world's up.
constexpr KtVector kWorldUp = {0.0f, 1.0f, 0.0f, 0.0f};
}  // namespace

void ModelFootIk::Create() {
  // Once: a model without the foot bones (a stage) is not set up again every frame.
  if (ik_ != nullptr || created_ || model_ == nullptr) return;
  created_ = true;
  ik_ = std::make_unique<Kt2ModelFootIk>();
  targets[0] = targets[1] = KtVector{0, 0, 0, 0};
  Kt2ModelScene* scene = model_->GetModelScene();
  Kt2ModelSkeletonManager* skeletons = scene != nullptr ? scene->GetSkeletonManager() : nullptr;
  if (skeletons != nullptr && skeletons->GetJointCount() > 0 && ik_->SetUp(model_) != 0) {
    markers_[0] = std::make_unique<KtDebugPosition>(255);
    markers_[1] = std::make_unique<KtDebugPosition>(255);
  } else {
    ik_.reset();
  }
  markers_[2] = std::make_unique<KtDebugPosition>(255);
}

void ModelFootIk::SetMode(int32_t new_mode, bool smooth) {
  if (!smooth) {
    mode = new_mode;
  } else if (mode == 1 && new_mode == 0) {
    blend_in = 0;
    mode = 0;
  } else if (mode == 0) {
    mode = new_mode;
    if (new_mode == 1) blend_in = 1;
  } else {
    mode = new_mode;
  }
}

void ModelFootIk::Compute() {
  if (mode == 0 || ik_ == nullptr || !ik_->IsReady()) return;
  KtJobIk* job = ik_->GetJob();
  if (ankle_limit_degrees != 0.0f && job != nullptr) {
    const float a = ankle_limit_degrees * kPi / 180.0f;
    for (int32_t member : {2, 5}) {
      job->SetMinAngles(member, -a, -0.5f, -0.5f);
      job->SetMaxAngles(member, a, 0.5f, 0.5f);
    }
  }
  Kt2ModelSkeletonManager* skeletons = model_->GetModelScene()->GetSkeletonManager();
  if (skeletons == nullptr) return;
  auto position = [&](int32_t member) {
    const int32_t joint = ik_->GetMemberJoint(member);
    const KtMatrix* m = joint >= 0 ? skeletons->GetMatrix(uint32_t(joint), 2) : nullptr;
    return m != nullptr ? KtVector{m->m[3][0], m->m[3][1], m->m[3][2], 1.0f} : KtVector{0, 0, 0, 1};
  };
  targets[1] = position(3);
  targets[0] = position(6);
  ik_->SetTargetPositions(targets[1], targets[0]);
  // The step hands the IK two target directions it never fills: the world's
  // up, so the toes level out on the ground.
  targets[3] = kWorldUp;
  targets[2] = kWorldUp;
  ik_->SetTargetDirections(kWorldUp, kWorldUp, scale);
}

void ModelFootIk::Solve() {
  if (mode == 0 || ik_ == nullptr) return;
  ik_->SetFirstRun();
  ik_->SetToleranceAndIterations(tolerance, iterations);
  ik_->Calc();
}

void ModelFootIk::Apply() {
  if (mode == 0 || ik_ == nullptr) return;
  ik_->Apply();
}

// A smooth switch-off sets the mode to 0 at once: the fade-out still steps
// here, or the feet would snap back.
void ModelFootIk::UpdateBlend() {
  if (blend_in != 0) {
    blend = blend + 0.3f > 1.0f ? 1.0f : blend + 0.3f;
  } else {
    blend = blend - 0.3f < 0.0f ? 0.0f : blend - 0.3f;
  }
  if (ik_ != nullptr) ik_->SetBlend(blend);
}

void ModelFootIk::SetTargets(const KtVector* values, int32_t count) {
  if (values == nullptr) return;
  const int32_t n = count >= 4 ? 4 : 2;
  for (int32_t i = 0; i < n; ++i) targets[i] = values[i];
}

}  // namespace Op
