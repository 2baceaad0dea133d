#include "flash/game_particle.h"

#include <algorithm>

void GameParticle::SetColor(const float rgba[4]) { std::copy(rgba, rgba + 4, color_); }

void GameParticle::SetPulse(const KtVector& offset, float ramp_time, float end) {
  pulse_offset_ = offset;
  pulse_ramp_time_ = ramp_time;
  pulse_end_ = end;
  pulse_timer_ = 0.0f;
}

void GameParticle::Start(const KtVector& position, const KtVector& velocity, const KtVector& limit,
                         const KtVector& acceleration, float size, const float color[4], float life,
                         int32_t final_flash) {
  position_ = position;
  velocity_ = velocity;
  size_ = size;
  SetColor(color);
  life_ = life;
  fade_ = 0.0f;
  fade_speed_ = kDefaultFadeSpeed;
  age_ = 0.0f;
  alive_ = 1;
  pulse_offset_ = KtVector{0.0f, 0.0f, 0.0f, 1.0f};
  pulse_ramp_time_ = pulse_timer_ = pulse_end_ = 0.0f;
  velocity_limit_ = limit;
  acceleration_ = acceleration;
  final_flash_ = final_flash;
}

namespace {

// A falling axis stops at its limit from above, a rising one from below; an
// axis without acceleration is not limited.
float Limited(float velocity, float acceleration, float limit) {
  if (acceleration < 0.0f && velocity < limit) return limit;
  if (acceleration > 0.0f && velocity > limit) return limit;
  return velocity;
}

}  // namespace

bool GameParticle::Step(float dt) {
  time_step_ = dt;
  // The acceleration is added once per step, whatever its length.
  velocity_.x = Limited(velocity_.x + acceleration_.x, acceleration_.x, velocity_limit_.x);
  velocity_.y = Limited(velocity_.y + acceleration_.y, acceleration_.y, velocity_limit_.y);
  velocity_.z = Limited(velocity_.z + acceleration_.z, acceleration_.z, velocity_limit_.z);
  velocity_.w = 1.0f;

  KtVector moving = velocity_;
  if (pulse_end_ != 0.0f) {
    pulse_timer_ += dt;
    const float t = pulse_ramp_time_, e = pulse_end_, u = pulse_timer_;
    float share = 0.0f;
    if (u < t) {
      share = u / t;
    } else if (u < e) {
      share = 1.0f;
    } else if (u < t + e) {
      share = (t - (u - e)) / t;
    }
    moving.x += pulse_offset_.x * share;
    moving.y += pulse_offset_.y * share;
    moving.z += pulse_offset_.z * share;
  }
  position_.x += dt * moving.x;
  position_.y += dt * moving.y;
  position_.z += dt * moving.z;

  age_ += dt;
  if (age_ < life_) {
    fade_ = std::min(fade_ + fade_speed_ * dt, 1.0f);
    return false;
  }
  fade_ -= fade_speed_ * dt;
  if (fade_ > 0.0f) return false;
  if (final_flash_ != 0) {
    // One more step at full alpha, gone in the next.
    final_flash_ = 0;
    fade_speed_ = 1.0f;
    fade_ = 1.0f;
    return false;
  }
  fade_ = 0.0f;
  alive_ = 0;
  return true;
}
