#pragma once
// GameTrialHudStory: the trial HUD's story in the game: the save image's
// gauges, skills and text speed, the game server's language, the sound
// manager's cues and voices, the package manager and the text tables. What
// belongs to the running story (layout, flags, the debate's kind and
// bullets, jumps) keeps the base's answers until the story runtime hands
// its own subclass in.
#include "trial_hud/trial_hud_story.h"

class GameTrialHudStory : public TrialHudStory {
 public:
  const char* LanguageWord() const override;
  int32_t Voice() const override;
  int32_t MaxVoice() const override;
  int32_t Concentration() const override;
  int32_t MaxConcentration() const override;
  void SetConcentration(int32_t value) override;
  bool IsSkillEquipped(const char* label) const override;
  int32_t TextSpeedOption() const override;
  const char16_t* Text(const char* table, int32_t line) const override;
  void PlaySe(const char* cue, float volume) override;
  int32_t PlayVoice(const char* cue, float volume) override;
  bool IsVoicePlaying() const override;
  void StopVoices() override;
  void RequestPackage(const char* name) override;
  bool IsPackageLoaded(const char* name) const override;
  void ReleasePackage(const char* name) override;
  // A package inside a loaded pack (the conversation window's name and icon
  // pictures), requested under its image's own name.
  bool RequestPackedPackage(const char* pack, const char* entry, char* name, int32_t size) override;
  void CountRetry() override;
  void Report(const char* line) override;
};
