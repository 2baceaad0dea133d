#pragma once
// The argument battle. So far its least: the battle object loads the
// parameter tables, finds its stage and picks the level charts, then ends as
// a skip does (cleared) with a log line; the play itself is to come. Data it
// cannot run on ends it as a loss with the error line (GetTheoryArmingError),
// which its caller turns into the story's end.
//
// RunTheoryArming is a blocking call on the logic thread: the trial
// controller and the debug launcher name the stage, run it and read the result.
#include <cstdint>

#include "trial_minigames/theory_arming_host.h"
#include "trial_minigames/theory_arming_param.h"

// The entry: the stage label (at most 63 characters kept), the run, and the
// result: -1 while a battle runs, then 0 cleared, 1 lost; 0 before the first.
void SetTheoryArmingStage(const char* label);
void RunTheoryArming(TheoryArmingHost& host);
int32_t GetTheoryArmingResult();
// The last run's broken-data line ("" when it could run).
const char* GetTheoryArmingError();

class TheoryArmingGame {
 public:
  enum Step : int32_t { kRunning = 0, kCleared = 1, kLost = 2 };

  explicit TheoryArmingGame(TheoryArmingHost& host) : param_(host) {}
  // Keeps the stage label, which must stay unchanged during the run.
  void Start(const char* stage);
  // Once a frame: kRunning until the battle is over.
  int32_t Step();
  const TheoryArmingParam& GetParam() const { return param_; }
  const char* GetError() const { return param_.GetError(); }

 private:
  TheoryArmingParam param_;
  const char* stage_ = "";
  bool started_ = false;
};
