#pragma once
// TrialChoicePrompt: the trial's multiple-choice question: two to four
// answers in a window with a frame, an optional time gauge with a countdown,
// a decide guide, and a check mark on each answer confirmed before. The
// player moves the cursor and confirms with Y; the prompt moves the script to
// "Choice%d", "ChkTimeOut" or "ChkHeartZero". The facade starts it and steps
// it once a logic frame; the check marks are the script's (through the story).
#include <cstdint>

#include "trial_hud/trial_hud_element.h"
#include "trial_hud/trial_hud_story.h"

class FlashSlots;

class TrialChoicePrompt {
 public:
  enum Element : int32_t { kAnswers = 0, kFrame = 1, kTimeGauge = 2, kGuide = 3 };
  enum State : int32_t { kLoaded = 3, kComingIn = 4, kInput = 5, kLeaving = 6 };
  static constexpr int32_t kElements = 4;
  static constexpr int32_t kMostAnswers = 4;
  static constexpr int32_t kDigits = 7;

  // Clears the script's check marks.
  TrialChoicePrompt(FlashSlots& flash, TrialHudStory& story);
  ~TrialChoicePrompt() { ReleaseAll(); }
  TrialChoicePrompt(const TrialChoicePrompt&) = delete;
  TrialChoicePrompt& operator=(const TrialChoicePrompt&) = delete;

  void ReleaseAll();
  // `count` answers (2-4; others are refused, nothing starts), the cursor it
  // comes in on and the time limit in frames (0 or less: none). The texts
  // stay the caller's.
  bool Start(int32_t count, int32_t initial_cursor, int32_t time_limit, const char16_t* const texts[kMostAnswers]);
  void Update();
  void ClearChecks();
  bool IsLoaded() const;
  // The time gauge's alpha up (in) or down by 0.1, within 0 and 1.
  void FadeTimeGauge(int32_t in);

  bool IsRunning() const { return elements_[kAnswers].state != 0; }
  int32_t GetState(int32_t e) const { return e >= 0 && e < kElements ? elements_[e].state : -1; }
  int32_t GetSlot(int32_t e) const { return e >= 0 && e < kElements ? elements_[e].slot : -1; }
  int32_t GetCursor() const { return cursor_; }
  int32_t GetTimeLeft() const { return time_left_; }
  float GetGaugeAlpha() const { return alpha_; }
  // The countdown's seven digits for a time in frames, children 0-6 in order.
  static void CountdownDigits(int32_t frames, int32_t out[kDigits]);

 private:
  void _Element(int32_t e);
  void _Loaded(int32_t e);
  void _Begin();
  void _ComingIn(int32_t e);
  void _Input();
  void _Leave();
  void _Finish();
  void _Play(int32_t e, const char* label);
  void _AllStates(int32_t state);
  void _Checks();
  void _Texts();
  void _Digits();
  // The answer window's label of the answer count and the cursor (1-based).
  void _PlayAnswers(const char* kind, bool with_cursor);
  bool _Japanese() const;

  FlashSlots* flash_;
  TrialHudStory* story_;
  TrialHudElement elements_[kElements];
  int32_t count_ = 0;
  int32_t cursor_ = 0, initial_cursor_ = 0;
  int32_t time_left_ = 0, time_limit_ = 0;
  float alpha_ = 0.0f;
  const char16_t* texts_[kMostAnswers] = {};
};
