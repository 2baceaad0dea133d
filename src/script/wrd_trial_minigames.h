#pragma once
// WrdTrialMinigames: the trial controller's minigames in the game. The
// anagram, the picture dig and the argument battle run through their entry
// points; the brain drive is not in this build and ends as a skip does
// (result 0) with a log line. Around a run: the screen capture, the stage,
// the characters' marks, the handbook, the views, the resident packages,
// the fade and the frame wait; the
// mascot's flag is the last mode command's fourth argument and its
// collectible bit the save's hidden-mascot bit. A won or skipped anagram
// writes its record into the save's phase record of the trial's current
// phase (the cleared-phase counter before the controller raises it), a
// cleared dig its kind-4 record there. A game that could not run on its data
// ends the story with its error line.
#include <memory>

#include "shell/logic_frame_wait.h"
#include "trial/trial_minigame_link.h"
#include "trial_minigames/anagram_host.h"

class WrdScriptManager;
class GameTheoryArmingCourtBattle;

// A won or skipped anagram's record: the save's phase record of the trial's
// current phase (its cleared-phase counter, raised by the controller after
// the game); nothing outside a trial.
class WrdAnagramPhaseRecord final : public AnagramResultSink {
 public:
  explicit WrdAnagramPhaseRecord(WrdScriptManager& manager) : manager_(manager) {}
  void WriteResult(const AnagramResult& result) override;

 private:
  WrdScriptManager& manager_;
};

// The story's frame wait (WrdScriptManager::WaitFrame) as a LogicFrameWait.
LogicFrameWait& WrdStoryFrameWait();

class WrdTrialMinigames final : public TrialMinigameLink {
 public:
  // The minigames' frames and the screen capture's pass through `wait`; a
  // test passes its own and drives a run without a window thread.
  explicit WrdTrialMinigames(WrdScriptManager& manager, LogicFrameWait& wait = WrdStoryFrameWait());
  ~WrdTrialMinigames() override;

  void SetMascotItem(Game game, int32_t allowed) override;
  void SetStage(Game game, const char* name) override;
  void Run(Game game) override;
  int32_t GetResult(Game game) override;
  int32_t WasMascotCaught(Game game) override;

  void CaptureScreenForMinigame() override;
  void SettleCharaSlots() override;
  void SetStageShown(int32_t shown) override;
  void HideCharacters() override;
  void ShowCharacters() override;
  // The handbook (the story's menu screen) goes with the courtroom and comes back with it.
  void ReleaseMenuScreens() override;
  void CreateMenuScreens() override;
  void RequestModeResident(int32_t mode) override;
  void ResetViewTargets() override;
  void WaitNextFrame() override;
  void UpdateFade() override;
  void SetBgmId(int32_t id) override;

  int32_t GetMinigameFlag() override;
  int32_t GetFlag(int32_t n) override;
  void SetFlag(int32_t n) override;
  void SetCollectibleBit(int32_t bit) override;

  // Chapter 6's battle in the courtroom (its opponent: character 7's model).
  void CreateCourtBattle() override;
  bool UpdateCourtBattleLoad() override;
  void StartCourtBattleIntro(int32_t frames) override;
  void UpdateCourtBattleOpponent() override;
  void StartCourtBattle() override;
  int32_t StepCourtBattle() override;
  int32_t GetCourtBattleInputActive() override;
  void DestroyCourtBattle() override;

 private:
  WrdScriptManager& manager_;
  LogicFrameWait& wait_;
  WrdAnagramPhaseRecord court_record_;
  std::unique_ptr<GameTheoryArmingCourtBattle> court_battle_;
};
