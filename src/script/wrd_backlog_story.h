#pragma once
// WrdBacklogStory: the backlog's view of the story: the ring of the story
// line that runs (the working state's number, 0 or 1) in the save image, the
// speaker's face by the line's portrait code, the worn costume's colour, the
// world pause, the sound effects and voices, the menu-open flag.
#include "adventure/adv_backlog.h"

class WrdScriptManager;

class WrdBacklogStory final : public AdvBacklogStory {
 public:
  explicit WrdBacklogStory(WrdScriptManager& manager) : manager_(manager) {}

  int32_t GetEntryCount() const override;
  bool GetEntry(int32_t n, AdvBacklogEntry* entry, char16_t* text, char* voice) const override;
  uint32_t GetCostumeColor() const override;
  const char* GetLanguageSuffix() const override;
  void SetWorldPaused(int32_t on) override;
  void PauseSoundEffects(int32_t on) override;
  void SetMenuOpen(int32_t on) override;
  void ShowLoading(int32_t on) override;
  int32_t PlayVoice(const char* cue) override;
  void StopVoice(int32_t handle) override;

 private:
  int32_t _Line() const;
  WrdScriptManager& manager_;
};
