#pragma once
// TheoryArmingFlashScreen: the battle's screen with its flash-drawn corridor,
// gauges, time display, cut-ins, beat frame, opponent, attack cover and
// attack message over a flash player.
#include "trial_minigames/theory_arming_enemy.h"
#include "trial_minigames/theory_arming_gauge.h"
#include "trial_minigames/theory_arming_screen.h"
#include "trial_minigames/theory_arming_stage_objects.h"

class TheoryArmingFlashScreen : public TheoryArmingScreen {
 public:
  TheoryArmingFlashScreen(TheoryArmingHost& host, TheoryArmingFlash& flash)
      : gauge_(host, flash),
        time_(host, flash),
        bg_(host, flash),
        cutin_(host, flash),
        rhythm_(host, flash),
        enemy_(host, flash),
        sp_(host, flash),
        mw_(host, flash) {}

  void StartLoad() override;
  bool IsReady() override {
    return gauge_.IsReady() && time_.IsReady() && bg_.IsReady() && cutin_.IsReady() && rhythm_.IsReady() &&
           enemy_.IsReady() && sp_.IsReady() && mw_.IsReady();
  }
  void SetParam(const TheoryArmingParam& param) override { param_ = &param; }
  void OpponentHit() override;
  void OpponentMove(int32_t move) override;
  void OpponentBreak() override;
  void OpponentFinish() override { enemy_.FinalBlow(); }
  void OpponentLast() override { enemy_.Last(); }
  bool IsOpponentIdle() override { return enemy_.IsIdle(); }
  void ShowAttackMessage(const char16_t* message) override { mw_.Show(message); }
  void HideCover() override { sp_.Hide(); }
  void ShowPlay() override;
  void Update() override;
  void UpdateCutin() override { cutin_.Update(); }
  void Pulse() override {
    rhythm_.Beat();
    bg_.Beat();
  }
  void AdvanceBackground() override;
  void PlayCutin(int32_t cutin) override { cutin_.Play(cutin); }
  bool IsCutinFinished() override { return cutin_.IsFinished(); }
  void Release() override {}

  void FlashOpponentGauge() override { gauge_.EnemyHit(); }
  void FeverIn() override { gauge_.FeverIn(); }
  void FeverOut() override;
  void ShowDamage(int32_t from, int32_t to) override { gauge_.ShowDamage(from, to); }
  bool IsDamageRunning() override { return gauge_.IsDamageAnimating(); }
  void FramesIn() override;
  void FramesOut() override;
  void GaugesOut() override {
    gauge_.HideAll();
    time_.Hide();
  }

  const TheoryArmingGauge& GetGauge() const { return gauge_; }
  const TheoryArmingTime& GetTime() const { return time_; }
  const TheoryArmingBg& GetBg() const { return bg_; }
  const TheoryArmingCutin& GetCutin() const { return cutin_; }
  const TheoryArmingEnemy& GetEnemy() const { return enemy_; }
  const TheoryArmingSpAttack& GetCover() const { return sp_; }
  const TheoryArmingMw& GetMessage() const { return mw_; }

 private:
  TheoryArmingGauge gauge_;
  TheoryArmingTime time_;
  TheoryArmingBg bg_;
  TheoryArmingCutin cutin_;
  TheoryArmingRhythmFrame rhythm_;
  TheoryArmingEnemy enemy_;
  TheoryArmingSpAttack sp_;
  TheoryArmingMw mw_;
  const TheoryArmingParam* param_ = nullptr;
};
