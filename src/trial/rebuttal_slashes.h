#pragma once
// Slashes: the rebuttal showdown's sword stroke, a line through the screen
// centre at the sword cursor's angle that sweeps from the cursor's side to
// the far edge in about 19 frames (the same pace in every speed mode). One
// stroke at a time; the showdown tests its last movement against the board.
#include <cstdint>
#include <memory>

class RebuttalHost;
class TrialHudLink;

struct Slash {
  enum State : int32_t { kIdle = 0, kStarting = 1, kSweeping = 2, kEnding = 3 };
  static constexpr float kReach = 1400.0f;
  static constexpr float kSpeed = 150.0f;

  void Start(float at_angle);

  // Fields, in the game's order.
  int32_t kind = 0;
  int32_t state = kIdle;
  int32_t slot = 0;
  int32_t active = 0;
  int32_t finished = 0;
  int32_t completed = 0;
  float angle = 0.0f;
  float current[2] = {};
  float previous[2] = {};
  float distance = -kReach;
  float endDistance = kReach;
  float speed = kSpeed;
};

class Slashes {
 public:
  static constexpr int32_t kSlots = 1;
  static constexpr int32_t kSlashCue = 29;

  Slashes(TrialHudLink& hud, RebuttalHost& host) : hud_(hud), host_(host) {}

  // Starts a stroke at the angle: its slot, or -1 while one is sweeping.
  int32_t Add(float angle);
  // One frame: steps the stroke and drops it once it has ended.
  void Update();
  // The current (which 0) or previous (1) point of slot i's unfinished
  // stroke; false when there is none.
  bool GetSegment(int32_t i, int32_t which, float* out) const;
  bool IsIdle() const;

  std::unique_ptr<Slash> slots[kSlots];
  int32_t started = 0;

 private:
  TrialHudLink& hud_;
  RebuttalHost& host_;
};
