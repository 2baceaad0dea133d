#pragma once
// One particle of a root's pool: where it is (in the root's local space), how
// it moves, its size, colour and fade, and how long it lives. Dead records
// stay in the pool and are reused by the next spawn.
#include <cstdint>

#include "kernel/engine_math.h"

class GameParticle {
 public:
  // Fade change per unit of time: 20 steps to fade in, 20 to fade out.
  static constexpr float kDefaultFadeSpeed = 0.05f;

  virtual ~GameParticle() = default;

  void SetPosition(const KtVector& value) { position_ = value; }
  void SetVelocity(const KtVector& value) { velocity_ = value; }
  void SetVelocityLimit(const KtVector& value) { velocity_limit_ = value; }
  void SetAcceleration(const KtVector& value) { acceleration_ = value; }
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
  bool Step(float dt);

 private:
  KtVector position_{0.0f, 0.0f, 0.0f, 1.0f};
  KtVector velocity_{0.0f, 0.0f, 0.0f, 1.0f};
  KtVector velocity_limit_{0.0f, 0.0f, 0.0f, 1.0f};
  KtVector acceleration_{0.0f, 0.0f, 0.0f, 1.0f};
  float size_ = 0.0f;
  float fade_ = 0.0f;  // 0..1, multiplies the drawn alpha
  float fade_speed_ = kDefaultFadeSpeed;
  float color_[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  int32_t final_flash_ = 0;
  int32_t alive_ = 0;
  float time_step_ = 1.0f;  // the last step's time
  float age_ = 0.0f;
  float life_ = 0.0f;
  KtVector pulse_offset_{0.0f, 0.0f, 0.0f, 1.0f};
  float pulse_ramp_time_ = 0.0f;
  float pulse_timer_ = 0.0f;
  float pulse_end_ = 0.0f;
};
