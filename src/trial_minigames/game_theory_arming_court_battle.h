#pragma once
// GameTheoryArmingCourtBattle: chapter 6's argument battle as the trial's
// courtroom runs it in the game: the game's host, the gauges, time display,
// cover and cut-ins over the game's flash player, the mode's resident
// package and the sound manager's voices, and the chains' draw task under
// the game's task parent, placed in view 0 with its camera and bound to the
// opponent's model position; the courtroom stage's objects of each section,
// the opponent's place, extra motion and its speed, and camera 0 set at once
// from the moves' camera values. The extra motions have no length yet, so
// each counts as ended at once (the opponent then stands again).
#include <memory>

#include "trial_minigames/game_theory_arming_chain_world.h"
#include "trial_minigames/game_theory_arming_host.h"
#include "trial_minigames/theory_arming_chain_game.h"
#include "trial_minigames/theory_arming_chain_task.h"
#include "trial_minigames/theory_arming_gauge.h"
#include "trial_minigames/theory_arming_stage_objects.h"
#include "trial_minigames/theory_arming_enemy.h"

// The chain variant's screen: the gauges, the time display, the cover and
// the cut-ins (no corridor, rhythm frame, flash opponent or message window).
class TheoryArmingChainFlashScreen final : public TheoryArmingScreen {
 public:
  TheoryArmingChainFlashScreen(TheoryArmingHost& host, TheoryArmingFlash& flash)
      : gauge_(host, flash), time_(host, flash), cutin_(host, flash), sp_(host, flash) {}
  void StartLoad() override;
  bool IsReady() override { return gauge_.IsReady() && time_.IsReady() && cutin_.IsReady() && sp_.IsReady(); }
  void ShowPlay() override;
  void Update() override;
  void UpdateCutin() override { cutin_.Update(); }
  void FlashOpponentGauge() override { gauge_.EnemyHit(); }
  void FeverIn() override { gauge_.FeverIn(); }
  void FeverOut() override;
  void ShowDamage(int32_t from, int32_t to) override { gauge_.ShowDamage(from, to); }
  bool IsDamageRunning() override { return gauge_.IsDamageAnimating(); }
  void FramesIn() override { gauge_.FrameIn(); }
  void FramesOut() override;
  void GaugesOut() override {
    gauge_.HideAll();
    time_.Hide();
  }
  void HideCover() override { sp_.Hide(); }
  void PlayCutin(int32_t cutin) override { cutin_.Play(cutin); }
  bool IsCutinFinished() override { return cutin_.IsFinished(); }

 private:
  TheoryArmingGauge gauge_;
  TheoryArmingTime time_;
  TheoryArmingCutin cutin_;
  TheoryArmingSpAttack sp_;
};

// The courtroom in the game: the mode's resident package and the voices.
class GameTheoryArmingCourt final : public TheoryArmingCourt {
 public:
  GameTheoryArmingCourt() = default;
  // Gives camera 0 back to the default view camera, if the battle held it.
  ~GameTheoryArmingCourt() override;
  GameTheoryArmingCourt(const GameTheoryArmingCourt&) = delete;
  GameTheoryArmingCourt& operator=(const GameTheoryArmingCourt&) = delete;
  void RequestModeResident(int32_t mode) override;
  bool IsModeResidentReady() override;
  void UpdateModeResident() override;
  bool IsVoicePlaying() override;
  // The courtroom stage's objects (none while no stage is loaded).
  void SetStageObjectShown(int32_t object, bool shown) override;
  void PlayStageObject(int32_t object) override;
  // The opponent: the character model in its slot of the model manager.
  bool Exists(int32_t slot) override;
  void Place(int32_t slot, const float (&position)[3], const float (&angles)[3]) override;
  void StartMotion(int32_t slot, int32_t motion) override;
  void SetSpeed(int32_t slot, float speed) override;
  // Camera 0: its eye at the position, looking by yaw and pitch (as the
  // courtroom's own shots), turned by the roll, with the field of view. From
  // the first call on the battle holds camera 0 on view 0, so the opponent,
  // the panels and the chains are seen through it even on a courtroom whose
  // stage holds no model (a stage with models holds it too; the holds count).
  void SetCamera(const TheoryArmingCamera& camera) override;
  void GetCameraPosition(float (&out)[3]) override;
  // The joint of the stage's character drawn for the slot (the character of
  // the slot's character id).
  bool GetJointPosition(int32_t slot, const char* joint, float (&out)[3]) override;

 private:
  bool camera_held_ = false;
};

class GameTheoryArmingCourtBattle {
 public:
  GameTheoryArmingCourtBattle(AnagramResultSink& results, KtTask* task_parent)
      : host_(results),
        screen_(host_, host_.GetFlash()),
        chains_(task_parent, GameTheoryArmingChainWorld::Get()),
        game_(host_, screen_, notes_, question_, chains_, court_) {}

  TheoryArmingChainGame& Game() { return game_; }

 private:
  GameTheoryArmingHost host_;
  TheoryArmingChainFlashScreen screen_;
  TheoryArmingNoteView notes_;
  TheoryArmingLqView question_;
  GameTheoryArmingChainView chains_;
  GameTheoryArmingCourt court_;
  TheoryArmingChainGame game_;
};
