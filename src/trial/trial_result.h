#pragma once
// TrialResult: the runner of the trial result screen. Its opener makes it,
// calls Open, steps it once per logic frame until IsIdle and deletes it.
//
// After a trial the trial controller opens it with the saved-view flag 0 and
// SaveData::GetChapterLabel(); the title's chapter selection with flag 1 and
// the chosen chapter's ChapterTable label.
#include <cstdint>

#include "trial/trial_result_screen.h"

class FlashSlots;
class TrialResultHost;

class TrialResult {
 public:
  static constexpr int32_t kLabelSize = 256;

  // The screen draws and plays on `flash` and through `host`, which outlive the runner.
  TrialResult(TrialResultHost& host, FlashSlots& flash) : screen_(host, flash) {}

  // Copies the label (cut to 255 characters), keeps the flag; opening.
  void Open(int32_t saved_view, const char* chapter);
  // 1 starts the screen, 2 steps it until it ends, 3 and 4 are the two
  // closing frames, then idle.
  void Update(const TrialResultInput& input);
  bool IsIdle() const { return state_ == 0; }

  int32_t GetState() const { return state_; }
  const char* GetChapter() const { return chapter_; }
  TrialResultScreen& GetScreen() { return screen_; }

 private:
  TrialResultScreen screen_;
  int32_t state_ = 0;
  int32_t saved_view_ = 0;
  char chapter_[kLabelSize] = {};
};
