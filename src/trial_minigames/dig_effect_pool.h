#pragma once
// The dig grid's pool of 50 effect flashes ("fl_crash", "fl_hit",
// "fl_penalty_l", "fl_penalty_r"), all loaded before play, ten a frame, so
// that no flash loads while the player digs. An effect asked for while no
// instance is ready is dropped.
//
// Pool states: 0 idle (or ready to play), 1 loading, 2 waiting for the
// instances, 7 releasing. Instance states: 0 not loaded, 1 loading, 2 ready,
// 3 playing, 4 stopping ("fl_stop").
#include <cstddef>
#include <cstdint>

#include "kernel/string_hash.h"

class FlashSlots;
class Kt2ResourceFile;

// The effect flash the owning game supplies (it keeps both alive).
struct DigEffectFlash {
  const void* data = nullptr;
  size_t size = 0;
  Kt2ResourceFile* textures = nullptr;
};

class DigGameEffectPool {
 public:
  static constexpr int32_t kInstanceCount = 50;
  static constexpr int32_t kLoadsPerFrame = 10;
  enum State : int32_t { kIdle = 0, kLoading = 1, kWaiting = 2, kReleasing = 7 };
  enum InstanceState : int32_t { kNotLoaded = 0, kRequested = 1, kReady = 2, kPlaying = 3, kStopping = 4 };

  static constexpr uint32_t kStop = KtStringHash("fl_stop");
  static constexpr uint32_t kHit = KtStringHash("fl_hit");
  static constexpr uint32_t kCrash = KtStringHash("fl_crash");
  static constexpr uint32_t kPenaltyLeft = KtStringHash("fl_penalty_l");
  static constexpr uint32_t kPenaltyRight = KtStringHash("fl_penalty_r");

  DigGameEffectPool();

  // Loading starts with the next Step.
  void Setup(const DigEffectFlash& flash);
  void Step(FlashSlots& flash);
  // Playing instances whose timeline ended go to "fl_stop", stopped ones are ready again.
  void Update(FlashSlots& flash);
  // Plays the label at screen point (x, y) on the first ready instance; false when none is.
  bool Play(FlashSlots& flash, uint32_t label, float x, float y);
  void Finish() { state_ = kReleasing; }
  // Gives every slot back at once (the owner's end).
  void ReleaseAll(FlashSlots& flash);

  int32_t GetState() const { return state_; }
  int32_t GetSlot(int32_t i) const { return slots_[i]; }
  int32_t GetInstanceState(int32_t i) const { return instance_states_[i]; }

 private:
  int32_t state_ = kIdle;
  int32_t slots_[kInstanceCount];
  int32_t instance_states_[kInstanceCount];
  DigEffectFlash flash_;
};
