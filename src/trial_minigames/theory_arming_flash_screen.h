#pragma once
// TheoryArmingFlashScreen: the battle's screen with its flash-drawn gauges and
// time display (TheoryArmingGauge, TheoryArmingTime) over a flash player; the
// objects not built yet (corridor, opponent, cut-ins, rhythm frame) keep the
// base's at-once answers.
#include "trial_minigames/theory_arming_gauge.h"
#include "trial_minigames/theory_arming_screen.h"

class TheoryArmingFlashScreen : public TheoryArmingScreen {
 public:
  TheoryArmingFlashScreen(TheoryArmingHost& host, TheoryArmingFlash& flash) : gauge_(host, flash), time_(host, flash) {}

  void StartLoad() override {
    gauge_.Load();
    time_.Load();
  }
  bool IsReady() override { return gauge_.IsReady() && time_.IsReady(); }
  void ShowPlay() override;
  void Update() override;
  void Release() override {}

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

  const TheoryArmingGauge& GetGauge() const { return gauge_; }
  const TheoryArmingTime& GetTime() const { return time_; }

 private:
  TheoryArmingGauge gauge_;
  TheoryArmingTime time_;
};
