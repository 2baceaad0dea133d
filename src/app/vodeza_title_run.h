#pragma once
// Mode 5, the date mode's title: the confirmation window loads first, then
// the title screen runs once a frame; its answer starts a new date
// ("vodeza/vodeza_top"), continues the saved one ("ContinueVodeza") or goes
// back to the title with the cursor on the menu's entry (1, 5). A window
// that cannot load goes back to the title too, rather than wait for ever.
#include <cstdint>

#include "menus/vodeza_input.h"
#include "menus/vodeza_title_host.h"

class VodezaTitleScreen;
class VodezaWindow;

// The game's answers: the save, the "Menu" texts, the sound manager, the
// fade, the loading screen.
class GameVodezaTitleHost final : public VodezaTitleHost {
 public:
  bool HasDateStory() const override;
  bool IsDateStoryTooNew() const override;
  const char16_t* GetMenuText(int32_t line) const override;
  int32_t GetTextLanguage() const override;
  void PlaySe(const char* cue) override;
  void PlayBgm(const char* cue) override;
  void StopBgm(int32_t frames) override;
  void StartFade(int32_t in, float speed) override;
  bool IsFadeDone() const override;
  void ShowLoadingScreen() override;
  void HideLoadingScreen() override;
  void Report(const char* event) override;
};

class VodezaTitleRun {
 public:
  VodezaTitleRun(VodezaWindow& window, VodezaTitleScreen& title) : window_(window), title_(title) {}

  // Before the mode task is posted: the window's package is requested.
  void Start();
  // One logic frame; true once the next mode is set.
  bool Step(const VodezaInput& input);

  int32_t state() const { return state_; }

 private:
  VodezaWindow& window_;
  VodezaTitleScreen& title_;
  int32_t state_ = 0;  // 0 the window loads, 1 the title runs
};
