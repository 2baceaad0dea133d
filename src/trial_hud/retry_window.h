#pragma once
// RetryWindow: the trial's three-way question after a lost debate: a message
// and three choices, one highlighted at a time, moved with up and down and
// chosen with decide. The third choice asks the common dialog for
// confirmation first. The window moves the script to "Choice0" .. "Choice2";
// the first two count a retry in the trial's results. The facade starts it
// and steps it once a logic frame.
#include <cstdint>

#include "trial_hud/trial_hud_element.h"
#include "trial_hud/trial_hud_story.h"

class FlashSlots;

class RetryWindow {
 public:
  enum Player : int32_t { kWindow = 0, kMark = 1 };
  // 0 idle; 1 request; 2 loading; 3 show; 4 coming in; 5 choosing; 6 chosen;
  // 7 the dialog; 9 and 10 closing (there is no 8).
  enum State : int32_t { kIdle = 0, kRequest = 1, kLoading = 2, kShow = 3, kComingIn = 4, kChoosing = 5,
                         kChosen = 6, kDialog = 7, kClose = 9, kClosing = 10 };
  static constexpr int32_t kPlayers = 2;
  static constexpr int32_t kChoices = 3;
  static constexpr int32_t kReady = 3;  // a player's state once set up

  RetryWindow(FlashSlots& flash, TrialHudStory& story) : flash_(&flash), story_(&story) {}
  ~RetryWindow() { Release(); }
  RetryWindow(const RetryWindow&) = delete;
  RetryWindow& operator=(const RetryWindow&) = delete;

  // The texts stay the caller's until the window has closed.
  void Start(const char16_t* choice0, const char16_t* choice1, const char16_t* choice2, const char16_t* message);
  void Update();
  void Release();

  int32_t GetState() const { return state_; }
  int32_t GetCursor() const { return cursor_; }
  int32_t GetSlot(int32_t p) const { return p >= 0 && p < kPlayers ? players_[p].slot : -1; }
  int32_t GetPlayerState(int32_t p) const { return p >= 0 && p < kPlayers ? players_[p].state : -1; }

 private:
  void _Load();
  void _Choose();
  void _Play(int32_t p, const char* label);
  void _PlayCursor(const char* kind);
  void _Text(const char* key, const char16_t* text);
  bool _Stopped(int32_t p) const;

  FlashSlots* flash_;
  TrialHudStory* story_;
  TrialHudElement players_[kPlayers];
  int32_t state_ = kIdle;
  int32_t cursor_ = 0;
  const char16_t* choices_[kChoices] = {};
  const char16_t* message_ = nullptr;
};
