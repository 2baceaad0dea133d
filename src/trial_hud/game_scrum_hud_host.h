#pragma once
// GameScrumHudHost: the scrum debate's screen in the game. Its data comes
// from the trial controller's scrum area at the open (the pairs' claims and
// answers, their speakers and texts, the answers' wheel places, the sides'
// names) and its statement step from the claim the controller presents
// (the controller presents the claims alone, so a claim's answer is taken
// while the claim is up); a confirmed answer goes to the scrum runner (the
// pair's answer, the claim ended) and is right when it is the claim's own
// pair (statement 2j + 1 answers row j, as the exchange's end counts). The
// rest is the game's: the pad, the sound manager's cues and voices, the
// package manager, and the trial HUD's story (language, chapter, texts,
// skills). Logic thread only.
#include "trial_hud/scrum_debate_hud.h"

class GameScrumRunner;
class TrialController;
class TrialHudStory;

class GameScrumHudHost final : public ScrumHudHost {
 public:
  GameScrumHudHost(TrialHudStory& story, TrialController& trial, GameScrumRunner& runner)
      : story_(&story), trial_(&trial), runner_(&runner) {}

  const char* LanguageWord() const override;
  int32_t ChapterSaveNumber() const override;
  bool StoryFlag(int32_t flag) const override;
  bool IsSkillEquipped(const char* label) const override;
  const char16_t* Text(const char* table, int32_t line) const override;
  ScrumHudInput ReadInput() const override;
  void ClearFloatingTexts() override;
  void PlaySe(const char* cue) override;
  void PlayVoice(const char* name) override;
  void StopVoices() override;
  void RequestPackage(const char* name) override;
  bool IsPackageLoaded(const char* name) const override;
  bool IsPackageRequested(const char* name) const override;
  void ReleasePackage(const char* name) override;
  bool FillData(ScrumHudData* data) override;
  void StepData(ScrumHudData* data) override;
  int32_t AnswerGiven(int32_t row, int32_t statement) override;

 private:
  TrialHudStory* story_;
  TrialController* trial_;
  GameScrumRunner* runner_;
};
