#pragma once
// The closing-argument comic's links in the game: its slots on the game's
// flash slots (climax_comic_game_flash.h), and the save, the tables and the
// sound manager behind its host. What the trial
// controller keeps (phase, hero variant, replay and continue flags, the
// story's jumps) comes through ClimaxComicStory, which the controller
// implements; the screen effects keep the base's do-nothing behaviour until
// their owners are handed in. The start cut-in plays on the flash slots as a
// minigame break overlay; camera 0 is aimed where the comic's 3D slots stand.
#include <cstdint>
#include <memory>

#include "trial/climax_comic_game_flash.h"
#include "trial/climax_comic_links.h"
#include "trial/minigame_overlay_host.h"

class FlashSlots;
class GameSoundManager;
class MinigameBreakOverlay;
class PackageManager;

// What the trial controller keeps for the comic (the base: nobody keeps it).
class ClimaxComicStory {
 public:
  virtual ~ClimaxComicStory() = default;
  virtual TrialPhaseRecord* PhaseRecord() = 0;
  virtual int32_t HeroVariant() { return 0; }
  virtual void SetReplay(int32_t /*on*/) {}
  virtual int32_t TakeSceneDone() { return 1; }
  virtual void JumpToNumberLabel(int32_t /*number*/) {}
  virtual void StoryError(const char* /*line*/) {}
};

// The start cut-in's overlay in the game: its sound, the concentration gauge
// and the screen freeze are the game's; the comic switches no resident
// package, so that switch counts as done.
class ClimaxStartCutinHost final : public MinigameOverlayHost {
 public:
  const char* GetLanguageWord() override { return game_.GetLanguageWord(); }
  void PostSe(const char* cue) override { game_.PostSe(cue); }
  void FillConcentration() override { game_.FillConcentration(); }
  void UnfreezeScreen() override { game_.UnfreezeScreen(); }

 private:
  GameMinigameOverlayHost game_;
};

class GameClimaxComicHost final : public ClimaxComicHost {
 public:
  GameClimaxComicHost(GameSoundManager& sound, PackageManager& packages, FlashSlots& flash, ClimaxComicStory& story,
                      int32_t language);
  ~GameClimaxComicHost() override;

  int32_t ChapterNumber() override;
  int32_t GetVoice() override;
  void SubVoice(int32_t damage) override;
  int32_t GetMaxVoice() override;
  int32_t FirstDifficulty() override;
  int32_t SecondDifficulty() override;
  int32_t SkillChange(const char* skill) override;
  TrialPhaseRecord* PhaseRecord() override { return story_.PhaseRecord(); }
  int32_t Random31() override;
  const char* LanguageWord() override;
  void LockText(int32_t count, char16_t* out, int32_t capacity) override;
  int32_t LoadData(const char* file, uint8_t* out, int32_t capacity, int32_t* size) override;
  void ReleaseData() override;
  void PlaySe(const char* cue) override;
  void PlayVoice(const char* cue) override;
  void PlayBgm(const char* cue, float volume) override;
  void ResetCamera() override;
  int32_t HeroVariant() override { return story_.HeroVariant(); }
  void SetReplay(int32_t on) override { story_.SetReplay(on); }
  int32_t TakeSceneDone() override { return story_.TakeSceneDone(); }
  void JumpToNumberLabel(int32_t number) override { story_.JumpToNumberLabel(number); }
  void StoryError(const char* line) override { story_.StoryError(line); }
  void Report(const char* event) override;
  void LoadStartCutin(const char* package) override;
  void StepStartCutin() override;
  int32_t IsStartCutinFinished() override;
  void PlayStartCutinOut() override;
  void ReleaseStartCutin() override;

 private:
  GameSoundManager& sound_;
  PackageManager& packages_;
  FlashSlots& flash_;
  ClimaxComicStory& story_;
  ClimaxStartCutinHost overlay_host_;
  std::unique_ptr<MinigameBreakOverlay> start_cutin_;
  int32_t language_;
  bool data_requested_ = false;
  bool camera_held_ = false;  // camera 0 handed to view 0 until the comic ends
};

class PadInputManager;
// The frame's hands from the game's input actions.
ClimaxComicInput ReadClimaxComicInput(const PadInputManager& pad);
