#include "trial_minigames/theory_arming_enemy_effect_ep6.h"

#include <cmath>
#include <cstdio>

#include "trial_minigames/theory_arming_enemy_ep6.h"
#include "trial_minigames/theory_arming_flash_set.h"
#include "trial_minigames/theory_arming_tables.h"

namespace {
enum Column : int32_t { kJoint = 1, kOffset = 2, kScale = 3 };
}  // namespace

TheoryArmingEnemyEffectEp6::~TheoryArmingEnemyEffectEp6() { Release(); }

void TheoryArmingEnemyEffectEp6::Load(int32_t stage_index) {
  layer_ = stage_index == 5 ? -1 : 10;
  state_ = kLoading;
}

void TheoryArmingEnemyEffectEp6::Update(const TheoryEnemyEffectEp6Table& table) {
  switch (state_) {
    case kLoading:
      if (library_ < 0) library_ = flash_.Load(kLibrary, layer_, kPriority);
      if (library_ < 0 || flash_.IsLoaded(library_)) state_ = kCreating;
      return;
    case kCreating: {
      const DataTableRow row = table.FindRow("EFFECT000");
      const char* joint = row.GetString(kJoint);
      std::snprintf(joint_, sizeof(joint_), "%s", joint != nullptr ? joint : "");
      offset_ = row.GetF32(kOffset);
      scale_ = row.IsValid() ? row.GetF32(kScale) : 1.0f;
      if (library_ >= 0) instance_ = flash_.CreateInstance(library_, 0, kPriority);
      state_ = kReady;
      return;
    }
    default:
      break;
  }
  if (state_ < kShown || state_ >= kReleased) return;
  if (state_ == kHiding && --hide_countdown_ <= 0) {
    if (instance_ >= 0) flash_.SetVisible(instance_, false);
    visible_ = false;
    state_ = kReady;
    return;
  }
  float joint[3];
  if (slot_ < 0 || !model_.GetJointPosition(slot_, joint_, joint)) return;
  float camera[3];
  model_.GetCameraPosition(camera);
  // Camera 0 reads 0 while it is being set up: the last real position stands.
  if (camera[0] != 0.0f || camera[1] != 0.0f || camera[2] != 0.0f) {
    for (int i = 0; i < 3; ++i) last_camera_[i] = camera[i];
    has_camera_ = true;
  }
  if (!has_camera_) return;
  float away[3];
  for (int i = 0; i < 3; ++i) away[i] = joint[i] - last_camera_[i];
  const float length = std::sqrt(away[0] * away[0] + away[1] * away[1] + away[2] * away[2]);
  for (int i = 0; i < 3; ++i) position_[i] = joint[i] + (length > 0.0f ? away[i] / length * offset_ : 0.0f);
  if (instance_ >= 0) {
    const float rotation[3] = {90.0f, 0.0f, 0.0f};
    const float scale[3] = {scale_, scale_, 1.0f};
    flash_.Place3d(instance_, position_, rotation, scale);
  }
}

void TheoryArmingEnemyEffectEp6::Show() {
  if (state_ != kReady) return;
  if (instance_ >= 0) {
    flash_.SetVisible(instance_, true);
    flash_.Play(instance_, "fl_in");
  }
  visible_ = true;
  state_ = kShown;
}

void TheoryArmingEnemyEffectEp6::Hide() {
  if (state_ != kShown) return;
  hide_countdown_ = kHideFrames;
  state_ = kHiding;
}

void TheoryArmingEnemyEffectEp6::Release() {
  if (instance_ >= 0) flash_.Release(instance_);
  if (library_ >= 0) flash_.Release(library_);
  instance_ = library_ = -1;
  visible_ = false;
  if (state_ != kIdle) state_ = kReleased;
}
