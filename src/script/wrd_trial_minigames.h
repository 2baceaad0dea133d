#pragma once
// WrdTrialMinigames: the trial controller's minigames in the game. The
// anagram and the argument battle run through their entry points; the brain
// drive and the picture dig are not in this build and end as a skip does
// (result 0) with a log line. Around a run: the screen capture, the stage,
// the views, the resident packages, the fade and the frame wait; the
// mascot's flag is the last mode command's fourth argument and its
// collectible bit the save's hidden-mascot bit. A battle that could not run
// on its data ends the story with its error line.
#include "trial/trial_minigame_link.h"

class WrdScriptManager;

class WrdTrialMinigames final : public TrialMinigameLink {
 public:
  explicit WrdTrialMinigames(WrdScriptManager& manager) : manager_(manager) {}

  void SetMascotItem(Game game, int32_t allowed) override;
  void SetStage(Game game, const char* name) override;
  void Run(Game game) override;
  int32_t GetResult(Game game) override;
  int32_t WasMascotCaught(Game game) override;

  void CaptureScreenForMinigame() override;
  void SetStageShown(int32_t shown) override;
  void RequestModeResident(int32_t mode) override;
  void ResetViewTargets() override;
  void WaitNextFrame() override;
  void UpdateFade() override;
  void SetBgmId(int32_t id) override;

  int32_t GetMinigameFlag() override;
  int32_t GetFlag(int32_t n) override;
  void SetFlag(int32_t n) override;
  void SetCollectibleBit(int32_t bit) override;

 private:
  WrdScriptManager& manager_;
};
