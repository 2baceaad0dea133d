#pragma once
// WrdMessageStory: the story runtime's answers to the adventure message
// window (auto mode, skipping, the message wait, the hidden window, the
// player's text speed, the line's voice) and the end of the story when the
// window meets a fault that would hold it for ever.
#include "adventure/adv_message_story.h"

class WrdScriptManager;

class WrdMessageStory final : public AdvMessageStory {
 public:
  explicit WrdMessageStory(WrdScriptManager& manager) : manager_(manager) {}

  void SetAutoMode(int32_t on) override;
  int32_t GetAutoModeOption() const override;
  void SetAutoModeOption(int32_t on) override;
  bool IsSkipping() const override;
  void SetMessageWaiting(int32_t on) override;
  bool IsMessageWaiting() const override;
  bool IsWindowHidden() const override;
  void SetWindowHidden(int32_t on) override;
  bool IsMenuOpen() const override;
  bool IsRestoringScene() const override;
  int32_t GetHeroId() const override;
  bool IsWindowLowered() const override;
  int32_t GetWindowStyle() const override;
  int32_t GetTextSpeed() const override;
  const char* GetSavePointLabel() const override;
  const char* GetLineVoice() const override;
  void FailStory(const char* text) override;
  bool IsReactionVoiceBusy() const override;

 private:
  WrdScriptManager& manager_;
};
