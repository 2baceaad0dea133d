#pragma once
// WrdTrialPhaseStory: what the trial controller's debate phases read and ask
// of the story runtime in the game: the story's open menus, the voice gauge,
// the screen fade, the handbook permission, the loading screen, sounds and
// the voices' speed, the screen layout word and the views' offscreen
// targets, the courtroom cameras, and the lighting the statements ask for.
#include "trial/trial_debate_runner.h"

class WrdScriptManager;

class WrdTrialPhaseStory final : public TrialPhaseStory {
 public:
  explicit WrdTrialPhaseStory(WrdScriptManager& manager) : manager_(manager) {}
  // Lets go of the cameras its views held.
  ~WrdTrialPhaseStory() override;

  bool IsMenuOpen() override;
  int32_t GetVoice() override;
  bool IsTransitionBusy() override;
  void FadeOut(float speed) override;
  bool IsFadeIdle() override;
  void AllowHandbookAndPause(int32_t allowed) override;
  void SetDebateMenu(int32_t on) override { debate_menu_ = on; }
  void HideLoadingScreen() override;
  void PlaySe(const char* cue) override;
  void SetVoiceSpeed(float speed) override;
  void PlayBgm(const char* name, int32_t id, float volume, int32_t frames) override;
  int32_t GetSplitCount() override;
  void SetSplitCount(int32_t count) override;
  void EnableViewTargets(int32_t on) override;
  // A courtroom view 1 or 2 with a target of its own draws with its own
  // camera (the split debates film each lane's speaker there); camera 0's
  // view is the stage's.
  void SetViewTarget(int32_t view, int32_t exists) override;
  void PlayCourtCamera(int32_t view, int32_t character, int32_t pattern, float rate) override;
  void SetCameraDirectorActive(int32_t on) override;
  // The script state's seat-camera pattern of the lane's view (-1 none).
  int32_t GetLaneCameraPattern(int32_t lane) override;
  void SetLaneCameraPattern(int32_t lane, int32_t pattern) override;
  // Also the trial tint word the courtroom's lighting reads.
  void SetLightingId(int32_t id) override;
  int32_t GetChapter() override;
  // The script's wait mark: its interpreter holds.
  bool IsScriptWaiting() override;
  bool IsSceneEndWaiting() override;
  // Lets the held interpreter go on at once (chapter 6's battle, once loaded,
  // lets the story reach its line and its start mark).
  void ClearWait() override;
  int32_t GetTextLanguage() override;
  void SetHelpAllowed(int32_t allowed) override;

  int32_t GetDebateMenu() const { return debate_menu_; }
  int32_t GetLightingId() const { return lighting_; }

 private:
  WrdScriptManager& manager_;
  int32_t debate_menu_ = 0;
  int32_t lighting_ = -1;
  // Bit v: camera v is handed to its view.
  uint32_t held_cameras_ = 0;
};
