#pragma once
// The anagram's host in the game: the save data's gauges, skills and
// difficulties, the pad, the package manager's packages, the flash manager's
// slots and the render command queue's sound cues. Logic thread only.
#include "trial/minigame_overlay_host.h"
#include "trial_minigames/anagram_host.h"

class GameAnagramHost final : public AnagramHost {
 public:
  FlashSlots& GetFlash() override;
  MinigameOverlayHost& GetOverlayHost() override { return overlay_; }
  const PadInputManager& GetPad() override;
  bool IsDecideHeld() override;
  bool IsConcentrationHeld() override;
  bool IsCancelHeld() override;
  bool IsCatchTrigger() override;
  bool IsGuideTrigger() override;
  bool IsPauseTrigger() override;
  bool IsHelpTrigger() override;

  uint32_t GetVoice() override;
  uint32_t GetVoiceMax() override;
  void SetVoice(uint32_t value) override;
  uint32_t GetConcentration() override;
  uint32_t GetConcentrationMax() override;
  void SetConcentration(uint32_t value) override;
  bool IsSkillEquipped(const char* label) override;
  int32_t GetSkillDelta(const char* label) override;
  int32_t GetVoiceLevel() override;
  int32_t GetConcentrationLevel() override;
  int32_t GetFirstDifficulty() override;
  int32_t GetSecondDifficulty() override;
  const char* GetPlayerCharaLabel() override;
  bool IsMinigameSkipOn() override { return skip_; }
  void SetMinigameSkip(bool on) { skip_ = on; }

  const char* GetLanguageWord() override { return overlay_.GetLanguageWord(); }
  bool InstallFont(const char*) override { return true; }

  void RequestPackage(const char* path) override;
  bool IsPackageLoaded(const char* path) override;
  bool IsPackageFailed(const char* path) override;
  void ReleasePackage(const char* path) override;
  const void* GetPackageFile(const char* path, const char* name, size_t* size) override;
  Kt2ResourceFile* GetPackageResource(const char* path, const char* name) override;
  const uint8_t* GetMaskTexels(Kt2ResourceFile* file, uint32_t* width, uint32_t* height) override;

  void PostSe(const char* cue) override { overlay_.PostSe(cue); }
  void PostStopSe(const char* cue) override;
  void WaitNextFrame() override { overlay_.WaitFrame(); }
  bool IsQuitting() override { return overlay_.IsQuitting(); }

 private:
  GameMinigameOverlayHost overlay_;
  bool skip_ = false;
};
