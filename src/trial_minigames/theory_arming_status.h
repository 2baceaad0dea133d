#pragma once
// TheoryArmingStatus: the argument battle's one global record (gauges,
// judgement tuning, opponent HP and its sections, attacks, the final question,
// the clock and the beat) and the rules that change it: the set-up from the
// tables, difficulty and skills, the effect of one judgement, and the beat
// clock's step. Every battle object reads it through Get; the battle creates
// it and deletes it.
#include <cstdint>

class TheoryArmingHost;
class TheoryArmingParam;

// Judgement results.
enum TheoryJudgement : int32_t {
  kTheoryCritical = 1,
  kTheoryHit = 2,
  kTheoryMiss = 3,
  kTheoryMashSuccess = 4,
  kTheoryMashFailure = 5,
};

// Battle states.
enum TheoryBattleState : int32_t {
  kTheoryBattleRunning = 1,
  kTheoryBattleBroken = 2,
  kTheoryBattleVoiceLost = 4,
  kTheoryBattleTimeOver = 5,
};

struct TheoryArmingStatus {
  static constexpr int32_t kSections = 4;
  static constexpr int32_t kAttacks = 2;
  static constexpr int32_t kAnswers = 4;
  static constexpr int32_t kStages = 6;

  // The one record: Create makes it when absent; Get is null without it.
  static TheoryArmingStatus* Create();
  static TheoryArmingStatus* Get();
  static void Delete();

  void Reset();
  // From the base row of the save's second difficulty, the stage row, the
  // section charts and the equipped skills. False, with `error` filled, for
  // data a battle cannot run on (no row, a stage id outside 0-5, a section
  // without chart rows or with BPM 0, a fever of 0 frames).
  bool Setup(const TheoryArmingParam& param, TheoryArmingHost& host, char* error, int32_t error_size);

  // The judgement effect on HP, tension, combo and the hit mark; answers the
  // sound effect it plays.
  const char* ApplyJudgement(int32_t result);
  // Damage dealt so far (opponent HP - HP left).
  int32_t GetDamageDealt() const { return opponent_hp - opponent_hp_left; }
  // Sum of the quotas of sections 0 .. `section`.
  int32_t GetQuotaThrough(int32_t section) const;
  // Opens the next attack once `dealt` reaches its start and closes the open
  // one at its end; true when an attack opened.
  bool StepAttacks(int32_t dealt);
  // Writes the won battle's record (time left, limit, difficulties) to the host.
  void WriteWinRecord(TheoryArmingHost& host) const;

  int32_t voice = 10000;
  int32_t voice_max = 10000;
  int32_t concentration = 10000;
  int32_t concentration_max = 10000;
  int32_t combo = 0;
  int32_t max_combo = 0;
  int32_t tension = 10;
  uint32_t fever = 0;
  int32_t fever_frames = 0;
  int32_t fever_drain = 0;
  int32_t damage[5] = {1, 1, 0, 1, 0};  // by result - 1
  int32_t tension_change[5] = {1, 1, 0, 0, 0};
  int32_t fever_voice_gain = 0;
  int32_t concentration_regen = 0;
  int32_t tension_base = 0;
  int32_t tension_max = 0;
  int32_t opponent_hp = 0;
  int32_t opponent_hp_left = 0;
  int32_t section_quota[kSections] = {};
  int32_t hit_landed = 0;
  int32_t attack_damage = 0;
  float attack_multiplier = 1.0f;
  int32_t final_question_damage = 0;
  int32_t attack_active = 0;
  int32_t current_attack = 0;
  int32_t next_attack = 0;
  int32_t attack_count = 0;
  int32_t attack_pattern[kAttacks] = {};
  int32_t attack_start[kAttacks] = {};
  int32_t attack_end[kAttacks] = {};
  const char16_t* attack_message[kAttacks] = {};
  int32_t recovery = 0;
  uint32_t question_id = 0;
  const char16_t* question_text = nullptr;
  const char* question_voice = nullptr;
  uint32_t answer_id[kAnswers] = {};
  const char16_t* answer_text[kAnswers] = {};
  int32_t finished = 0;
  const char* finishing_voice = nullptr;
  const char* finishing_bgm = nullptr;
  int32_t stage_index = 0;
  int32_t time_limit = 0;
  int32_t time_left = 0;
  int32_t section = 0;
  const char* chart_bgm[kSections] = {};
  int32_t chart_bpm[kSections] = {120, 120, 120, 120};
  int32_t chart_rows[kSections] = {};
  int32_t beat = -1;
  float beat_phase = 0.0f;
  float beat_step = 0.0f;
  int32_t section_count = 0;
  int32_t battle_state = 0;
  int32_t beat_pulse = 0;
  uint32_t broken_once = 0;
};
