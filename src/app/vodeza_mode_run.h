#pragma once
// Mode 5, the second story line's menu: its screen comes in, then its top
// menu starts a new run of the second story line, continues the saved one, or
// goes back to the title with the cursor on the menu's entry (1, 5).
#include <cstdint>

struct VodezaMenuInput;
class VodezaModeScreen;
class VodezaTopMenu;

// The script where a new run of the second story line starts, and the story
// start name that continues the saved one.
inline constexpr const char* kVodezaNewScript = "vodeza/vodeza_top";
inline constexpr const char* kVodezaContinue = "ContinueVodeza";

// What the date mode answered: 1 a new run, 2 the saved one, 3 back to the
// title; sets the next mode and returns true (false for 0, still running).
bool SetVodezaNextMode(int32_t answer);

class VodezaModeRun {
 public:
  VodezaModeRun(VodezaModeScreen& screen, VodezaTopMenu& menu) : screen_(screen), menu_(menu) {}

  // Before the mode task is posted: the screen starts loading.
  void Start();
  // One logic frame; true once the next mode is set.
  bool Step();
  bool Step(const VodezaMenuInput& input);

  int32_t state() const { return state_; }

 private:
  VodezaModeScreen& screen_;
  VodezaTopMenu& menu_;
  int32_t state_ = 0;  // 0 the screen comes in, 1 the menu starts, 2 the menu runs
};
