#include "model/kt2_model_cloth_manager.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <new>

#include "kernel/log.h"
#include "kernel/matrix_functions.h"
#include "model/job_cloth.h"
#include "model/kt2_model_cloth.h"
#include "model/kt2_model_skeleton_manager.h"
#include "model/rotation_vector.h"
#include "resource/model_data.h"
#include "resource/resource_item.h"

using namespace ktv;

namespace {

// Managers updated this frame and not yet applied. Locked: a manager may be
// deleted on another thread than the one that ends the frame.
std::mutex g_pending_lock;
std::vector<Kt2ModelClothManager*>& Pending() {
  static std::vector<Kt2ModelClothManager*> pending;
  return pending;
}

KtMatrix RigidInverse(const KtMatrix& m) {
  KtMatrix out;
  MatrixInverse(&out, &m, false);
  return out;
}

KtVector BindPosition(const KtMatrix& inverse_bind) { return Row(RigidInverse(inverse_bind), 3); }

float WrapAngle(float x) { return x - 6.2831855f * std::floor(x * 0.15915494f + 0.5f); }

}  // namespace

Kt2ModelClothManager::~Kt2ModelClothManager() {
  {
    std::lock_guard<std::mutex> lock(g_pending_lock);
    auto& pending = Pending();
    pending.erase(std::remove(pending.begin(), pending.end(), this), pending.end());
  }
  _Free();
}

void Kt2ModelClothManager::_Free() {
  delete job_;
  job_ = nullptr;
  cloths_.clear();
  pins_.clear();
  capsules_.clear();
  root_joints_.clear();
  applied_ = 1;
}

void Kt2ModelClothManager::ClearCloths() {
  _Free();
  list_.clear();
}

void Kt2ModelClothManager::AddCloth(Kt2ModelCloth* cloth) {
  if (cloth == nullptr || std::find(list_.begin(), list_.end(), cloth) != list_.end()) return;
  list_.insert(list_.begin(), cloth);
}

bool Kt2ModelClothManager::Build() {
  _Free();
  if (skeletons_ == nullptr) return false;
  Kt2ModelSkeletonManager& s = *skeletons_;
  for (Kt2ModelCloth* c : list_) {
    if (c->GetResource() != nullptr && c->GetParticleCount() != 0) cloths_.push_back(c);
  }
  if (cloths_.empty()) return true;
  for (Kt2ModelCloth* cloth : cloths_) {
    const auto* data = static_cast<const Kt2ModelClothData*>(cloth->GetResource());
    int32_t root = s.FindJoint(data->GetRootBoneName());
    if (root < 0) root = 0;
    root_joints_.push_back(uint32_t(root));
    const KtMatrix* root_inverse_bind = s.GetInverseBind(uint32_t(root));
    KtMatrix root_bind;
    if (root_inverse_bind != nullptr) {
      root_bind = RigidInverse(*root_inverse_bind);
    } else {
      MatrixIdentity(&root_bind);
    }
    cloth->GetRootMatrix() = root_bind;
    // Data without a box (both corners equal) keeps the unbounded default.
    const KtVector lo{data->GetBoxValue(0), data->GetBoxValue(1), data->GetBoxValue(2), 1.0f};
    const KtVector hi{data->GetBoxValue(3), data->GetBoxValue(4), data->GetBoxValue(5), 1.0f};
    if (lo.x != hi.x || lo.y != hi.y || lo.z != hi.z) {
      const KtMatrix to_root = RigidInverse(root_bind);
      cloth->SetBox(lo, hi, to_root);
    }
    for (uint32_t r = 0; r < cloth->GetRows(); ++r) {
      for (uint32_t c = 0; c < cloth->GetColumns(); ++c) {
        const ClothParticleData& pd = data->GetParticles()[c + r * cloth->GetColumns()];
        const int32_t joint = pd.bone_name != nullptr ? s.FindJoint(pd.bone_name) : -1;
        if (joint < 0) continue;
        KtVector position = BindPosition(*s.GetInverseBind(uint32_t(joint)));
        position.w = 1.0f;
        cloth->SetParticlePosition(c, r, position);
        pins_.push_back(Pin{cloth, c, r, uint32_t(joint)});
      }
    }
    cloth->InitRestState();
    for (uint32_t i = 0; i < data->GetCollisionCount() && i < cloth->GetSlotCount(); ++i) {
      const ClothCollisionData& cd = data->GetCollisions()[i];
      const int32_t a = s.FindJoint(cd.bone_a), b = s.FindJoint(cd.bone_b);
      if (a < 0 || b < 0) continue;
      capsules_.push_back(Capsule{cloth, i, uint32_t(a), uint32_t(b), cd.extension_a, cd.extension_b});
      const KtVector pa = BindPosition(*s.GetInverseBind(uint32_t(a)));
      const KtVector pb = BindPosition(*s.GetInverseBind(uint32_t(b)));
      cloth->SetCapsule(i, pa, pb, cd.extension_a, cd.extension_b);
      cloth->SetCapsule(i, pa, pb, cd.extension_a, cd.extension_b);  // previous = current
      cloth->SetSlotRadius(i, cd.radius);
    }
  }
  job_ = new (std::nothrow) KtJobCloth(uint32_t(cloths_.size()));
  if (job_ == nullptr || job_->GetPieceCount() != cloths_.size()) {
    KtLog(KtLogLevel::kError, "model: no memory for the cloth job of %zu pieces", cloths_.size());
    _Free();
    return false;
  }
  for (uint32_t k = 0; k < cloths_.size(); ++k) {
    Kt2ModelCloth* cloth = cloths_[k];
    int32_t partner = -1;
    if (cloth->GetAttachName() != nullptr) {
      for (uint32_t o = 0; o < cloths_.size() && partner < 0; ++o) {
        const char* name = cloths_[o]->GetResource()->GetName();
        if (o != k && name != nullptr && std::strcmp(name, cloth->GetAttachName()) == 0) partner = int32_t(o);
      }
    }
    const char* name = cloth->GetResource()->GetName();
    job_->SetUp(k, name != nullptr ? name : "(unattached)", cloth->GetColumns(), cloth->GetRows(),
                cloth->GetParticles(), cloth->GetSpringCount(), cloth->GetSprings(), cloth->GetVerticalEnd(),
                cloth->GetStructuralEnd(), cloth->GetShearEnd(), cloth->GetTriangles(), cloth->GetTriangleCount(),
                cloth->GetSlots(), cloth->GetSlotCount(), partner);
    job_->SetParams(k, &cloth->GetParams());
  }
  if (!job_->AllocateWork()) {
    _Free();
    return false;
  }
  return true;
}

void Kt2ModelClothManager::Update(float rate, const KtMatrix& model, uint32_t steps) {
  if (job_ == nullptr || skeletons_ == nullptr) return;
  Kt2ModelSkeletonManager& s = *skeletons_;
  s.WaitCalc();
  KtJobWait(job_, 100);
  if (!(rate > 0.0f)) rate = 60.0f;
  for (const Pin& pin : pins_) {
    const KtMatrix* world = s.GetMatrix(pin.joint, Kt2ModelSkeletonManager::kModel);
    KtVector rest = Row(*world, 3);
    rest.w = 1.0f;
    pin.cloth->SetParticleRestPosition(pin.column, pin.row, rest);
    pin.cloth->SetParticleBones(pin.column, pin.row, world, s.GetInverseBind(pin.joint));
  }
  for (const Capsule& c : capsules_) {
    KtVector a = Row(*s.GetMatrix(c.joint_a, Kt2ModelSkeletonManager::kModel), 3);
    KtVector b = Row(*s.GetMatrix(c.joint_b, Kt2ModelSkeletonManager::kModel), 3);
    c.cloth->SetCapsule(c.slot, a, b, c.extension_a, c.extension_b);
  }
  for (uint32_t k = 0; k < cloths_.size(); ++k) {
    const KtMatrix& root = *s.GetMatrix(root_joints_[k], Kt2ModelSkeletonManager::kModel);
    cloths_[k]->GetRootMatrix() = root;
    job_->SetAttachMatrix(k, root);
  }
  job_->SetTimeStep(1.0f / rate);
  job_->SetStepCount(steps);
  job_->SetModelMatrix(model);
  const float t = float(wind_counter_) / rate * wind_frequency_ * 0.1f;
  const float u = (t - 2.0f * std::floor(t * 0.5f + 0.5f)) * 6.2831855f;
  const float v = std::sin(WrapAngle(3.0f * u)) * std::sin(WrapAngle(u)) * std::sin(WrapAngle(5.0f * u)) *
                      std::min(wind_base_, wind_variation_) +
                  wind_base_;
  wind_vector_ = v > 0.0f ? Mul(wind_direction_, v) : KtVector{0, 0, 0, 0};
  wind_vector_.w = 0.0f;
  wind_counter_ += steps;
  job_->SetWind(wind_vector_);
  job_->Push(0);
  applied_ = 0;
  std::lock_guard<std::mutex> lock(g_pending_lock);
  auto& pending = Pending();
  if (std::find(pending.begin(), pending.end(), this) == pending.end()) pending.push_back(this);
}

void Kt2ModelClothManager::Apply() {
  if (job_ == nullptr || applied_ != 0 || skeletons_ == nullptr) return;
  Kt2ModelSkeletonManager& s = *skeletons_;
  KtJobWait(job_, 100);
  job_->SetReset(0);
  for (const Pin& pin : pins_) {
    const ClothParticle* p = pin.cloth->GetParticle(pin.column, pin.row);
    KtMatrix* world = s.GetMatrix(pin.joint, Kt2ModelSkeletonManager::kModel);
    KtMatrix m;
    MatrixMultiply(&m, world, &p->output);
    SetRow(&m, 3, Row(p->output, 3));
    *world = m;
    MatrixMultiply(s.GetMatrix(pin.joint, Kt2ModelSkeletonManager::kSkinning), s.GetInverseBind(pin.joint), &m);
  }
  applied_ = 1;
}

void Kt2ModelClothManager::ApplyPending() {
  // Under the lock, so a manager deleted meanwhile has either left the list or waits for this.
  std::lock_guard<std::mutex> lock(g_pending_lock);
  for (Kt2ModelClothManager* m : Pending()) m->Apply();
  Pending().clear();
}

void Kt2ModelClothManager::SetWind(const KtVector& direction, float base, float variation, float frequency) {
  wind_direction_ = direction;
  wind_base_ = base;
  wind_variation_ = variation;
  wind_frequency_ = frequency;
}

void Kt2ModelClothManager::SetInertia(float model_move, float bone_move, float model_turn, float bone_turn) {
  for (Kt2ModelCloth* c : cloths_) {
    c->SetModelMoveInertia(model_move);
    c->SetBoneMoveInertia(bone_move);
    c->SetModelTurnInertia(model_turn);
    c->SetBoneTurnInertia(bone_turn);
  }
}

void Kt2ModelClothManager::Reset() {
  if (job_ == nullptr) return;
  KtJobWait(job_, 100);
  job_->SetReset(1);
}
