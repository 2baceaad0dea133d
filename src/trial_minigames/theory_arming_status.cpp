#include "trial_minigames/theory_arming_status.h"

#include <cstdio>

#include "trial_minigames/theory_arming_host.h"
#include "trial_minigames/theory_arming_param.h"

namespace {

TheoryArmingStatus* g_status = nullptr;

// Text tables of the battle's texts.
constexpr int32_t kQuestionTextTable = 41;
constexpr int32_t kAttackMessageTable = 43;

// Base-row columns past the named ones.
constexpr int32_t kFirstDamageColumn = 6;
constexpr int32_t kFirstTensionColumn = 11;
constexpr int32_t kStageBaseDamage = 7;
constexpr int32_t kStageFinalDamage = 8;
constexpr int32_t kStageFirstAttack = 9;  // start, pattern, end, message; 4 columns an attack
constexpr int32_t kStageQuestionVoice = 38;
constexpr int32_t kStageFinishingVoice = 43;
constexpr int32_t kStageFinishingBgm = 44;
constexpr int32_t kBaseRecovery = 19;

}  // namespace

TheoryArmingStatus* TheoryArmingStatus::Create() {
  if (g_status == nullptr) g_status = new TheoryArmingStatus();
  return g_status;
}

TheoryArmingStatus* TheoryArmingStatus::Get() { return g_status; }

void TheoryArmingStatus::Delete() {
  delete g_status;
  g_status = nullptr;
}

void TheoryArmingStatus::Reset() { *this = TheoryArmingStatus(); }

int32_t TheoryArmingStatus::GetQuotaThrough(int32_t last) const {
  int32_t sum = 0;
  for (int32_t i = 0; i <= last && i < kSections; ++i) sum += section_quota[i];
  return sum;
}

bool TheoryArmingStatus::StepAttacks(int32_t dealt) {
  if (attack_active == 0) {
    if (next_attack < attack_count && next_attack < kAttacks && dealt >= attack_start[next_attack]) {
      current_attack = next_attack;
      attack_active = 1;
      ++next_attack;
      return true;
    }
  } else if (dealt >= attack_end[current_attack]) {
    attack_active = 0;
  }
  return false;
}

void TheoryArmingStatus::WriteWinRecord(TheoryArmingHost& host) const {
  TheoryArmingResult record;
  const uint32_t left = time_left > 0 ? static_cast<uint32_t>(time_left) : 0u;
  record.time = left / 60 * 10;
  record.time_limit = static_cast<uint32_t>(time_limit);
  record.time_left = left;
  record.first_difficulty = static_cast<uint8_t>(host.GetFirstDifficulty());
  record.second_difficulty = static_cast<uint8_t>(host.GetSecondDifficulty());
  host.WriteResult(record);
}

bool TheoryArmingStatus::Setup(const TheoryArmingParam& param, TheoryArmingHost& host, char* error,
                               int32_t error_size) {
  const DataTableRow base = param.GetBaseRow();
  const DataTableRow stage = param.GetStageRow();
  if (!base.IsValid() || !stage.IsValid()) {
    std::snprintf(error, error_size, "the battle has no base or stage row");
    return false;
  }
  const int32_t id = TheoryStageTable::GetId(stage);
  if (id < 0 || id >= kStages) {
    std::snprintf(error, error_size, "theory_stage.dat: stage ID %d is outside 0-5", id);
    return false;
  }
  stage_index = id;

  voice = host.GetVoice();
  voice_max = host.GetVoiceMax();
  concentration = concentration_max = host.GetConcentrationMax();

  fever_frames = 60 * static_cast<int32_t>(concentration_max / 10000.0 * base.GetS32(TheoryBaseTable::kFeverTime));
  // A fever of no frames would divide the drain by zero: data the battle cannot run on.
  if (fever_frames <= 0) {
    std::snprintf(error, error_size, "theory_base.dat: a fever of %d frames (fever time %d, concentration max %d)",
                  fever_frames, base.GetS32(TheoryBaseTable::kFeverTime), concentration_max);
    return false;
  }
  fever_drain = concentration_max / fever_frames;
  if (host.IsSkillEquipped("RIGHT_BRAIN")) {
    fever_drain = static_cast<int32_t>(host.GetSkillDelta("RIGHT_BRAIN") / 100.0 * fever_drain);
  }

  for (int32_t i = 0; i < 5; ++i) {
    damage[i] = base.GetS16(kFirstDamageColumn + i);
    tension_change[i] = base.GetS16(kFirstTensionColumn + i);
  }
  if (host.IsSkillEquipped("WILD_AWAKENING")) damage[0] *= host.GetSkillDelta("WILD_AWAKENING");
  if (host.IsSkillEquipped("HIGH_TENSION")) {
    for (int32_t& t : tension_change) {
      if (t >= 0) t *= host.GetSkillDelta("HIGH_TENSION");
    }
  }
  fever_voice_gain = host.IsSkillEquipped("DELUSION") ? 2 : 0;

  concentration_regen = base.GetS32(TheoryBaseTable::kRecovery);
  if (host.IsSkillEquipped("BED_MAKING"))
    concentration_regen = host.GetSkillDelta("BED_MAKING") * concentration_regen / 100;
  concentration_regen /= 60;

  tension_base = base.GetS16(TheoryBaseTable::kTensionBase);
  tension_max = base.GetS16(TheoryBaseTable::kTensionMax);

  opponent_hp = 0;
  section_count = 0;
  for (int32_t i = 0; i < kSections; ++i) {
    section_quota[i] = TheoryStageTable::GetLevelHp(stage, i);
    opponent_hp += section_quota[i];
    section_count += section_quota[i] >= 1 ? 1 : 0;
  }
  opponent_hp_left = opponent_hp;

  attack_damage = stage.GetU16(kStageBaseDamage);
  final_question_damage = stage.GetU16(kStageFinalDamage);
  attack_multiplier = base.GetF32(TheoryBaseTable::kAttack);
  if (host.IsSkillEquipped("VIABILITY")) {
    attack_multiplier = static_cast<float>(attack_multiplier * (host.GetSkillDelta("VIABILITY") / 100.0));
  }

  attack_count = 0;
  for (int32_t a = 0; a < kAttacks; ++a) {
    const int32_t column = kStageFirstAttack + 4 * a;
    attack_start[a] = stage.GetU16(column);
    attack_pattern[a] = stage.GetU16(column + 1);
    attack_end[a] = stage.GetU16(column + 2);
    attack_message[a] = host.GetText(kAttackMessageTable, stage.GetU16(column + 3));
    attack_count += attack_start[a] > 0 ? 1 : 0;
  }

  recovery = static_cast<int32_t>(base.GetF32(kBaseRecovery) * opponent_hp / 10.0f);

  question_id = stage.GetU16(TheoryStageTable::kQuestionId);
  question_text = host.GetText(kQuestionTextTable, question_id);
  question_voice = stage.GetString(kStageQuestionVoice);
  for (int32_t k = 0; k < kAnswers; ++k) {
    answer_id[k] = TheoryStageTable::GetAnswerId(stage, k);
    answer_text[k] = host.GetText(kQuestionTextTable, answer_id[k]);
  }
  finishing_voice = stage.GetString(kStageFinishingVoice);
  finishing_bgm = stage.GetString(kStageFinishingBgm);

  for (int32_t s = 0; s < kSections; ++s) {
    chart_bgm[s] = nullptr;
    chart_bpm[s] = 120;
    chart_rows[s] = 0;
    if (section_quota[s] == 0) continue;
    const TheoryMusicTable& chart = param.GetMusicTable(s);
    const DataTableRow first = chart.FindRow("BPM000");
    chart_rows[s] = static_cast<int32_t>(chart.GetRowCount());
    // A chart of no beats never ends its section, and BPM 0 never advances the clock.
    if (!first.IsValid() || chart_rows[s] == 0) {
      std::snprintf(error, error_size, "chart %s of section %d has no row \"BPM000\"", param.GetChartName(s), s + 1);
      return false;
    }
    chart_bgm[s] = TheoryMusicTable::GetBgm(first);
    chart_bpm[s] = TheoryMusicTable::GetBpm(first);
    if (chart_bpm[s] == 0) {
      std::snprintf(error, error_size, "chart %s of section %d has BPM 0", param.GetChartName(s), s + 1);
      return false;
    }
  }

  int32_t limit =
      static_cast<int32_t>(base.GetF32(TheoryBaseTable::kPlayTimeFactor) * TheoryStageTable::GetPlayTime(stage));
  if (host.IsSkillEquipped("PONDER")) limit = static_cast<int32_t>(limit * (host.GetSkillDelta("PONDER") / 100.0));
  time_limit = limit * 60;
  time_left = time_limit;
  return true;
}

const char* TheoryArmingStatus::ApplyJudgement(int32_t result) {
  const bool sixth = stage_index == 5;
  const int32_t index = result >= kTheoryCritical && result <= kTheoryMashFailure ? result - 1 : kTheoryMiss - 1;
  opponent_hp_left -= damage[index];
  tension += tension_change[index];
  const char* se = "Q7_SE_404";
  switch (result) {
    case kTheoryCritical:
      se = sixth ? "Q7_SE_442" : "Q7_SE_402";
      break;
    case kTheoryHit:
      se = sixth ? "Q7_SE_443" : "Q7_SE_403";
      break;
    case kTheoryMashSuccess:
      se = "Q7_SE_402";
      break;
    default:
      break;
  }
  if (result == kTheoryCritical || result == kTheoryHit || result == kTheoryMashSuccess) {
    ++combo;
    hit_landed = 1;
  } else {
    combo = 0;
  }
  if (tension < 0) tension = 0;
  if (tension > tension_max) tension = tension_max;
  return se;
}
