#include "flash/game_particle.h"

#include <algorithm>
#include <cstddef>

void GameParticle::SetColor(const float rgba[4]) {
  std::copy(rgba, rgba + 4, color_);
  rgb_bytes_ = ChannelByte(color_[0] * 255.0f) | ChannelByte(color_[1] * 255.0f) << 8 |
               ChannelByte(color_[2] * 255.0f) << 16;
}

void GameParticle::SetPulse(const KtVector& offset, float ramp_time, float end) {
  _SetAxes(pulse_offset_, offset);
  pulse_ramp_time_ = ramp_time;
  pulse_end_ = end;
  pulse_timer_ = 0.0f;
}

void GameParticle::Start(const KtVector& position, const KtVector& velocity, const KtVector& limit,
                         const KtVector& acceleration, float size, const float color[4], float life,
                         int32_t final_flash) {
  // In a member, where the private fields' offsets can be named: the step's
  // 16-byte loads and stores of each axis triple with the float after it.
  static_assert(offsetof(GameParticle, size_) == offsetof(GameParticle, position_) + 12 &&
                    offsetof(GameParticle, age_) == offsetof(GameParticle, velocity_) + 12 &&
                    offsetof(GameParticle, life_) == offsetof(GameParticle, velocity_limit_) + 12 &&
                    offsetof(GameParticle, alive_) == offsetof(GameParticle, acceleration_) + 12 &&
                    offsetof(GameParticle, pulse_timer_) == offsetof(GameParticle, pulse_offset_) + 12,
                "the step's four-lane fields");
  static_assert(offsetof(GameParticle, position_) % 16 == 0 && offsetof(GameParticle, velocity_) % 16 == 0 &&
                    offsetof(GameParticle, velocity_limit_) % 16 == 0 &&
                    offsetof(GameParticle, acceleration_) % 16 == 0 && offsetof(GameParticle, pulse_offset_) % 16 == 0,
                "the step's aligned loads");
  // What every step writes is in the first line.
  static_assert(offsetof(GameParticle, position_) == 0 && offsetof(GameParticle, velocity_) + 16 <= 64 &&
                    offsetof(GameParticle, fade_) < 64 && offsetof(GameParticle, velocity_w_) < 64,
                "what a step changes in the first line");
  SetPosition(position);
  SetVelocity(velocity);
  size_ = size;
  SetColor(color);
  life_ = life;
  fade_ = 0.0f;
  fade_speed_ = kDefaultFadeSpeed;
  age_ = 0.0f;
  alive_ = 1;
  _SetAxes(pulse_offset_, KtVector{0.0f, 0.0f, 0.0f, 1.0f});
  pulse_ramp_time_ = pulse_timer_ = pulse_end_ = 0.0f;
  _SetAxes(velocity_limit_, limit);
  _SetAxes(acceleration_, acceleration);
  final_flash_ = final_flash;
}

static_assert(sizeof(GameParticle) == 128 && alignof(GameParticle) == 64, "the pool's records: two cache lines");
