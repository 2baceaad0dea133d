#pragma once
// AdvChoiceWindow: the choice window of the adventure screens and its time
// limit. It shows up to four answers; the player moves the cursor with up and
// down and picks with decide. A window with a time (frames, 0 or less: none)
// counts down once a frame, and when the time runs out the pick is the
// time-out. The pick comes out once as the name of the branch that the
// script's choice block carries for it ("Choice1" ... "Choice4",
// "ChkTimeOut"), which the story hands to its choice-label jump.
//
// With the cross-out flag, answers picked before in the same question stay
// marked (the window shows them crossed out) until the marks are cleared.
#include <cstdint>

#include "adventure/adv_input.h"

class AdvChoiceWindow {
 public:
  static constexpr int32_t kMaxAnswers = 4;
  static constexpr int32_t kTextCapacity = 512;  // UTF-16 units with the terminator
  static constexpr int32_t kPickCapacity = 16;

  // Opens the window with `count` answers (clamped to 1-4; texts may be null).
  void Show(int32_t count, int32_t value, int32_t time, const char16_t* const texts[kMaxAnswers], int32_t cross_out);
  void Update(const AdvInput& input);
  // Copies the pick's branch name once (true), and the window is closed then.
  bool TakePick(char (&out)[kPickCapacity]);
  void ClearMarks() { marks_ = 0; }
  void Close() { open_ = false; }

  bool IsOpen() const { return open_; }
  int32_t GetCount() const { return count_; }
  int32_t GetValue() const { return value_; }
  int32_t GetCursor() const { return cursor_; }
  int32_t GetTime() const { return time_; }
  int32_t GetTimeLeft() const { return time_left_; }
  int32_t IsCrossOut() const { return cross_out_; }
  uint32_t GetMarks() const { return marks_; }
  const char16_t* GetText(int32_t i) const { return i >= 0 && i < kMaxAnswers ? texts_[i] : nullptr; }

 private:
  void _Pick(const char* name);

  char16_t texts_[kMaxAnswers][kTextCapacity] = {};
  char pick_[kPickCapacity] = {};
  int32_t count_ = 0;
  int32_t value_ = 0;
  int32_t cursor_ = 0;
  int32_t time_ = 0;
  int32_t time_left_ = 0;
  int32_t cross_out_ = 0;
  uint32_t marks_ = 0;
  bool open_ = false;
  bool picked_ = false;
};

// AdvTimerDisplay: the time-limit display. Mode 0 starts it (the story marks
// the time limit active in its state); the other modes the story uses (1, 6,
// 8, 12 + n) are kept for the display. While a timed choice window is open it
// shows that window's time left.
struct AdvTimerDisplay {
  int32_t mode = -1;  // -1 never set
  int32_t started = 0;
  int32_t frames_left = 0;
};
