#pragma once
// HitReactions: up to three short hit marks, each with its sounds, that the
// trial HUD shows where a shot lands. The nonstop debate owns one set, adds a
// reaction for each hit, steps them once per logic frame and clears a
// reaction's active flag once it has handled the landed shot.
//
// Logic thread only.
#include <cstdint>

class TrialHudLink;
class TrialSoundCalls;

class HitReaction {
 public:
  enum Step : int32_t { kIdle = 0, kStart = 1, kRunning = 2 };
  // Start: its sound, the weapon look and the hit mark; then wait for the mark.
  void Update(TrialHudLink& hud, TrialSoundCalls& sounds);

  int32_t kind = 0;  // 0-3
  int32_t step = kIdle;
  int32_t index = 0;  // its slot, 0-2
  int32_t active = 0;
  int32_t done = 0;
  float x = 0.0f, y = 0.0f;  // on the virtual screen
};

class HitReactions {
 public:
  static constexpr int32_t kSlotCount = 3;
  static constexpr int32_t kCooldownFrames = 5;
  static constexpr int32_t kKindCount = 4;
  static constexpr int32_t kHitMarkEffect = 14;  // the debate HUD's hit mark

  HitReactions() = default;
  ~HitReactions();
  HitReactions(const HitReactions&) = delete;
  HitReactions& operator=(const HitReactions&) = delete;

  // Starts a reaction of `kind` at the point in the first free slot: the
  // slot, or -1 while the last one is under 5 frames old, with all three
  // slots taken, or for a kind outside 0-3.
  int32_t Add(int32_t kind, const float point[2]);
  // The cooldown runs down; each reaction steps, and goes once it is no longer active.
  void Update(TrialHudLink& hud, TrialSoundCalls& sounds);
  // The slot of the first active reaction that is done (its point in `out`), or -1.
  int32_t FirstDone(float out[2]) const;
  bool NoneActive() const;
  HitReaction* Get(int32_t slot) const { return slot >= 0 && slot < kSlotCount ? reactions_[slot] : nullptr; }
  int32_t GetCount() const { return count_; }
  int32_t GetCooldown() const { return cooldown_; }

 private:
  HitReaction* reactions_[kSlotCount] = {};
  int32_t count_ = 0;  // reactions started
  int32_t cooldown_ = 0;
};
