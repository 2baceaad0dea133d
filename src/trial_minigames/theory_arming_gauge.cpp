#include "trial_minigames/theory_arming_gauge.h"

#include <algorithm>
#include <cstdio>

#include "kernel/random.h"
#include "trial_minigames/theory_arming_host.h"
#include "trial_minigames/theory_arming_status.h"

namespace {

constexpr TheoryArmingFlashSet::File kGaugeFiles[] = {
    {"flash/trial/t_riron_frame_%s.ktc", 30000},       {"flash/trial/t_riron_gauge_%s.ktc", 40000},
    {"flash/trial/t_riron_gauge_fever.ktc", 40001},    {"flash/trial/t_riron_combo_%s.ktc", 40010},
    {"flash/trial/t_riron_enemy_gauge_%s.ktc", 40000}, {"flash/trial/t_riron_enemy_gauge_bug.ktc", 40001},
};
constexpr TheoryArmingFlashSet::File kTimeFiles[] = {{"flash/trial/t_riron_time.ktc", 40000}};

constexpr float kVoiceWidth = 438.0f;
constexpr float kConcentrationWidth = 332.0f;
constexpr float kEnemyWidth = 888.0f;
constexpr int32_t kWarnFrames = 30 * 60;

constexpr const char* kComboParts[3] = {"p_combo_num_000", "p_combo_num_001", "p_combo_num_002"};

}  // namespace

TheoryArmingGauge::TheoryArmingGauge(TheoryArmingHost& host, TheoryArmingFlash& flash)
    : host_(host), set_(flash, kGaugeFiles, 6, -1) {}

void TheoryArmingGauge::Load() { set_.Load(host_.GetLanguageWord()); }

void TheoryArmingGauge::Show(int32_t stage_index) {
  stage_index_ = stage_index;
  set_.Show();
}

void TheoryArmingGauge::ShowDamage(int32_t from, int32_t to) {
  host_.PlaySe("Q7_SE_316");
  host_.PlayVoice("vic_Dorva_99_094");
  host_.Vibrate("Damage");
  damage_from_ = from;
  damage_to_ = to;
  damage_frame_ = 0;
  damage_progress_ = 0.0f;
  damage_animating_ = 1;
  set_.Play(kGauges, "fl_damage");
}

void TheoryArmingGauge::EnemyHit() {
  set_.Play(kEnemy, "fl_damage");
  if (stage_index_ == 5) set_.Play(kEnemy2, "fl_damage");
}

void TheoryArmingGauge::FeverIn() { set_.Play(kFrame, "fl_fever_in"); }

void TheoryArmingGauge::FeverOut(const TheoryArmingStatus& status) {
  if (status.fever != 0) set_.Play(kFrame, "fl_fever_out");
}

void TheoryArmingGauge::FrameIn() {
  set_.Play(kFrame, "fl_in");
  combo_hold_ = 0;
}

void TheoryArmingGauge::FrameOut(const TheoryArmingStatus& status) {
  set_.Play(kFrame, status.fever != 0 ? "fl_fever_out" : "fl_out");
  if (combo_shown_ != 0) {
    set_.Play(kCombo, "fl_out");
    combo_shown_ = 0;
  }
  combo_hold_ = 1;
}

void TheoryArmingGauge::HideAll() {
  set_.Play(kGauges, "fl_out");
  set_.Play(kFever, "fl_out");
  set_.Play(kEnemy, "fl_out");
  if (stage_index_ == 5) set_.Play(kEnemy2, "fl_out");
}

float TheoryArmingGauge::GetShownVoice(const TheoryArmingStatus& status) const {
  if (damage_animating_ == 0) return static_cast<float>(status.voice);
  return damage_from_ + (damage_to_ - damage_from_) * damage_progress_;
}

void TheoryArmingGauge::Update(const TheoryArmingStatus& status) {
  const bool shown = set_.Step();
  if (shown) {
    TheoryArmingFlash& flash = set_.GetPlayer();
    // Combo.
    if (status.combo != last_combo_ && combo_hold_ == 0) {
      if (combo_shown_ != 0 && status.combo == 0) {
        set_.Play(kCombo, "fl_out");
        combo_shown_ = 0;
      } else if (combo_shown_ != 0 && status.combo > last_combo_) {
        set_.Play(kCombo, "fl_in");
      } else if (combo_shown_ == 0 && status.combo > 0) {
        set_.Play(kCombo, "fl_in");
        combo_shown_ = 1;
      }
    }
    last_combo_ = status.combo;
    if (combo_shown_ != 0) {
      int32_t frames[3];
      TheoryComboFrames(status.combo, frames);
      for (int32_t d = 0; d < 3; ++d) {
        flash.SetPartVisible(set_.GetFlash(kCombo), kComboParts[d], true);
        flash.SetPartFrame(set_.GetFlash(kCombo), kComboParts[d], frames[d]);
      }
    }
    const int32_t gauges = set_.GetFlash(kGauges);
    // Voice.
    const bool voice_full = status.voice == status.voice_max && damage_animating_ == 0;
    flash.SetPartVisible(gauges, "_a_t_riron_gauge_ht_max", voice_full);
    flash.SetPartOffset(gauges, "p_ht",
                        voice_full ? 0.0f : -TheoryBarOffset(GetShownVoice(status), status.voice_max, kVoiceWidth),
                        0.0f);
    // Concentration.
    const bool full = status.concentration == status.concentration_max;
    flash.SetPartVisible(gauges, "_a_t_riron_gauge_st_max", full);
    flash.SetPartOffset(gauges, "p_st",
                        full ? 0.0f
                             : -TheoryBarOffset(static_cast<float>(status.concentration), status.concentration_max,
                                                kConcentrationWidth),
                        0.0f);
    // Tension: 20 parts.
    bool parts[20];
    const int32_t units = TheoryTensionUnits(status.tension, status.tension_max);
    TheoryTensionParts(units, parts);
    for (int32_t i = 0; i < 20; ++i) {
      char part[32];
      std::snprintf(part, sizeof(part), "p_tension_%03d", i);
      flash.SetPartVisible(gauges, part, parts[i]);
    }
    flash.SetPartVisible(gauges, "p_tension_max", units == 20);
    flash.SetPartVisible(set_.GetFlash(kFever), "_a_fever", status.fever != 0);
    // Opponent.
    flash.SetPartOffset(set_.GetFlash(kEnemy), "p_enemy_gauge",
                        -TheoryBarOffset(static_cast<float>(status.opponent_hp_left), status.opponent_hp, kEnemyWidth),
                        0.0f);
    flash.SetPartVisible(set_.GetFlash(kEnemy), "_a_enemy_gauge_max", status.opponent_hp_left == status.opponent_hp);
  }
  if (damage_animating_ != 0) {
    ++damage_frame_;
    damage_progress_ = std::min(1.0f, static_cast<float>(damage_frame_) / kDamageFrames);
    if (damage_progress_ >= 1.0f) damage_animating_ = 0;
  }
}

TheoryArmingTime::TheoryArmingTime(TheoryArmingHost& host, TheoryArmingFlash& flash)
    : host_(host), set_(flash, kTimeFiles, 1, -1) {}

void TheoryArmingTime::Load() { set_.Load(host_.GetLanguageWord()); }

void TheoryArmingTime::Hide() {
  set_.Play(0, warned_ != 0 ? "fl_rd_out" : "fl_out");
  set_.Hide();
}

void TheoryArmingTime::Split(int32_t time_left, int32_t jitter, int32_t* minutes, int32_t* seconds,
                             int32_t* thousandths) {
  const int32_t t = std::max(time_left, 0);
  *minutes = t / 3600 % 100;
  *seconds = t / 60 % 60;
  *thousandths = t % 60 * 1000 / 60;
  if (*thousandths != 0) *thousandths = std::clamp(*thousandths + jitter, 0, 999);
}

void TheoryArmingTime::Update(const TheoryArmingStatus& status) {
  if (!set_.Step()) return;
  int32_t minutes, seconds, thousandths;
  Split(status.time_left, RandomIntRange(&host_.GetDisplayRandom(), -5, 5), &minutes, &seconds, &thousandths);
  if (warned_ == 0 && minutes == 0 && status.time_left <= kWarnFrames) {
    set_.Play(0, "fl_rd_wait");
    warned_ = 1;
  }
  TheoryArmingFlash& flash = set_.GetPlayer();
  const int32_t f = set_.GetFlash(0);
  char part[32];
  for (int32_t i = 0; i < 7; ++i) {
    std::snprintf(part, sizeof(part), "_a_t_time_num_%03d", i);
    flash.SetPartFrame(f, part, 10);
  }
  const int32_t numbers[3] = {minutes, seconds, thousandths};
  static constexpr int32_t kParts[3][3] = {{1, 0, -1}, {3, 2, -1}, {6, 5, 4}};
  for (int32_t n = 0; n < 3; ++n) {
    int32_t value = numbers[n];
    for (int32_t d = 0; d < 3 && kParts[n][d] >= 0; ++d) {
      std::snprintf(part, sizeof(part), "_a_t_time_num_%03d", kParts[n][d]);
      flash.SetPartFrame(f, part, 10 - value % 10);
      value /= 10;
    }
  }
}
