#pragma once
// Crash: the screen shatter. The story clears it, waits for its ready word and
// starts it with a pattern at a point of the 1920 x 1080 screen. The shards
// (three layers of sprites) come with their own work; until then the effect
// is ready at once after a clear, keeps what it was asked, and a started
// shatter runs its length in logic frames (Update) before it reports ready.
#include <cstdint>

#include "kernel/lazy_singleton.h"

class Crash : public KtLazySingleton<Crash> {
 public:
  static constexpr const char* kSingletonName = "Crash";

  // Releases the shards of the three layers and resets the effect.
  void Clear();
  // 1 once the effect can start (after Clear).
  int32_t IsReady() const { return ready_; }
  void Start(int32_t pattern, float x, float y);
  // One logic frame of a started shatter (the per-frame 2D services).
  void Update();
  static constexpr int32_t kShatterFrames = 60;

  int32_t GetClearCount() const { return clears_; }
  int32_t GetStartCount() const { return starts_; }
  int32_t GetPattern() const { return pattern_; }
  float GetX() const { return x_; }
  float GetY() const { return y_; }

 private:
  friend class KtLazySingleton<Crash>;
  Crash() = default;
  int32_t ready_ = 1;
  int32_t clears_ = 0;
  int32_t starts_ = 0;
  int32_t pattern_ = -1;
  int32_t frames_left_ = 0;
  float x_ = 0.0f, y_ = 0.0f;
};
