#include "flash/game_particle.h"

#include <algorithm>

void GameParticle::SetColor(const float rgba[4]) {
  std::copy(rgba, rgba + 4, color_);
  rgb_bytes_ = ChannelByte(color_[0] * 255.0f) | ChannelByte(color_[1] * 255.0f) << 8 |
               ChannelByte(color_[2] * 255.0f) << 16;
}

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

static_assert(sizeof(GameParticle) == 144, "the pool's records: the drawn and the stepped fields in 128 bytes, then the pulse");
