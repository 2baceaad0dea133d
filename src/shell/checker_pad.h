#pragma once
// The pad as the sound checkers read it: the button words of the pad the game
// server keeps, read directly (not through the game's input actions), with a
// repeat word of their own: a held button repeats after 30 frames, then every
// 4 frames.
#include <cstdint>

class KtPad;

class CheckerPad {
 public:
  static constexpr uint32_t kUp = 0x1;
  static constexpr uint32_t kDown = 0x2;
  static constexpr uint32_t kLeft = 0x4;
  static constexpr uint32_t kRight = 0x8;
  static constexpr uint32_t kY = 0x10;
  static constexpr uint32_t kB = 0x20;
  static constexpr uint32_t kA = 0x40;
  static constexpr uint32_t kX = 0x80;
  static constexpr uint32_t kLB = 0x100;
  static constexpr uint32_t kRB = 0x200;
  static constexpr uint32_t kLeftStickUp = 0x1000;
  static constexpr uint32_t kLeftStickDown = 0x2000;
  static constexpr uint32_t kRightStickLeft = 0x40000;
  static constexpr uint32_t kRightStickRight = 0x80000;
  static constexpr uint32_t kStart = 0x400000;
  static constexpr uint32_t kBack = 0x800000;
  static constexpr uint32_t kTouchPad = 0x1000000;
  static constexpr int32_t kRepeatDelay = 30;
  static constexpr int32_t kRepeatInterval = 4;

  // One frame: the buttons held now. A button held now and not in the last
  // frame is a fresh press.
  void Update(uint32_t held);
  // The same from a pad (nothing held for a null pad).
  void Update(const KtPad* pad);
  void Reset() { *this = CheckerPad(); }

  bool IsHeld(uint32_t mask) const { return (held_ & mask) != 0; }
  bool IsTrigger(uint32_t mask) const { return (trigger_ & mask) != 0; }
  bool IsRepeat(uint32_t mask) const { return (repeat_ & mask) != 0; }
  uint32_t held() const { return held_; }
  uint32_t trigger() const { return trigger_; }
  uint32_t repeat() const { return repeat_; }

 private:
  uint32_t held_ = 0;
  uint32_t trigger_ = 0;
  uint32_t repeat_ = 0;
  int32_t frames_[32] = {};  // frames each button has been held
};
