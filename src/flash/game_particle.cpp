#include "flash/game_particle.h"

#include <algorithm>
#include <cstddef>

void GameParticle::SetColor(const float rgba[4]) {
  std::copy(rgba, rgba + 4, color_);
  rgb_bytes_ = ChannelByte(color_[0] * 255.0f) | ChannelByte(color_[1] * 255.0f) << 8 |
               ChannelByte(color_[2] * 255.0f) << 16;
}

void GameParticle::SetPulse(const KtVector& offset, float ramp_time, float end) {
  pulse_offset_ = Axes::Of(offset);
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
  pulse_offset_ = Axes{0.0f, 0.0f, 0.0f};
  pulse_ramp_time_ = pulse_timer_ = pulse_end_ = 0.0f;
  velocity_limit_ = Axes::Of(limit);
  acceleration_ = Axes::Of(acceleration);
  final_flash_ = final_flash;
  static_assert(offsetof(GameParticle, velocity_) == 64, "the step's motion starts the second line");
}

static_assert(sizeof(GameParticle) == 128, "the pool's records: two cache lines, the drawn fields in the first");
