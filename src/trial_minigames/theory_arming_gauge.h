#pragma once
// TheoryArmingGauge: the battle's gauges (the frame, the voice, concentration
// and tension gauges, the fever gauge, the combo, the opponent gauge) over
// six flash files, and the damage display: the voice bar runs from the voice
// before to the voice after over 30 frames. TheoryArmingTime: the remaining
// time as minutes, seconds and thousandths (jittered by up to 5 within a
// second), warned once at 30 seconds.
#include <cstdint>

#include "trial_minigames/theory_arming_flash_set.h"

class TheoryArmingHost;
struct TheoryArmingStatus;

class TheoryArmingGauge {
 public:
  static constexpr int32_t kDamageFrames = 30;
  enum Slot : int32_t { kFrame = 0, kGauges = 1, kFever = 2, kCombo = 3, kEnemy = 4, kEnemy2 = 5 };

  TheoryArmingGauge(TheoryArmingHost& host, TheoryArmingFlash& flash);
  virtual ~TheoryArmingGauge() = default;
  void Load();
  bool IsReady() const { return set_.IsReady(); }
  void Show(int32_t stage_index);
  void Update(const TheoryArmingStatus& status);
  void ShowDamage(int32_t from, int32_t to);
  bool IsDamageAnimating() const { return damage_animating_ != 0; }
  void EnemyHit();
  void FeverIn();
  void FeverOut(const TheoryArmingStatus& status);
  void FrameIn();
  void FrameOut(const TheoryArmingStatus& status);
  void HideAll();
  // The voice the bar shows this frame.
  float GetShownVoice(const TheoryArmingStatus& status) const;
  bool IsComboShown() const { return combo_shown_ != 0; }

 private:
  TheoryArmingHost& host_;
  TheoryArmingFlashSet set_;
  int32_t stage_index_ = 0;
  int32_t combo_shown_ = 0;
  int32_t last_combo_ = 0;
  int32_t combo_hold_ = 0;
  int32_t damage_animating_ = 0;
  float damage_progress_ = 0.0f;
  int32_t damage_from_ = 0, damage_to_ = 0;
  int32_t damage_frame_ = 0;
};

class TheoryArmingTime {
 public:
  TheoryArmingTime(TheoryArmingHost& host, TheoryArmingFlash& flash);
  virtual ~TheoryArmingTime() = default;
  void Load();
  bool IsReady() const { return set_.IsReady(); }
  void Show() { set_.Show(); }
  void Hide();
  void Update(const TheoryArmingStatus& status);
  bool IsWarned() const { return warned_ != 0; }
  // The numbers shown for `time_left` frames (thousandths jittered unless 0).
  static void Split(int32_t time_left, int32_t jitter, int32_t* minutes, int32_t* seconds, int32_t* thousandths);

 private:
  TheoryArmingHost& host_;
  TheoryArmingFlashSet set_;
  int32_t warned_ = 0;
};
