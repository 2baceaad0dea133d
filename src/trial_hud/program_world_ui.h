#pragma once
// ProgramWorldUi: the program world's screens as the adventure facade runs
// them (its kind 2, through AdvProgramWorldScreens): the message window, the
// choice window and the overlay (music display, frame, zoom), each updated
// once a frame, in that order, while its entry is on.
#include <cstdint>

#include "adventure/adv_program_world_screens.h"
#include "trial_hud/program_world_choice.h"
#include "trial_hud/program_world_message_window.h"
#include "trial_hud/program_world_overlay.h"

class ProgramWorldUi final : public AdvProgramWorldScreens {
 public:
  enum Element : int32_t { kMessageWindow = 0, kChoice = 1, kOverlay = 2 };
  static constexpr int32_t kElements = 3;

  ProgramWorldUi(FlashSlots& flash, ProgramWorldStory& story)
      : message_window_(flash, story), choice_(flash, story), overlay_(flash, story) {}

  bool IsReady() const override { return message_window_.IsReady() && overlay_.IsReady(); }
  void Update() override {
    if (enabled_[kMessageWindow] != 0) message_window_.Update();
    if (enabled_[kChoice] != 0) choice_.Update();
    if (enabled_[kOverlay] != 0) overlay_.Update();
  }
  void SetEnabled(int32_t element, int32_t on) {
    if (element >= 0 && element < kElements) enabled_[element] = on;
  }
  ProgramWorldMessageWindow& MessageWindow() { return message_window_; }
  ProgramWorldChoice& Choice() { return choice_; }
  ProgramWorldOverlay& Overlay() { return overlay_; }

  // ---- The facade's calls.
  int32_t PlayWindowLabel(const char* label) override {
    return message_window_.PlayWindowLabel(ProgramWorldMessageWindow::kPlate, label);
  }
  int32_t SetSpeaker(int32_t name, int32_t icon, int32_t variant) override {
    return message_window_.SetSpeaker(name, icon, variant);
  }
  void SetText(const char16_t* line, float speed) override { message_window_.SetText(line, speed); }
  void ClearText() override { message_window_.ClearText(); }
  void SetPageMarkEnabled(int32_t on) override { message_window_.SetPageMarkEnabled(on); }
  void SetWaitRequested(int32_t on) override { message_window_.SetWaitRequested(on); }
  int32_t GetWindowState() const override { return message_window_.GetWindowState(); }
  bool IsRevealDone() const override { return message_window_.IsRevealDone(); }
  const char16_t* GetText() const override { return message_window_.GetText(); }
  int32_t OpenChoice(int32_t count, int32_t time, const char16_t* const texts[4]) override {
    choice_.Open(count, time, texts);
    return 1;
  }
  bool IsChoosing() const override {
    return choice_.GetState() >= ProgramWorldChoice::kOpened ||
           (choice_.GetState() < ProgramWorldChoice::kIdle && choice_.GetCount() != 0);
  }
  void PlayDisplayLabel(int32_t display, const char* label) override { overlay_.PlayLabel(display, label); }

 private:
  ProgramWorldMessageWindow message_window_;
  ProgramWorldChoice choice_;
  ProgramWorldOverlay overlay_;
  int32_t enabled_[kElements] = {2, 2, 2};
};
