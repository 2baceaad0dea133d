#pragma once
// The picture dig's host in the game: the dig kit's tasks, draw places and
// packages are GameDigKitHost's; the save data, sounds, package files, the
// screen's preparation and the frame wait are the anagram host's (the same
// game services); the pad: decide digs, Y submits, cancel undoes, X opens
// the guide.
#include "trial_minigames/game_anagram_host.h"
#include "trial_minigames/game_dig_kit_host.h"
#include "trial_minigames/imagination_host.h"
#include "trial_minigames/imagination_panels.h"

// The question panel's guide: lines 11 (closed) and 12 (open) of text table
// 30, the button's glyph from font 3.
class GameImaginationPanelTexts final : public ImaginationPanelTexts {
 public:
  const char16_t* GuideLine(bool open) override;
  void ShowGuideButton(FlashSlots& flash, int32_t slot, const char* part) override;
};

class GameImaginationHost final : public ImaginationHost {
 public:
  GameImaginationHost(KtTask* task_root, AnagramResultSink& results, LogicFrameWait& wait)
      : kit_(task_root), game_(task_root, results, wait) {}

  KtTask* GetTaskParent() override { return kit_.GetTaskParent(); }
  DigDrawPlace Get2DLayer() override { return kit_.Get2DLayer(); }
  DigDrawPlace GetBackgroundView() override { return kit_.GetBackgroundView(); }
  MinigameOverlayHost& GetOverlayHost() override { return game_.GetOverlayHost(); }
  void RequestPackage(const char* path) override { kit_.RequestPackage(path); }
  bool IsPackageLoaded(const char* path) override { return kit_.IsPackageLoaded(path); }
  bool IsPackageFailed(const char* path) override { return kit_.IsPackageFailed(path); }
  void ReleasePackage(const char* path) override { kit_.ReleasePackage(path); }
  Kt2ResourceFile* GetPackageResource(const char* path, const char* name) override {
    return kit_.GetPackageResource(path, name);
  }
  void ShowPadButton(int32_t slot, const char* child) override { kit_.ShowPadButton(slot, child); }
  const uint8_t* GetTexels(Kt2ResourceFile* file, uint32_t* width, uint32_t* height) override {
    return kit_.GetTexels(file, width, height);
  }
  void Vibrate(const char* pattern) override { kit_.Vibrate(pattern); }

  FlashSlots& GetFlash() override { return game_.GetFlash(); }
  const PadInputManager& GetPad() override { return game_.GetPad(); }
  bool IsDigTrigger() override;
  bool IsCancelTrigger() override;
  bool IsSubmitTrigger() override;
  bool IsConcentrationHeld() override { return game_.IsConcentrationHeld(); }
  bool IsGuideTrigger() override { return game_.IsGuideTrigger(); }
  bool IsPauseTrigger() override { return game_.IsPauseTrigger(); }
  bool IsHelpTrigger() override { return game_.IsHelpTrigger(); }

  uint32_t GetVoice() override { return game_.GetVoice(); }
  uint32_t GetVoiceMax() override { return game_.GetVoiceMax(); }
  void SetVoice(uint32_t value) override { game_.SetVoice(value); }
  int32_t GetVoiceLevel() override { return game_.GetVoiceLevel(); }
  int32_t GetConcentrationLevel() override { return game_.GetConcentrationLevel(); }
  uint32_t GetConcentration() override { return game_.GetConcentration(); }
  uint32_t GetConcentrationMax() override { return game_.GetConcentrationMax(); }
  void SetConcentration(uint32_t value) override { game_.SetConcentration(value); }
  bool IsSkillEquipped(const char* label) override { return game_.IsSkillEquipped(label); }
  int32_t GetSkillDelta(const char* label) override { return game_.GetSkillDelta(label); }
  int32_t GetFirstDifficulty() override { return game_.GetFirstDifficulty(); }
  int32_t GetSecondDifficulty() override { return game_.GetSecondDifficulty(); }
  bool IsMinigameSkipOn() override { return game_.IsMinigameSkipOn(); }
  void WriteResult(const AnagramResult& result) override { game_.WriteResult(result); }

  const void* GetPackageFile(const char* path, const char* name, size_t* size) override {
    return game_.GetPackageFile(path, name, size);
  }
  const char* GetLanguageWord() override { return game_.GetLanguageWord(); }
  const char16_t* GetText(int32_t table, int32_t line) override { return game_.GetText(table, line); }
  ImaginationPanelTexts& GetPanelTexts() override { return texts_; }
  const char* GetPlayerCharaLabel() override { return game_.GetPlayerCharaLabel(); }
  bool GetScriptFlag(int32_t flag) override { return game_.GetScriptFlag(flag); }
  void PlaySe(const char* cue) override { game_.PostSe(cue); }
  void StopSe(const char* cue) override { game_.PostStopSe(cue); }
  void SetWorldPaused(bool paused) override { game_.SetWorldPaused(paused); }
  void FadeIn(float speed) override;
  void WaitNextFrame() override { game_.WaitNextFrame(); }
  bool IsQuitting() override { return game_.IsQuitting(); }
  void Report(const char* line) override;

  void PrepareScreen() { game_.PrepareScreen(); }
  void RestoreScreen() { game_.RestoreScreen(); }

 private:
  GameDigKitHost kit_;
  GameAnagramHost game_;
  GameImaginationPanelTexts texts_;
};
