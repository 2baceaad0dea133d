#include "world/characters/chara_reaction.h"

#include <cmath>

#include "kernel/degree_math.h"
#include "kernel/random.h"

namespace {

// p brought into [0, range).
float Wrap(float p, float range) {
  float w = std::fmod(p, range);
  if (w < 0.0f) w += range;
  return w;
}

}  // namespace

void CharaReaction::Start(int32_t kind, float speed, float delay) {
  kind_ = kind;
  speed_ = speed;
  running_ = true;
  finished_ = false;
  phase_ = -delay;
  _Reset();
  // A kind that has no move would never finish: it counts as done at once.
  if (speed <= 0.0f || kind < 0 || kind >= kKindCount) finished_ = true;
}

void CharaReaction::Stop() {
  running_ = false;
  _Reset();
}

void CharaReaction::_Reset() {
  visible_ = true;
  for (int32_t i = 0; i < 3; ++i) {
    position_[i] = 0.0f;
    rotation_[i] = 0.0f;
    scale_[i] = 1.0f;
  }
}

float CharaReaction::_End(int32_t kind) {
  switch (kind) {
    case kBounce:
      return 540.0f;
    case kSway:
    case kHop:
    case kSpin:
      return 720.0f;
    case kNod:
    case kSquash:
      return 1440.0f;
    default:
      return 0.0f;
  }
}

float CharaReaction::_Rate(int32_t kind, float p) {
  switch (kind) {
    case kBounce:
      return p < 90.0f ? 8.0f : p < 180.0f ? 9.0f : p < 360.0f ? 10.0f : 11.0f;
    case kSway:
      return 10.0f;
    case kNod:
      return p < 90.0f ? 9.0f : p < 100.0f ? 4.0f : p < 180.0f ? 8.0f : 12.0f;
    case kHop:
      return 8.0f;
    case kSquash:
      return p < 180.0f ? 20.0f : p < 360.0f ? 18.0f : p < 540.0f ? 15.0f : 12.0f;
    case kSpin:
      return (720.0f - p) / 720.0f * 12.0f + 2.0f;
    default:
      return 0.0f;
  }
}

void CharaReaction::_Apply(float p) {
  switch (kind_) {
    case kBounce: {
      const float s = SinDeg(Wrap(p, 180.0f));
      scale_[1] = p < 90.0f    ? s * 1.2f
                  : p < 180.0f ? s * 0.4f + 0.8f
                  : p < 270.0f ? s * 0.3f + 0.8f
                  : p < 360.0f ? s * 0.2f + 0.9f
                  : p < 450.0f ? s * 0.15f + 0.9f
                               : s * 0.05f + 1.0f;
      return;
    }
    case kSway:
      rotation_[2] = SinDeg(p) * (2.0f - p / 360.0f) * 6.0f;
      return;
    case kNod: {
      const float q = float(int32_t(p) % 360);
      const float a = p < 180.0f ? 90.0f : (4.0f - p / 360.0f) * 3.0f;
      rotation_[0] = -(SinDeg(q) * a);
      return;
    }
    case kHop: {
      const float a = p < 180.0f ? 5.0f : 2.0f - p / 360.0f;
      position_[1] = SinDeg(Wrap(p, 180.0f)) * a * 0.1f;
      return;
    }
    case kSquash: {
      const float b = (4.0f - p / 360.0f) * 0.05f;
      scale_[0] = 1.0f + SinDeg(p) * b;
      scale_[1] = 1.0f - SinDeg(p) * b;
      return;
    }
    case kSpin:
      rotation_[1] = Wrap(p, 360.0f);
      return;
    default:
      return;
  }
}

void CharaReaction::Step() {
  if (!running_ || finished_) return;
  _Reset();
  switch (kind_) {
    case kJitter:
      for (float& v : position_) v = RandomFloat(0.01f);
      return;
    case kSlowBreath:
      phase_ = Wrap(phase_ + speed_, 360.0f);
      scale_[1] = 1.0f + SinDeg(phase_) * 0.02f;
      return;
    case kQuickBreath:
      phase_ = Wrap(phase_ + 2.0f * speed_, 180.0f);
      scale_[1] = 1.0f + SinDeg(phase_) * 0.02f;
      return;
    default:
      break;
  }
  const float end = _End(kind_);
  if (phase_ < 0.0f) {
    // The delay: hidden (the bounce also flat) until the phase reaches 0.
    visible_ = false;
    if (kind_ == kBounce) scale_[1] = 0.0f;
    phase_ += speed_;
    return;
  }
  phase_ += speed_ * _Rate(kind_, phase_);
  if (phase_ >= end) {
    phase_ = end;
    finished_ = true;  // the last frame leaves the placement as it is
    return;
  }
  _Apply(phase_);
}
