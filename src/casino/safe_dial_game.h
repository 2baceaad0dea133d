#pragma once
// The safe dial of chapter 6 (map 135): the story starts it from its scene
// controller and steps it once a frame until it reports an end. Its screen
// ("minigame/kinko/kinko.KTC") comes with its own work; until then nobody
// turns the dial: a started game runs for kScreenlessSteps steps and then
// the player leaves (-1), unless a test (or the screen) sets its outcome, and
// a stopped game reaches -1 on its next step.
#include <cstdint>

class SafeDialGame {
 public:
  static constexpr const char* kPackage = "minigame/kinko/kinko.KTC";
  enum Result : int32_t { kQuit = -1, kRunning = 0, kFailed = 1, kOpened = 2 };
  static constexpr int32_t kScreenlessSteps = 60;  // a second of logic frames

  void Start();
  void Resume();
  // -1 quit (or stopped), 0 running, 1 failed, 2 opened.
  int32_t Step();
  // Ends a running game; the next step answers -1.
  void Stop() { stopped_ = 1; }

  // The outcome the next step reports (the screen's side; tests).
  void SetOutcome(int32_t result) {
    outcome_ = result;
    outcome_set_ = 1;
  }
  int32_t GetStartCount() const { return starts_; }
  int32_t GetResumeCount() const { return resumes_; }
  int32_t GetStepCount() const { return steps_; }

 private:
  int32_t outcome_ = kRunning;
  int32_t outcome_set_ = 0;     // set by SetOutcome: no screenless leave
  int32_t running_steps_ = 0;   // steps since the start or the resume
  int32_t stopped_ = 0;
  int32_t starts_ = 0;
  int32_t resumes_ = 0;
  int32_t steps_ = 0;
};

// Runs the safe dial to its end (the debug menu's start): started, stepped
// once per logic frame until it reports anything but running.
void RunSafeDialGame();
