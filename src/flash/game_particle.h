#pragma once
// One particle of a root's pool: where it is (in the root's local space), how
// it moves, its size, colour and fade, and how long it lives. Dead records
// stay in the pool and are reused by the next spawn.
#include <algorithm>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "kernel/engine_math.h"

// 64-byte aligned and 128 bytes long: each record is two whole cache lines,
// and a step writes only the first of them.
class alignas(64) GameParticle {
 public:
  // Fade change per unit of time: 20 steps to fade in, 20 to fade out.
  static constexpr float kDefaultFadeSpeed = 0.05f;

  void SetPosition(const KtVector& value) { position_ = value; }
  void SetVelocity(const KtVector& value) { velocity_ = value; }
  void SetVelocityLimit(const KtVector& value) { _SetAxes(velocity_limit_, value); }
  void SetAcceleration(const KtVector& value) { _SetAxes(acceleration_, value); }
  void SetColor(const float rgba[4]);
  void SetSize(float size) { size_ = size; }
  void SetLife(float life) { life_ = life; }
  void SetAlive(int32_t alive) { alive_ = alive; }
  void SetFinalFlash(int32_t final_flash) { final_flash_ = final_flash; }
  // A temporary addition to the velocity: it ramps in over `ramp_time`, holds
  // until `end` and ramps out over `ramp_time` again; the timer restarts at 0.
  void SetPulse(const KtVector& offset, float ramp_time, float end);

  const KtVector& GetPosition() const { return position_; }
  const KtVector& GetVelocity() const { return velocity_; }
  const float* GetColor() const { return color_; }
  uint32_t GetRgbBytes() const { return rgb_bytes_; }
  // A channel x 255 truncated to its byte, without clamping (as the effects were tuned).
  static uint32_t ChannelByte(float value) {
    if (!(value < 2147483520.0f && value > -2147483520.0f)) return 0;
    return uint32_t(int32_t(value)) & 0xFFu;
  }
  // The draw's 20 bytes of this particle: x, y, z, size, then the colour's
  // bytes with draw alpha x fade x colour alpha x 255 in the top byte.
  void GetDrawRecord(float draw_alpha, uint8_t out[20]) const {
    const uint32_t packed = rgb_bytes_ | ChannelByte(draw_alpha * fade_ * color_[3] * 255.0f) << 24;
#if defined(__SSE2__)
    // x, y, z from the position, the size in the fourth lane: one store.
    const __m128 at = _mm_load_ps(&position_.x);
    const __m128 z_size = _mm_shuffle_ps(at, _mm_set_ss(size_), _MM_SHUFFLE(0, 0, 2, 2));
    _mm_storeu_ps(reinterpret_cast<float*>(out), _mm_shuffle_ps(at, z_size, _MM_SHUFFLE(2, 0, 1, 0)));
#else
    const float record[4] = {position_.x, position_.y, position_.z, size_};
    std::memcpy(out, record, 16);
#endif
    std::memcpy(out + 16, &packed, 4);
  }
  float GetSize() const { return size_; }
  float GetFade() const { return fade_; }
  float GetAge() const { return age_; }
  float GetLife() const { return life_; }
  int32_t GetFinalFlash() const { return final_flash_; }
  int32_t IsAlive() const { return alive_; }

  // A fresh life: fade 0 at the default speed, age 0, no pulse.
  void Start(const KtVector& position, const KtVector& velocity, const KtVector& limit, const KtVector& acceleration,
             float size, const float color[4], float life, int32_t final_flash);
  // One step of `dt` for a living particle; true when it died in this step.
  // Inline: the root steps every particle of its pool each logic frame.
  inline bool Step(float dt);

 private:
  // A falling axis stops at its limit from above, a rising one from below; an
  // axis without acceleration is not limited.
  static float _Limited(float velocity, float acceleration, float limit) {
    if (acceleration < 0.0f && velocity < limit) return limit;
    if (acceleration > 0.0f && velocity > limit) return limit;
    return velocity;
  }
  // The limit, the acceleration and the pulse offset have no w that anyone reads.
  static void _SetAxes(float (&axes)[3], const KtVector& value) {
    axes[0] = value.x;
    axes[1] = value.y;
    axes[2] = value.z;
  }

  // The pool is walked every frame. What a step changes is in the first
  // line, so that only that one goes back to memory; the second is only read
  // (but in a pulse, a final flash and a spawn).
  int32_t alive_ = 0;
  float fade_ = 0.0f;  // 0..1, multiplies the drawn alpha
  float age_ = 0.0f;
  float life_ = 0.0f;
  KtVector position_{0.0f, 0.0f, 0.0f, 1.0f};  // in the root's local space
  KtVector velocity_{0.0f, 0.0f, 0.0f, 1.0f};
  float fade_speed_ = kDefaultFadeSpeed;
  float size_ = 0.0f;  // half the quad's edge
  // The colour's red, green and blue as the draw packs them (a channel x 255
  // truncated to its byte), made when the colour is set: a quad's vertices
  // then pack only the fading alpha.
  uint32_t rgb_bytes_ = 0x00FFFFFFu;
  float pulse_end_ = 0.0f;
  float color_[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  // Three floats each, each followed by more of the record: the step loads
  // them four at a time and masks off the fourth lane.
  float velocity_limit_[3] = {0.0f, 0.0f, 0.0f};
  float acceleration_[3] = {0.0f, 0.0f, 0.0f};
  float pulse_offset_[3] = {0.0f, 0.0f, 0.0f};
  int32_t final_flash_ = 0;
  float pulse_ramp_time_ = 0.0f;
  float pulse_timer_ = 0.0f;
};

inline bool GameParticle::Step(float dt) {
#if defined(__SSE2__)
  // The three axes at once, lane for lane the same operations as below: the
  // sum, the limit where the acceleration points past it, then the move. The
  // fourth lane of the three-float fields is the field after them, masked to 0.
  const __m128 xyz = _mm_castsi128_ps(_mm_set_epi32(0, -1, -1, -1));
  const __m128 acceleration = _mm_and_ps(xyz, _mm_loadu_ps(acceleration_));
  const __m128 limit = _mm_and_ps(xyz, _mm_loadu_ps(velocity_limit_));
  const __m128 zero = _mm_setzero_ps();
  __m128 velocity = _mm_add_ps(_mm_load_ps(&velocity_.x), acceleration);
  const __m128 limited = _mm_or_ps(_mm_and_ps(_mm_cmplt_ps(acceleration, zero), _mm_cmplt_ps(velocity, limit)),
                                   _mm_and_ps(_mm_cmpgt_ps(acceleration, zero), _mm_cmpgt_ps(velocity, limit)));
  velocity = _mm_or_ps(_mm_andnot_ps(limited, velocity), _mm_and_ps(limited, limit));
  velocity = _mm_or_ps(_mm_and_ps(xyz, velocity), _mm_set_ps(1.0f, 0.0f, 0.0f, 0.0f));  // w = 1
  _mm_store_ps(&velocity_.x, velocity);

  __m128 moving = velocity;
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
    moving = _mm_add_ps(moving, _mm_mul_ps(_mm_and_ps(xyz, _mm_loadu_ps(pulse_offset_)), _mm_set1_ps(share)));
  }
  // The position's w is kept as it is.
  const __m128 position = _mm_load_ps(&position_.x);
  const __m128 moved = _mm_add_ps(position, _mm_mul_ps(_mm_set1_ps(dt), moving));
  _mm_store_ps(&position_.x, _mm_or_ps(_mm_and_ps(xyz, moved), _mm_andnot_ps(xyz, position)));
#else
  // The acceleration is added once per step, whatever its length.
  velocity_.x = _Limited(velocity_.x + acceleration_[0], acceleration_[0], velocity_limit_[0]);
  velocity_.y = _Limited(velocity_.y + acceleration_[1], acceleration_[1], velocity_limit_[1]);
  velocity_.z = _Limited(velocity_.z + acceleration_[2], acceleration_[2], velocity_limit_[2]);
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
    moving.x += pulse_offset_[0] * share;
    moving.y += pulse_offset_[1] * share;
    moving.z += pulse_offset_[2] * share;
  }
  position_.x += dt * moving.x;
  position_.y += dt * moving.y;
  position_.z += dt * moving.z;
#endif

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
