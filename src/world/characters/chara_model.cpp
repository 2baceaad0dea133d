#include "world/characters/chara_model.h"

#include <new>

#include "world/characters/chara_model_manager.h"

namespace {

constexpr int32_t kFirstHeadingChara = 35;
constexpr int32_t kLastHeadingChara = 39;
uint32_t g_next_identity = 1;  // models are made on the logic thread only

}  // namespace

CharaModel::CharaModel(int32_t chara, int32_t animation)
    : identity_(g_next_identity++), chara_(chara), animation_(animation) {}

CharaModel::~CharaModel() {
  delete motion_;
  delete extra_motion_;
}

void CharaModel::FinishLoads() {
  if (failed_) return;
  loaded_ = true;
  if (pending_animation_ >= 0) pending_loaded_ = true;
}

void CharaModel::LoadAnimation(int32_t /*chara*/, int32_t animation, int32_t /*flag*/) {
  pending_animation_ = animation;
  pending_loaded_ = false;
  if (!CharaModelManager::IsBackgroundHeld()) FinishLoads();
}

void CharaModel::ApplyAnimation(int32_t /*chara*/, int32_t animation) {
  if (animation != pending_animation_ || !pending_loaded_) return;
  animation_ = animation;
  pending_animation_ = -1;
  pending_loaded_ = false;
}

void CharaModel::CancelAnimationLoad(int32_t /*flag*/) {
  pending_animation_ = -1;
  pending_loaded_ = false;
}

void CharaModel::StartAnimType(int32_t type, float speed, float /*offset*/) {
  if (releasing_) return;
  anim_type_ = type;
  anim_type_frames_ = speed > 0.0f ? static_cast<int32_t>(kAnimTypeFrames / speed) : 0;
}

void CharaModel::ResetAnimType() {
  anim_type_ = -1;
  anim_type_frames_ = 0;
  alpha_ = 1.0f;
  for (float& f : color_factor) f = 1.0f;
}

void CharaModel::StartFade(int32_t kind, float speed, float delay) {
  if (fade_ != kFadeNone) return;
  const bool fade_in = kind == kFadeIn;
  if (!fade_in && kind != kFadeOut && kind != kFadeOut + 1) return;
  if (speed <= 0.0f) {
    alpha_ = fade_in ? 1.0f : 0.0f;
    return;
  }
  // A whole fade is 60 units, run at `speed` units a frame after the delay.
  fade_ = fade_in ? kFadeIn : kFadeOut;
  fade_speed_ = speed;
  fade_progress_ = -delay;
  alpha_ = fade_in ? 0.0f : 1.0f;
}

void CharaModel::StartReaction(int32_t kind, float speed, float delay) {
  if (releasing_) return;
  fade_ = kFadeNone;
  alpha_ = 1.0f;
  reaction_.Start(kind, speed, delay);
}

void CharaModel::PlayMotion(int32_t motion, float speed, int32_t /*flag*/) {
  if (motion == played_motion_) return;
  played_motion_ = motion;
  played_motion_speed_ = speed;
}

void CharaModel::SetEffectBits(int32_t on, int32_t bit) {
  const uint32_t mask = bit < 0 ? 0x7u : (bit <= 2 ? 1u << bit : 0u);
  effect_bits_ = on != 0 ? (effect_bits_ | mask) : (effect_bits_ & ~mask);
}

int32_t CharaModel::SetPositionPoint(int32_t point) {
  CharaPoint p;
  const CharaModelManager* manager = CharaModelManager::GetInstance();
  if (manager == nullptr || !manager->LookupPoint(point, &p)) return 0;
  for (int32_t i = 0; i < 3; ++i) {
    position[i] = p.position[i];
    rotation[i] = p.rotation[i];
  }
  if (p.billboard != 0) billboard_flag = 1;
  return 1;
}

void CharaModel::SetUpAiControl(int32_t battle) {
  if (motion_ == nullptr) motion_ = new (std::nothrow) CharaMotion(this);
  motion_set_ = 0;
  effect_set_ = battle == 1 ? 1 : 0;
}

void CharaModel::SetUpRobotControl() {
  if (motion_ == nullptr) motion_ = new (std::nothrow) CharaMotion(this);
  if (extra_motion_ == nullptr) extra_motion_ = new (std::nothrow) CharaModelExtraMotion;
  motion_set_ = 1;
  effect_set_ = 2;
}

void CharaModel::SetUpCostumeOverlay() { costume_overlay_ = true; }

void CharaModel::SetMoveSpeed(float x, float y, float z) {
  move_speed_[0] = x;
  move_speed_[1] = y;
  move_speed_[2] = z;
  if (chara_ >= kFirstHeadingChara && chara_ <= kLastHeadingChara) heading_ = rotation[1];
}

void CharaModel::Frame() {
  if (anim_type_frames_ > 0) --anim_type_frames_;
  if (fade_ != kFadeNone) {
    fade_progress_ += fade_speed_;
    if (fade_progress_ > 60.0f) fade_progress_ = 60.0f;
    const float done = fade_progress_ < 0.0f ? 0.0f : fade_progress_ / 60.0f;
    alpha_ = fade_ == kFadeIn ? done : 1.0f - done;
    if (done >= 1.0f) fade_ = kFadeNone;
  }
  reaction_.Step();
}
