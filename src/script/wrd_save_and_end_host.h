#pragma once
// WrdSaveAndEndHost: the game's side of the trial's save-and-end window: the
// pad, the sound manager, the story's state stored for the save, the save
// screen through SaveData, the fade manager, the story's end request and its
// wait (the state's external wait, the window's "integer 428").
#include <cstdint>

#include "trial_hud/save_and_end_window.h"

class WrdScriptManager;

class WrdSaveAndEndHost final : public SaveAndEndHost {
 public:
  explicit WrdSaveAndEndHost(WrdScriptManager& manager) : manager_(manager) {}
  const char* LanguageWord() const override;
  bool IsLeftRepeat() const override;
  bool IsRightRepeat() const override;
  bool IsDecideTrigger() const override;
  void PlaySe(const char* cue, float volume) override;
  void CaptureScriptState() override;
  void BeginSave() override;
  bool PollSave() override;
  bool LastSaveSucceeded() const override;
  void CopyLiveToSaved() override;
  void StartFadeOut(float speed) override;
  bool IsFading() const override;
  void RequestEndStory() override;
  void SetScriptInt(int32_t index, int32_t value) override;
  void Report(const char* line) override;

 private:
  WrdScriptManager& manager_;
};
