#pragma once
// The program world's two views of the running story (scene kind 4):
// WrdProgWorldStory, what the scene's controller reads and asks (the wait
// mark, flag 153, the pad-trigger flag, the numbered jump of the player's
// turn, the character slots and their poses), and WrdProgramWorldScreensStory,
// what the message window, the choice window and the music display read
// (the game's answers of the trial HUD, the pad, the story's auto mode,
// fast-forward and hidden window, the music's levels, the choice's jump).
// Each jump is logged and reported to scripted input: "program world: turn
// N" and "program world: choice N".
#include "trial/prog_world_controller.h"
#include "trial_hud/game_trial_hud_story.h"
#include "trial_hud/program_world_story.h"

#include "media/bgm_visualizer_source.h"

class WrdScriptManager;

class WrdProgWorldStory final : public ProgWorldStory {
 public:
  explicit WrdProgWorldStory(WrdScriptManager& manager) : manager_(manager) {}

  void ClearWaitMark() override;
  int32_t GetFlag(int32_t n) override;
  void SetPadTrigger(int32_t on) override;
  void JumpToNumberedLabel(int32_t label) override;
  int32_t GetSlotChara(int32_t slot) override;
  Pose GetSlotPose(int32_t slot) override;

 private:
  WrdScriptManager& manager_;
};

class WrdProgramWorldScreensStory final : public ProgramWorldStory {
 public:
  // Silent until the game's music is handed in.
  explicit WrdProgramWorldScreensStory(WrdScriptManager& manager) : manager_(manager) {}
  void SetMusic(BgmVisualizerSource& music) { music_ = &music; }

  // The game's answers.
  const char* LanguageWord() const override { return game_.LanguageWord(); }
  int32_t TextSpeedOption() const override { return game_.TextSpeedOption(); }
  void PlaySe(const char* cue, float volume) override { game_.PlaySe(cue, volume); }
  bool IsVoicePlaying() const override { return game_.IsVoicePlaying(); }
  void StopVoices() override { game_.StopVoices(); }
  void RequestPackage(const char* name) override { game_.RequestPackage(name); }
  bool IsPackageLoaded(const char* name) const override { return game_.IsPackageLoaded(name); }
  void ReleasePackage(const char* name) override { game_.ReleasePackage(name); }
  // The entry's bytes in the loaded pack become a package of their own.
  bool RequestPackedPackage(const char* pack, const char* entry, char* name, int32_t size) override;
  void Report(const char* line) override;

  // The story's.
  TrialHudInput ReadInput() const override;
  bool IsMenuOpen() const override;
  void SetMessageWaiting(bool on) override;
  void JumpToLabel(const char* label) override;
  void BgmLevels(float out[kBgmBands]) const override;
  bool IsWindowHidden() const override;
  void SetWindowHidden(bool hidden) override;
  bool IsAutoMode() const override;
  void SetAutoMode(bool on) override;
  bool IsSkipping() const override;

 private:
  WrdScriptManager& manager_;
  BgmVisualizerSource* music_ = &NoBgmVisualizer();
  GameTrialHudStory game_;
};
