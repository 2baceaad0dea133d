#pragma once
// A fake of the mode dispatcher's service (shell/mode_dispatcher.h). A mode
// runs the test's runner for it; a mode without one goes to `wrapped` (a real
// service the test watches or overrides in part), else has no runner. Counts
// the view resets and the fades before the debug menus, and tells `ran` each
// mode that has run.
#include <cstdint>
#include <functional>
#include <vector>

#include "shell/mode_dispatcher.h"

class FakeModeDispatcherService : public IModeDispatcherService {
 public:
  bool RunMode(int32_t mode) override {
    if (Inside(mode) && runners[mode]) {
      runners[mode]();
    } else if (wrapped == nullptr || !wrapped->RunMode(mode)) {
      return false;
    }
    if (ran) ran(mode);
    return true;
  }
  bool HasRunner(int32_t mode) override {
    return (Inside(mode) && runners[mode]) || (wrapped != nullptr && wrapped->HasRunner(mode));
  }
  void ResetViews() override {
    ++resets;
    if (wrapped != nullptr) wrapped->ResetViews();
  }
  void BeforeDebugMenu() override {
    ++debug_fades;
    if (wrapped != nullptr) wrapped->BeforeDebugMenu();
  }
  bool RunStory() override {
    if (run_story) return run_story();
    return wrapped != nullptr && wrapped->RunStory();
  }
  bool Stopping() override {
    if (stopping) return stopping();
    return wrapped != nullptr && wrapped->Stopping();
  }

  // Every mode runs `runner` (given its mode).
  void RunAll(const std::function<void(int32_t mode)>& runner) {
    for (int32_t mode = 0; mode < kGameModeCount; ++mode) runners[mode] = [runner, mode] { runner(mode); };
  }
  // Every mode notes itself in `reached` and hands over to the story.
  void ReachAll(std::vector<int32_t>* reached) {
    RunAll([reached](int32_t mode) {
      reached->push_back(mode);
      SetGameMode(kGameModeStory);
    });
  }

  std::function<void()> runners[kGameModeCount];  // empty: `wrapped`'s, or none
  IModeDispatcherService* wrapped = nullptr;
  std::function<void(int32_t mode)> ran;
  std::function<bool()> run_story;  // empty: `wrapped`'s, or no story
  std::function<bool()> stopping;   // empty: `wrapped`'s, or never
  int32_t resets = 0;
  int32_t debug_fades = 0;

 private:
  static bool Inside(int32_t mode) { return mode >= 0 && mode < kGameModeCount; }
};
