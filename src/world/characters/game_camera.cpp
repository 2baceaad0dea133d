// A game camera's tweens and shake, one step a logic frame.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "kernel/random.h"
#include "media/pad.h"
#include "world/characters/camera_manager.h"

namespace {

constexpr float kPi = 3.14159265358979f;
// What an exponential ease-out leaves to travel at its last frame.
constexpr float kPositionRest = 0.001f;
constexpr float kCornerRest = 0.1f;
constexpr float kAngleRest = 0.1f;
// An angle difference below this lands at once under the ease-out.
constexpr float kAngleJump = 0.001f;

// The share of the way covered at t for curves 0-3 (t itself, of course, for
// linear); -1 for a mode that is none of them.
float Share(int32_t mode, float t) {
  switch (mode) {
    case GameCamera::kLinear: return t;
    case GameCamera::kSine: return (std::sin(t * kPi - kPi / 2.0f) + 1.0f) * 0.5f;
    case GameCamera::kSmoothstep: return t * t * (3.0f - 2.0f * t);
    case GameCamera::kSmootherstep: return t * t * t * (t * (6.0f * t - 15.0f) + 10.0f);
    default: return -1.0f;
  }
}

// A vector of `n` components from s along d at t; `rest` is the ease-out's
// distance left at t = 1 (over the vector's whole length).
void Vector(const float* s, const float* d, int32_t n, int32_t mode, float t, float rest, float* out) {
  if (mode == GameCamera::kEaseOut) {
    float squared = 0.0f;
    for (int32_t i = 0; i < n; ++i) squared += d[i] * d[i];
    const float distance = std::sqrt(squared);
    // No way to go: it stands on its target.
    const float left = distance > 0.0f ? std::pow(rest / distance, t) : 0.0f;
    for (int32_t i = 0; i < n; ++i) out[i] = s[i] + d[i] - d[i] * left;
    return;
  }
  const float share = Share(mode, t);
  for (int32_t i = 0; i < n; ++i) out[i] = share < 0.0f ? s[i] : s[i] + d[i] * share;
}

float Angle(float s, float d, int32_t mode, float t) {
  if (mode == GameCamera::kEaseOut) {
    const float distance = std::fabs(d);
    if (distance < kAngleJump) return s + d;
    return s + d - d * std::pow(kAngleRest / distance, t);
  }
  const float share = Share(mode, t);
  return share < 0.0f ? s : s + d * share;
}

// The yaw's difference the shorter way round (|d| <= 180).
float WrappedYaw(float s, float e) {
  const float d = e - s;
  return d - 360.0f * std::floor(d / 360.0f + 0.5f);
}

}  // namespace

void GameCamera::Reset() {
  fov_ = kDefaultFieldOfView;
  position_[0] = position_[1] = position_[2] = 0.0f;
  position_[3] = 1.0f;
  std::fill(std::begin(displacement_), std::end(displacement_), 0.0f);
  pitch_ = yaw_ = roll_ = spare_ = 0.0f;
  std::copy(kDefaultQuad, kDefaultQuad + kRectWords, source_);
  std::copy(kDefaultQuad, kDefaultQuad + kRectWords, screen_);
  start_ = target_ = _Current();
  near_ = kDefaultNear;
  far_ = kDefaultFar;
  for (Tween& tween : tweens_) tween.length = tween.counter = 0;
  shake_amplitude_ = shake_counter_ = shake_length_ = 0.0f;
  std::fill(std::begin(shake_offset_), std::end(shake_offset_), 0.0f);
  debug_offset_[0] = debug_offset_[1] = debug_offset_[2] = 0.0f;
  debug_offset_[3] = 1.0f;
  std::fill(std::begin(debug_angles_), std::end(debug_angles_), 0.0f);
}

GameCamera::Values GameCamera::_Current() const {
  Values v;
  std::copy(position_, position_ + 4, v.position);
  v.pitch = pitch_, v.yaw = yaw_, v.roll = roll_, v.spare = spare_;
  v.fov = fov_;
  std::copy(source_, source_ + kRectWords, v.source);
  std::copy(screen_, screen_ + kRectWords, v.screen);
  return v;
}

void GameCamera::_Start(TweenSlot slot, uint32_t frames, int32_t mode) {
  tweens_[slot].length = frames;
  tweens_[slot].counter = 0;
  tweens_[slot].mode = mode;
}

void GameCamera::TweenPosition(float x, float y, float z, float w, uint32_t frames, int32_t mode) {
  std::copy(position_, position_ + 4, start_.position);
  const float target[4] = {x, y, z, w};
  std::copy(target, target + 4, target_.position);
  _Start(kPosition, frames, mode);
  if (frames == 0) {
    std::copy(target, target + 4, position_);
    std::fill(std::begin(displacement_), std::end(displacement_), 0.0f);
  }
  _Pose();
}

void GameCamera::TweenPitch(float target, uint32_t frames, int32_t mode) {
  start_.pitch = pitch_, target_.pitch = target;
  _Start(kPitch, frames, mode);
  if (frames == 0) pitch_ = target;
  _Pose();
}

void GameCamera::TweenYaw(float target, uint32_t frames, int32_t mode) {
  start_.yaw = yaw_, target_.yaw = target;
  _Start(kYaw, frames, mode);
  if (frames == 0) yaw_ = target;
  _Pose();
}

void GameCamera::TweenRoll(float target, uint32_t frames, int32_t mode) {
  start_.roll = roll_, target_.roll = target;
  _Start(kRoll, frames, mode);
  if (frames == 0) roll_ = target;
  _Pose();
}

void GameCamera::TweenFov(float target, uint32_t frames, int32_t mode) {
  start_.fov = fov_, target_.fov = target;
  _Start(kFov, frames, mode);
  if (frames == 0) fov_ = target;
}

void GameCamera::TweenSourceQuad(const float (&corners)[kRectWords], uint32_t frames, int32_t mode) {
  std::copy(source_, source_ + kRectWords, start_.source);
  std::copy(corners, corners + kRectWords, target_.source);
  _Start(kSourceQuad, frames, mode);
  if (frames == 0) std::copy(corners, corners + kRectWords, source_);
}

void GameCamera::TweenScreenQuad(const float (&corners)[kRectWords], uint32_t frames, int32_t mode) {
  std::copy(screen_, screen_ + kRectWords, start_.screen);
  std::copy(corners, corners + kRectWords, target_.screen);
  _Start(kScreenQuad, frames, mode);
  if (frames == 0) std::copy(corners, corners + kRectWords, screen_);
}

bool GameCamera::IsTweenFinished() const {
  for (const Tween& tween : tweens_) {
    if (tween.counter != tween.length) return false;
  }
  return true;
}

void GameCamera::_StepTweens() {
  for (int32_t slot = 0; slot < kTweenSlots; ++slot) {
    Tween& tween = tweens_[slot];
    if (tween.counter >= tween.length) continue;
    ++tween.counter;
    const bool last = tween.counter >= tween.length;
    const float t1 = static_cast<float>(tween.counter) / static_cast<float>(tween.length);
    const float t0 = static_cast<float>(tween.counter - 1) / static_cast<float>(tween.length);
    switch (slot) {
      case kPosition: {
        if (last) {
          // w rides along untouched by the curve.
          std::copy(target_.position, target_.position + 4, position_);
          std::fill(std::begin(displacement_), std::end(displacement_), 0.0f);
          break;
        }
        float d[3], before[3], after[3];
        for (int32_t i = 0; i < 3; ++i) d[i] = target_.position[i] - start_.position[i];
        Vector(start_.position, d, 3, tween.mode, t0, kPositionRest, before);
        Vector(start_.position, d, 3, tween.mode, t1, kPositionRest, after);
        for (int32_t i = 0; i < 3; ++i) {
          position_[i] = after[i];
          displacement_[i] = before[i] - after[i];
        }
        break;
      }
      case kPitch:
        pitch_ = last ? target_.pitch : Angle(start_.pitch, target_.pitch - start_.pitch, tween.mode, t1);
        break;
      case kYaw:
        // The last frame stores the target as given, not its wrapped twin.
        yaw_ = last ? target_.yaw : Angle(start_.yaw, WrappedYaw(start_.yaw, target_.yaw), tween.mode, t1);
        break;
      case kRoll:
        roll_ = last ? target_.roll : Angle(start_.roll, target_.roll - start_.roll, tween.mode, t1);
        break;
      case kFov:
        fov_ = last ? target_.fov : Angle(start_.fov, target_.fov - start_.fov, tween.mode, t1);
        break;
      case kSourceQuad:
      case kScreenQuad: {
        const float* s = slot == kSourceQuad ? start_.source : start_.screen;
        const float* e = slot == kSourceQuad ? target_.source : target_.screen;
        float* now = slot == kSourceQuad ? source_ : screen_;
        if (last) {
          std::copy(e, e + kRectWords, now);
          break;
        }
        // Each corner eases over its own distance.
        for (int32_t c = 0; c < 4; ++c) {
          const float d[2] = {e[2 * c] - s[2 * c], e[2 * c + 1] - s[2 * c + 1]};
          Vector(s + 2 * c, d, 2, tween.mode, t1, kCornerRest, now + 2 * c);
        }
        break;
      }
      default: break;
    }
  }
}

void GameCamera::StartShake(float amplitude, int32_t frames) {
  shake_amplitude_ = amplitude;
  shake_counter_ = 0.0f;
  shake_length_ = static_cast<float>(frames);
}

void GameCamera::StopShake(int32_t frames) {
  if (frames > 0) {
    shake_counter_ = 0.0f;
    shake_length_ = static_cast<float>(frames);
  } else {
    shake_amplitude_ = 0.0f;
  }
}

void GameCamera::_StepShake() {
  if (shake_amplitude_ <= 0.0f) {
    std::fill(std::begin(shake_offset_), std::end(shake_offset_), 0.0f);
    return;
  }
  float amplitude = shake_amplitude_;
  if (shake_length_ > 0.0f) {
    shake_counter_ = std::min(shake_counter_ + 1.0f, shake_length_);
    amplitude = shake_amplitude_ * (shake_length_ - shake_counter_) / shake_length_;
  }
  if (amplitude > 0.0f) {
    // Drawn in this order from the game's one generator.
    shake_offset_[0] = RandomFloatRange(-amplitude, amplitude);
    shake_offset_[1] = RandomFloatRange(-amplitude, amplitude);
    shake_offset_[2] = RandomFloatRange(-amplitude, amplitude);
  } else {
    std::fill(std::begin(shake_offset_), std::end(shake_offset_), 0.0f);
  }
  if (shake_length_ > 0.0f && shake_counter_ >= shake_length_) shake_amplitude_ = 0.0f;
}

namespace {

constexpr uint32_t kPadL1 = 0x100, kPadR1 = 0x200, kPadL3 = 0x100000, kPadR3 = 0x200000;
constexpr float kDegrees = kPi / 180.0f;

// Into [0, 360) by one turn either way (the stick moves it a few degrees a frame).
float OneTurnIn(float degrees) {
  if (degrees < 0.0f) return degrees + 360.0f;
  if (degrees >= 360.0f) return degrees - 360.0f;
  return degrees;
}

}  // namespace

void GameCamera::_StepDebug(const KtPad& pad) {
  if ((pad.GetTrigger() & kPadR3) != 0) {
    debug_angles_[0] = debug_angles_[1] = 0.0f;
  } else {
    debug_angles_[1] = OneTurnIn(debug_angles_[1] + pad.GetAxis(kKtPadAxisRightX) * debug_turn_speed_);
    debug_angles_[0] =
        std::clamp(debug_angles_[0] + pad.GetAxis(kKtPadAxisRightY) * debug_turn_speed_, -90.0f, 90.0f);
  }
  if ((pad.GetTrigger() & kPadL3) != 0) {
    debug_offset_[0] = debug_offset_[1] = debug_offset_[2] = 0.0f;
    debug_offset_[3] = 1.0f;
    return;
  }
  // Forward along the heading, then sideways a quarter turn from it.
  const float heading = 360.0f - OneTurnIn(std::fmod(yaw_ + debug_angles_[1], 360.0f));
  const float forward = -pad.GetAxis(kKtPadAxisLeftY) * debug_move_speed_;
  debug_offset_[0] -= forward * std::sin(heading * kDegrees);
  debug_offset_[2] += forward * std::cos(heading * kDegrees);
  const float side_heading = OneTurnIn(std::fmod(heading + 90.0f, 360.0f));
  const float side = -pad.GetAxis(kKtPadAxisLeftX) * debug_move_speed_;
  debug_offset_[0] -= side * std::sin(side_heading * kDegrees);
  debug_offset_[2] += side * std::cos(side_heading * kDegrees);
  if ((pad.GetHeld() & kPadL1) != 0) {
    debug_offset_[1] -= debug_move_speed_;
  } else if ((pad.GetHeld() & kPadR1) != 0) {
    debug_offset_[1] += debug_move_speed_;
  }
}

void GameCamera::Update(const KtPad* pad) {
  if (enabled_) {
    _StepTweens();
    _StepShake();
  }
  if (debug_on_ && pad != nullptr) _StepDebug(*pad);
  if (posed_by_angles_) _Pose();
}

void GameCamera::_Pose() {
  posed_by_angles_ = true;
  // Wrapped into [-pi, pi) before the sines, as the angles may run past a turn.
  auto radians = [](float degrees) {
    const float x = degrees * kDegrees;
    return x - 2.0f * kPi * std::floor(x / (2.0f * kPi) + 0.5f);
  };
  const float debug = debug_on_ ? 1.0f : 0.0f;
  const float p = radians(pitch_ + debug * debug_angles_[0]);
  const float y = radians(yaw_ + debug * debug_angles_[1]);
  const float r = radians(roll_ + debug * debug_angles_[2]);
  const float forward[3] = {std::cos(p) * std::sin(y), -std::sin(p), std::cos(p) * std::cos(y)};
  // The debug offset moves the eye alone.
  look_at_.SetEye(position_[0] + debug * debug_offset_[0], position_[1] + debug * debug_offset_[1],
                  position_[2] + debug * debug_offset_[2]);
  look_at_.SetTarget(position_[0] + 100.0f * forward[0], position_[1] + 100.0f * forward[1],
                     position_[2] + 100.0f * forward[2]);
  look_at_.SetUp(std::sin(p) * std::sin(y), std::cos(p), std::sin(p) * std::cos(y));
  look_at_.SetRoll(r);
}

void CameraManager::Update(const KtPad* pad) {
  for (GameCamera& camera : cameras_) camera.Update(pad);
}
