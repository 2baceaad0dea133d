#include "model_components/model_updater.h"

#include "model/kt2_model.h"
#include "model/kt2_model_animation.h"
#include "model/kt2_model_cloth_manager.h"

namespace Op {

void ModelResourceSetupPack::Reset() {
  for (Entry& e : entries_) e = {kNotGiven, nullptr};
  options_ = kCreateAnimation | kSetupFlag;
  arguments_[0] = 1;
  arguments_[1] = 256;
  arguments_[2] = 256;
}

void ModelResourceSetupPack::CopyFrom(const ModelResourceSetupPack& other) {
  for (int32_t i = 0; i < kEntryCount; ++i) entries_[i] = other.entries_[i];
  options_ = other.options_;
  for (int32_t i = 0; i < 3; ++i) arguments_[i] = other.arguments_[i];
}

void ModelResourceSetupPack::SetOptions(int32_t create_animation, int32_t argument1, int32_t argument2,
                                        int32_t argument3) {
  options_ = (options_ & ~kCreateAnimation) | (uint32_t(create_animation) & kCreateAnimation);
  arguments_[0] = argument1;
  arguments_[1] = argument2;
  arguments_[2] = argument3;
}

void ModelResourceSetupPack::SetEntry(int32_t index, const Kt2ResourceFile* file) {
  if (index < 0 || index >= kEntryCount) return;
  entries_[index] = {kGiven, file};
}

const Kt2ResourceFile* ModelResourceSetupPack::GetEntry(int32_t index, bool secondary) const {
  if (index < 0 || index >= kEntryCount) return nullptr;
  const Entry& e = entries_[index];
  return e.state == kGiven || (secondary && e.state == kGivenSecondary) ? e.file : nullptr;
}

uint32_t ModelResourceSetuper::SetUp(ModelUpdateTarget* target, const ModelResourceSetupPack& pack) {
  if (target == nullptr) return 0;
  Kt2Model* model = target->GetEngineModel();
  target->KeepPack(pack);
  uint32_t done = 0;
  using Pack = ModelResourceSetupPack;
  if (const Kt2ResourceFile* f = pack.GetEntry(Pack::kModel); f != nullptr && model != nullptr) {
    if (model->AddResourceFile(f, nullptr, 0) != 0) done |= kStepModel;
  }
  if (const Kt2ResourceFile* f = pack.GetEntry(Pack::kSecondaryModel); f != nullptr && model != nullptr) {
    if (model->AddResourceFile(f, nullptr, 1) != 0) done |= kStepSecondary;
  }
  if (const Kt2ResourceFile* f = pack.GetEntry(Pack::kShader)) {
    target->AddShaderFile(f);
    done |= kStepShader;
  }
  if (const Kt2ResourceFile* f = pack.GetEntry(Pack::kLightMap)) {
    target->AddLightMapFile(f);
    done |= kStepLightMap;
  }
  target->SetSetupFlag((pack.GetOptions() & Pack::kSetupFlag) != 0);
  if (model != nullptr) model->Rebuild();
  done |= kStepRebuild;
  if (const Kt2ResourceFile* f = pack.GetEntry(Pack::kToon1)) {
    target->AttachToonTexture1(f);
    done |= kStepToon1;
  }
  if (const Kt2ResourceFile* f = pack.GetEntry(Pack::kToon2)) {
    target->AttachToonTexture2(f);
    done |= kStepToon2;
  }
  if ((pack.GetOptions() & Pack::kCreateAnimation) != 0) {
    Kt2ModelAnimation* animation =
        model != nullptr ? model->CreateAnimation(pack.GetArgument(1), pack.GetArgument(2), pack.GetArgument(3))
                         : nullptr;
    // The first track plays its motion in play mode 2.
    if (Kt2ModelAnimation::Track* track = animation != nullptr ? animation->GetTrack(0) : nullptr) {
      track->play_mode = 2;
    }
    done |= kStepAnimation;
  }
  return done;
}

bool ModelUpdater::Add(ModelUpdateTarget* model) {
  if (model == nullptr || model->updater_linked) return false;
  model->update_frame_flags = 0;
  model->updater_next = nullptr;
  model->updater_linked = true;
  (tail_ != nullptr ? tail_->updater_next : head_) = model;
  tail_ = model;
  ++count_;
  return true;
}

template <typename F>
void ModelUpdater::_Step(uint32_t bit, F&& step) {
  for (ModelUpdateTarget* m = head_; m != nullptr; m = m->updater_next) {
    if ((m->update_frame_flags & bit) != 0) continue;
    if (step(*m)) m->update_frame_flags |= bit;
  }
}

void ModelUpdater::StartAnimations() {
  _Step(kStarted, [](ModelUpdateTarget& m) {
    if (Kt2Model* model = m.GetEngineModel()) model->StartAnimation();
    return true;
  });
}

void ModelUpdater::UpdateSkeletons() {
  _Step(kAnimationApplied, [](ModelUpdateTarget& m) {
    if (Kt2Model* model = m.GetEngineModel()) model->ApplyAnimation(1);
    return true;
  });
  _Step(kSpecialDirection, [](ModelUpdateTarget& m) {
    m.AfterSpecialDirection();
    return true;
  });
  // The foot IK needs this frame's skeleton before it moves the feet.
  _Step(kFootIkSkeleton, [](ModelUpdateTarget& m) {
    if (!m.IsFootIkEnabled()) return false;
    if (Kt2Model* model = m.GetEngineModel()) model->UpdateSkeleton(0);
    return true;
  });
  _Step(kFootIkSkeletonFinished, [](ModelUpdateTarget& m) {
    if (!m.IsFootIkEnabled()) return false;
    if (Kt2Model* model = m.GetEngineModel()) model->FinishSkeleton();
    return true;
  });
  _Step(kFootIkSolved, [](ModelUpdateTarget& m) {
    m.ComputeAndSolveFootIk();
    return true;
  });
  _Step(kFootIkApplied, [](ModelUpdateTarget& m) {
    m.ApplyFootIk();
    return true;
  });
  _Step(kSkeleton, [](ModelUpdateTarget& m) {
    if (Kt2Model* model = m.GetEngineModel()) model->UpdateSkeleton(0);
    return true;
  });
  _Step(kMaterialLights, [](ModelUpdateTarget& m) {
    m.ApplyAllMaterialLightAnimations();
    return true;
  });
}

void ModelUpdater::UpdateCloth(float rate, uint32_t steps) {
  _Step(kCloth, [rate, steps](ModelUpdateTarget& m) {
    if (Kt2Model* model = m.GetEngineModel()) model->UpdateCloth(rate, steps);
    return true;
  });
  _Step(kAbilityUpdate, [](ModelUpdateTarget& m) {
    m.UpdateAbilityEffect();
    return true;
  });
}

void ModelUpdater::FinishFrame() {
  _Step(kWorldMatrices, [](ModelUpdateTarget& m) {
    if (Kt2Model* model = m.GetEngineModel()) model->UpdateWorldMatrices();
    return true;
  });
  _Step(kSkinning, [](ModelUpdateTarget& m) {
    m.FinishSkinning();
    return true;
  });
}

void ModelUpdater::EndFrame() {
  _Step(kAbilityDraw, [](ModelUpdateTarget& m) {
    m.DrawAbilityEffect();
    return true;
  });
  // The cloth jobs of this frame's models are laid onto their joints here.
  Kt2ModelClothManager::ApplyPending();
  Clear();
}

void ModelUpdater::Clear() {
  for (ModelUpdateTarget* m = head_; m != nullptr;) {
    ModelUpdateTarget* next = m->updater_next;
    m->updater_linked = false;
    m->updater_next = nullptr;
    m = next;
  }
  head_ = tail_ = nullptr;
  count_ = 0;
}

}  // namespace Op
