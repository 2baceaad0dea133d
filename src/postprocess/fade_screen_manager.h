#pragma once
// The full-screen fade: fades the picture out to a colour and back in. The
// logic thread starts a fade and reads the running word; the fade advances
// once per logic frame (Update, from the per-frame 2D services) by the speed
// in units of 60, so speed 2 takes 30 frames and speed 60 one frame.
//
// The fade holds its level (0 clear, 1 fully covered) for whoever draws it;
// nothing draws the cover yet.
#include <cstdint>

class FadeScreenManager {
 public:
  enum Direction : int32_t { kIn = 0, kOut = 1 };
  enum Kind : int32_t { kBlack = 0, kWhite = 1, kRed = 2, kCrossFade = 3 };

  // The one manager; it exists for the whole program.
  static FadeScreenManager* GetInstance();

  // Starts a fade in (to clear) or out (to covered) of the kind at the speed;
  // it runs from the level the direction starts at. A speed of 0 or less
  // finishes at the next update.
  void Start(int32_t direction, int32_t kind, float speed);
  // When the current fade is a fade-out: runs it again from the start at the speed.
  void RestartFadeOut(float speed);
  // When the screen is faded out: fades back in at the speed.
  void FadeIn(float speed);

  // One logic frame.
  void Update();

  // Not 0 while a fade runs.
  int32_t IsFading() const { return running_; }
  float level() const { return level_; }
  int32_t direction() const { return direction_; }
  int32_t kind() const { return kind_; }

  // Back to clear with no fade (tests and a new program run).
  void Reset();

 private:
  int32_t running_ = 0;
  int32_t direction_ = kIn;
  int32_t kind_ = kBlack;
  float speed_ = 0.0f;
  float level_ = 0.0f;
};
