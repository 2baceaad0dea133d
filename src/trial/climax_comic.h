#pragma once
// ClimaxComic: the runner of the closing-argument comic that the trial
// controller owns: opened with the chapter label and the story's two text
// lists, stepped once per logic frame (start, step until the game reports
// its end, two closing frames, idle), then asked for the result.
#include <cstdint>

#include "trial/climax_comic_game.h"

class ClimaxComic {
 public:
  static constexpr int32_t kLabelCapacity = 256;

  ClimaxComic(ClimaxComicFlash& flash, ClimaxComicHost& host) : game_(flash, host) {}

  // The chapter label is kept for the record only: the comic's files follow
  // the save's current chapter. State 1.
  void Open(const char* chapter_label, const char* const* labels, const char16_t* const* texts);
  void Update(const ClimaxComicInput& input);
  bool IsFinished() const { return state_ > 3; }
  // 0 solved, 1 time up, 2 voice gone, 3 failed (the story has its error line).
  int32_t GetResult() const { return game_.GetResult(); }
  int32_t GetState() const { return state_; }
  const char* GetChapterLabel() const { return label_; }
  const ClimaxComicGame& GetGame() const { return game_; }

 private:
  ClimaxComicGame game_;
  int32_t state_ = 0;
  char label_[kLabelCapacity] = {};
};
