#pragma once
// The anagram's host in the game: the save data's gauges, skills and
// difficulties, the pad, the package manager's packages, the flash manager's
// slots, the render command queue's sound cues, the game server's views (the
// stage draws on view 0, game_catch_draw_stage.h), the text tables and the
// font sprites. Logic thread only, but for the task parent and the stage.
#include "trial/minigame_overlay_host.h"
#include "trial_minigames/anagram_host.h"

class GameAnagramHost final : public AnagramHost {
 public:
  // `task_root` (the game's task root) is the parent of the kits' tasks; a
  // won or skipped game's record goes to `results`; its frames pass through
  // `wait` (the logic thread's end of frame by default).
  explicit GameAnagramHost(KtTask* task_root, AnagramResultSink& results = NoAnagramResultSink(),
                           LogicFrameWait& wait = GameLogicFrameWait());

  KtTask* GetTaskParent() override { return task_root_; }
  CatchDrawStage& GetDrawStage() override;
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
  // The minigame-skip switch (minigame_skip.h).
  bool IsMinigameSkipOn() override;
  void Report(const char* event) override;
  void WriteResult(const AnagramResult& result) override { results_.WriteResult(result); }

  const char16_t* GetText(int32_t table, int32_t line) override;
  const char* GetLanguageWord() override { return overlay_.GetLanguageWord(); }
  int32_t ShowLetter(const char16_t* text, int32_t font, float x, float y, bool accented) override;
  void ReleaseLetter(int32_t handle) override;
  // The stage font's slot (3) takes "q7_font20" of the font package.
  bool InstallFont(const char* package) override;
  void ReleaseFont() override;

  void RequestPackage(const char* path) override;
  bool IsPackageLoaded(const char* path) override;
  bool IsPackageFailed(const char* path) override;
  void ReleasePackage(const char* path) override;
  const void* GetPackageFile(const char* path, const char* name, size_t* size) override;
  Kt2ResourceFile* GetPackageResource(const char* path, const char* name) override;
  const uint8_t* GetMaskTexels(Kt2ResourceFile* file, uint32_t* width, uint32_t* height) override;

  void PostSe(const char* cue) override { overlay_.PostSe(cue); }
  void PostStopSe(const char* cue) override;
  void FadeIn(float speed) override;
  // View targets on with view 0's alone (hidden: the stage shows it), every
  // postprocess chain cleared, the cameras and draw switches 0 and 3 off.
  void PrepareScreen() override;
  // Undoes PrepareScreen for a caller that has no screen of its own to set up
  // (the debug title).
  void RestoreScreen();
  void SetWorldPaused(bool paused) override;
  void WaitNextFrame() override { overlay_.WaitFrame(); }
  bool IsQuitting() override { return overlay_.IsQuitting(); }

 private:
  KtTask* task_root_;
  AnagramResultSink& results_;
  GameMinigameOverlayHost overlay_;
  int32_t font_slot_ = -1;  // the slot InstallFont filled
};
