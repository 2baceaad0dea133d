#pragma once
// SaveAndEndWindow: the trial's two-question yes/no window. Yes to the first
// question saves the game and ends the story run behind a fade to black; no
// asks the second question, whose yes closes the window and lets the script
// go on (its variable 428 back to 0) and whose no asks the first again. A
// failed save asks the first question again with the cursor on yes. The
// facade starts it and steps it once a logic frame.
#include <cstdint>

#include "trial_hud/trial_hud_element.h"

class FlashSlots;

// What the window reads and writes besides its two players. The base does
// nothing: no input, a save that finishes at once and succeeds, no fade.
class SaveAndEndHost {
 public:
  virtual ~SaveAndEndHost() = default;
  virtual const char* LanguageWord() const { return "US"; }
  // Left and right with key repeat (no mouse wheel), and decide.
  virtual bool IsLeftRepeat() const { return false; }
  virtual bool IsRightRepeat() const { return false; }
  virtual bool IsDecideTrigger() const { return false; }
  virtual void PlaySe(const char* /*cue*/, float /*volume*/) {}
  // The story's state captured for the save, then the save itself.
  virtual void CaptureScriptState() {}
  virtual void BeginSave() {}
  // True once the save begun last has finished.
  virtual bool PollSave() { return true; }
  virtual bool LastSaveSucceeded() const { return true; }
  virtual void CopyLiveToSaved() {}
  // A fade out to black at the speed, and whether a fade still runs.
  virtual void StartFadeOut(float /*speed*/) {}
  virtual bool IsFading() const { return false; }
  // The story run ends at its next step.
  virtual void RequestEndStory() {}
  // The script's integer variable 428 (1 while the window is open).
  virtual void SetScriptInt(int32_t /*index*/, int32_t /*value*/) {}
  // A line of the window's progress for the log and scripted input.
  virtual void Report(const char* /*line*/) {}
};

class SaveAndEndWindow {
 public:
  enum Player : int32_t { kWindow = 0, kMark = 1 };
  // 0 closed; 1 and 2 loading; 3 and 4 coming in; 5 first question; 6
  // leaving it; 7 second question; 8 leaving it; 9 and 10 saving; 11 fading
  // out; 12 closing.
  enum Step : int32_t { kClosed = 0, kRequest = 1, kLoading = 2, kShow = 3, kComingIn = 4, kFirst = 5,
                        kLeavingFirst = 6, kSecond = 7, kLeavingSecond = 8, kSave = 9, kSaving = 10,
                        kFadingOut = 11, kClosing = 12 };
  static constexpr int32_t kPlayers = 2;
  static constexpr int32_t kReady = 3;
  static constexpr int32_t kOpenVariable = 428;

  SaveAndEndWindow(FlashSlots& flash, SaveAndEndHost& host) : flash_(&flash), host_(&host) {}
  ~SaveAndEndWindow() { ReleaseAll(); }
  SaveAndEndWindow(const SaveAndEndWindow&) = delete;
  SaveAndEndWindow& operator=(const SaveAndEndWindow&) = delete;

  // The owner's host in place of the one it was made with (the facade's
  // window is made before the story installs the game's).
  void SetHost(SaveAndEndHost& host) { host_ = &host; }
  void Start() { step_ = kRequest; }
  void Update();
  void ReleaseAll();

  int32_t GetStep() const { return step_; }
  int32_t GetCursor() const { return cursor_; }
  int32_t GetSlot(int32_t p) const { return p >= 0 && p < kPlayers ? players_[p].slot : -1; }

 private:
  void _Load();
  void _Question(bool first);
  void _Play(int32_t p, const char* label);
  bool _Stopped(int32_t p) const;

  FlashSlots* flash_;
  SaveAndEndHost* host_;
  TrialHudElement players_[kPlayers];
  int32_t step_ = kClosed;
  int16_t cursor_ = 0;
};
