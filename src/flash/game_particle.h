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

// 64-byte aligned and 128 bytes long: each record is two whole cache lines.
// A step reads both and writes only the first; the first 16 bytes are the
// draw record's position and size as they are stored.
class alignas(64) GameParticle {
 public:
  // Fade change per unit of time: 20 steps to fade in, 20 to fade out.
  static constexpr float kDefaultFadeSpeed = 0.05f;

  void SetPosition(const KtVector& value) {
    _SetAxes(position_, value);
    position_w_ = value.w;
  }
  void SetVelocity(const KtVector& value) {
    _SetAxes(velocity_, value);
    velocity_w_ = value.w;
  }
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

  // By value: x, y and z are stored apart from w.
  KtVector GetPosition() const { return KtVector{position_[0], position_[1], position_[2], position_w_}; }
  KtVector GetVelocity() const { return KtVector{velocity_[0], velocity_[1], velocity_[2], velocity_w_}; }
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
    // x, y, z and the size after them: one load, one store.
    _mm_storeu_ps(reinterpret_cast<float*>(out), _mm_load_ps(position_));
#else
    std::memcpy(out, position_, 12);
    std::memcpy(out + 12, &size_, 4);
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
  // A step's time and what the step makes of it, made once for a walk of a pool.
  struct StepTime {
    explicit StepTime(float dt);
    float dt;
#if defined(__SSE2__)
    __m128 all, age, single;  // dt in every lane, in the age's lane, in the first
#endif
  };
  // One step of `dt` for a living particle; true when it died in this step.
  // Inline: the root steps every particle of its pool each logic frame.
  bool Step(float dt) { return Step(StepTime(dt)); }
  inline bool Step(const StepTime& time);

 private:
  // A falling axis stops at its limit from above, a rising one from below; an
  // axis without acceleration is not limited.
  static float _Limited(float velocity, float acceleration, float limit) {
    if (acceleration < 0.0f && velocity < limit) return limit;
    if (acceleration > 0.0f && velocity > limit) return limit;
    return velocity;
  }
  // value != 0 (true for a NaN), on the bits: no compare that waits for the float unit.
  static bool _Nonzero(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return (bits & 0x7FFFFFFFu) != 0;
  }
  static void _SetAxes(float (&axes)[3], const KtVector& value) {
    axes[0] = value.x;
    axes[1] = value.y;
    axes[2] = value.z;
  }

  // Three axes and a fourth float in each 16 bytes, so that a step works on
  // four lanes at once: the size rides along with the position (and is kept),
  // the age with the velocity (one add moves both), the life with the limit
  // (one compare tells both), alive_ with the acceleration (masked off).
  // First line: what a step changes, and what it reads with it.
  float position_[3] = {0.0f, 0.0f, 0.0f};  // in the root's local space
  float size_ = 0.0f;                       // half the quad's edge
  float velocity_[3] = {0.0f, 0.0f, 0.0f};
  float age_ = 0.0f;
  float velocity_limit_[3] = {0.0f, 0.0f, 0.0f};
  float life_ = 0.0f;
  float fade_ = 0.0f;  // 0..1, multiplies the drawn alpha
  float fade_speed_ = kDefaultFadeSpeed;
  // The colour's red, green and blue as the draw packs them (a channel x 255
  // truncated to its byte), made when the colour is set: a quad's vertices
  // then pack only the fading alpha.
  uint32_t rgb_bytes_ = 0x00FFFFFFu;
  float velocity_w_ = 1.0f;  // 1 after any step
  // Second line: only read by a step (but in a pulse, a final flash and a death).
  float acceleration_[3] = {0.0f, 0.0f, 0.0f};
  int32_t alive_ = 0;
  float color_[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  float pulse_offset_[3] = {0.0f, 0.0f, 0.0f};
  float pulse_timer_ = 0.0f;
  float pulse_ramp_time_ = 0.0f;
  float pulse_end_ = 0.0f;
  int32_t final_flash_ = 0;
  float position_w_ = 1.0f;  // no step moves it
};

inline GameParticle::StepTime::StepTime(float step) : dt(step) {
#if defined(__SSE2__)
  all = _mm_set1_ps(step);
  age = _mm_set_ps(step, 0.0f, 0.0f, 0.0f);
  single = _mm_set_ss(step);
#endif
}

inline bool GameParticle::Step(const StepTime& time) {
  const float dt = time.dt;
  // The pulse's share of its offset at the advanced timer.
  const auto pulse_share = [this, dt] {
    pulse_timer_ += dt;
    const float t = pulse_ramp_time_, e = pulse_end_, u = pulse_timer_;
    if (u < t) return u / t;
    if (u < e) return 1.0f;
    if (u < t + e) return (t - (u - e)) / t;
    return 0.0f;
  };
#if defined(__SSE2__)
  // Lane for lane the operations of the scalar path below, without a branch
  // on whether the life is over (a quarter of a sparkle's steps are past it,
  // in no order the processor could guess).
  const __m128 xyz = _mm_castsi128_ps(_mm_set_epi32(0, -1, -1, -1));
  const __m128 zero = _mm_setzero_ps();
  const __m128 acceleration = _mm_and_ps(xyz, _mm_load_ps(acceleration_));
  // The velocity's sum and, in the fourth lane, the age's.
  __m128 velocity = _mm_add_ps(_mm_load_ps(velocity_), _mm_or_ps(acceleration, time.age));
  const __m128 limit = _mm_load_ps(velocity_limit_);
  const __m128 below = _mm_cmplt_ps(velocity, limit);  // the fourth lane: age < life
  const __m128 limited = _mm_or_ps(_mm_and_ps(_mm_cmplt_ps(acceleration, zero), below),
                                   _mm_and_ps(_mm_cmpgt_ps(acceleration, zero), _mm_cmpgt_ps(velocity, limit)));
  velocity = _mm_or_ps(_mm_andnot_ps(limited, velocity), _mm_and_ps(limited, limit));
  _mm_store_ps(velocity_, velocity);
  velocity_w_ = 1.0f;

  __m128 moving = _mm_and_ps(xyz, velocity);
  if (_Nonzero(pulse_end_))
    moving = _mm_add_ps(moving, _mm_mul_ps(_mm_and_ps(xyz, _mm_load_ps(pulse_offset_)), _mm_set1_ps(pulse_share())));
  const __m128 at = _mm_load_ps(position_);
  const __m128 moved = _mm_add_ps(at, _mm_mul_ps(time.all, moving));
  // x, y, z moved; the size taken from before (not added to).
  _mm_store_ps(position_, _mm_shuffle_ps(moved, _mm_unpackhi_ps(moved, at), _MM_SHUFFLE(3, 0, 1, 0)));

  // Both fades, and the one for this side of the life kept.
  const __m128 speed = _mm_mul_ss(_mm_load_ss(&fade_speed_), time.single);
  const __m128 fade = _mm_load_ss(&fade_);
  const __m128 rising = _mm_min_ss(_mm_set_ss(1.0f), _mm_add_ss(fade, speed));  // std::min(fade + speed, 1)
  const __m128 falling = _mm_sub_ss(fade, speed);
  const __m128 living = _mm_shuffle_ps(below, below, _MM_SHUFFLE(3, 3, 3, 3));
  const __m128 faded = _mm_or_ps(_mm_and_ps(living, rising), _mm_andnot_ps(living, falling));
  _mm_store_ss(&fade_, faded);
  // Past the life with nothing left to fade (a fade that is not a number too).
  if ((_mm_movemask_ps(_mm_andnot_ps(living, _mm_cmpngt_ss(faded, zero))) & 1) == 0) return false;
#else
  // The acceleration is added once per step, whatever its length.
  for (int32_t i = 0; i < 3; ++i)
    velocity_[i] = _Limited(velocity_[i] + acceleration_[i], acceleration_[i], velocity_limit_[i]);
  velocity_w_ = 1.0f;
  float moving[3] = {velocity_[0], velocity_[1], velocity_[2]};
  if (_Nonzero(pulse_end_)) {
    const float share = pulse_share();
    for (int32_t i = 0; i < 3; ++i) moving[i] += pulse_offset_[i] * share;
  }
  for (int32_t i = 0; i < 3; ++i) position_[i] += dt * moving[i];

  age_ += dt;
  if (age_ < life_) {
    fade_ = std::min(fade_ + fade_speed_ * dt, 1.0f);
    return false;
  }
  fade_ -= fade_speed_ * dt;
  if (fade_ > 0.0f) return false;
#endif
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
