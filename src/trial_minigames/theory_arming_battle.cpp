#include "trial_minigames/theory_arming_battle.h"

#include <cstdio>

#include "kernel/log.h"
#include "trial_minigames/theory_arming_tables.h"

namespace {

constexpr int32_t kMusicStartFrames = 3;
constexpr int32_t kSectionPauseFrames = 60;
constexpr int32_t kEndFrames = 3;
constexpr int32_t kMoveColumn = 7;

}  // namespace

void UpdateTheoryArmingStatus(TheoryArmingStatus& st, TheoryArmingScreen& screen, bool hit_reaction) {
  if (st.combo >= st.max_combo) st.max_combo = st.combo;
  --st.time_left;
  if (st.hit_landed != 0) {
    if (hit_reaction) screen.OpponentHit();
    screen.FlashOpponentGauge();
    st.hit_landed = 0;
  }
  if (st.fever != 0) {
    st.tension = st.tension_max;
    st.concentration -= st.fever_drain;
    st.voice += st.fever_voice_gain;
    if (st.concentration <= 0) {
      screen.FeverOut();
      st.fever = 0;
      st.tension = st.tension_base;
    }
  } else {
    st.concentration += st.concentration_regen;
    if (st.concentration > st.concentration_max) st.concentration = st.concentration_max;
  }
  if (st.tension > 0) {
    if (st.tension > st.tension_max) st.tension = st.tension_max;
  } else {
    st.tension = st.tension_base;
    const int32_t damage = static_cast<int32_t>(st.attack_damage * st.attack_multiplier);
    screen.ShowDamage(st.voice, st.voice - damage);
    st.voice -= damage;
  }
  if (st.time_left <= 0) {
    st.time_left = 0;
    st.battle_state = kTheoryBattleTimeOver;
  } else if (st.voice <= 0 && !screen.IsDamageRunning()) {
    st.battle_state = kTheoryBattleVoiceLost;
  }
}

TheoryArmingBattle::TheoryArmingBattle(TheoryArmingHost& host, TheoryArmingScreen& screen,
                                       TheoryArmingNoteView& notes, TheoryArmingLqView& question,
                                       const TheoryArmingBattleRules& rules)
    : host_(host),
      screen_(screen),
      rules_(rules),
      param_(host),
      resource_(host),
      music_(host, notes),
      lq_(host, question) {
  status_ = TheoryArmingStatus::Create();
  status_->Reset();
}

void TheoryArmingBattle::_Fail(const char* what) {
  std::snprintf(error_, sizeof(error_), "%s", what);
  KtLog(KtLogLevel::kError, "%s: %s", rules_.name, what);
}

void TheoryArmingBattle::_Report(const char* what) {
  char line[160];
  std::snprintf(line, sizeof(line), "%s: %s", rules_.name, what);
  host_.Report(line);
}

// ------------------------------------------------------------------ loading

TheoryArmingBattle::LoadStep TheoryArmingBattle::_ReadStage(const char* stage) {
  if (param_.HasFailed()) return kLoadFailed;
  if (!param_.IsReady()) return kLoadWaiting;
  if (!param_.LoadStageCharts(stage)) return kLoadFailed;
  TheoryArmingStatus& st = *status_;
  st.stage_index = TheoryStageTable::GetId(param_.GetStageRow());
  screen_.SetParam(param_);
  if (st.stage_index < 0 || st.stage_index >= TheoryArmingStatus::kStages) {
    char line[96];
    std::snprintf(line, sizeof(line), "theory_stage.dat: stage %s has ID %d (0-5)", stage, st.stage_index);
    _Fail(line);
    return kLoadFailed;
  }
  return kLoadReady;
}

void TheoryArmingBattle::_RequestParts(TheoryArmingResource::Package font_a, TheoryArmingResource::Package font_b) {
  const int32_t stage = status_->stage_index;
  resource_.RequestStage(stage);
  resource_.RequestFont(font_a);
  resource_.RequestFont(font_b);
  screen_.StartLoad();
  music_.Load(stage);
  lq_.Load();
}

bool TheoryArmingBattle::_LoadTimedOut(int32_t ready) {
  // A package that never loads would hold the battle for good. Only frames
  // in which the loads could move on count, from the last part that became
  // ready.
  if (ready > load_ready_parts_) {
    load_ready_parts_ = ready;
    load_wait_ = 0;
  }
  return host_.HaveLoadsRun() && ++load_wait_ >= kLoadLimitFrames;
}

bool TheoryArmingBattle::_SetUpStatus(TheoryArmingResource::Package font_a, const char* name_a,
                                      TheoryArmingResource::Package font_b, const char* name_b) {
  host_.InstallFont(1, resource_.GetPath(font_a), name_a);
  host_.InstallFont(2, resource_.GetPath(font_b), name_b);
  char error[192] = {};
  if (!status_->Setup(param_, host_, error, sizeof(error))) {
    _Fail(error);
    return false;
  }
  return true;
}

// ---------------------------------------------------------------- the play

void TheoryArmingBattle::_UpdateObjects() {
  if (status_ == nullptr) return;
  screen_.Update();
  music_.Update(param_, *status_);
  lq_.SetStageIndex(status_->stage_index);
  lq_.Update();
}

void TheoryArmingBattle::_UpdateFrame() {
  if (voice_lost_ != 0 || time_over_ != 0) {
    param_.Update();
    resource_.Step();
    screen_.UpdateCutin();
  } else if (section_state_ == kHelpState) {
    screen_.Update();
  } else {
    param_.Update();
    resource_.Step();
    _UpdateObjects();
    if (active_ != 0) UpdateTheoryArmingStatus(*status_, screen_, rules_.hit_reaction);
  }
}

void TheoryArmingBattle::_OpenHelp() {
  host_.PauseSounds(true);
  screen_.OpenHelp();
  saved_section_state_ = section_state_;
  section_state_ = kHelpState;
}

void TheoryArmingBattle::_StopSounds(int32_t fade_frames) {
  host_.StopBgm(fade_frames);
  host_.StopVoices();
  _StopOwnSounds();
}

bool TheoryArmingBattle::_UpdateSections() {
  TheoryArmingStatus& st = *status_;
  switch (section_state_) {
    case 1:
      active_ = 1;
      section_state_ = 2;
      break;
    case 2: {
      const int32_t s = st.section;
      host_.PlayBgm(st.chart_bgm[s] != nullptr ? st.chart_bgm[s] : "");
      st.beat_step = static_cast<float>(st.chart_bpm[s]) / 60.0f / 60.0f;
      st.beat_phase = 0.0f;
      st.beat = -1;
      st.battle_state = kTheoryBattleRunning;
      start_wait_ = 0;
      _StartOwnSounds(s);
      section_state_ = 3;
      break;
    }
    case 3:
      if (++start_wait_ >= kMusicStartFrames) section_state_ = 4;
      break;
    case 4:
      if (_UpdateBeat()) {
        if (st.battle_state == kTheoryBattleRunning || st.battle_state == kTheoryBattleBroken) {
          section_end_state_ = 0;
          section_state_ = 5;
        } else {
          section_state_ = 6;
        }
      }
      break;
    case 5:
      if (_UpdateSectionEnd()) section_state_ = 6;
      break;
    case 6:
      if (st.battle_state == kTheoryBattleRunning) {
        // A stage's sections end at its last quota; the break of the last one is state 2.
        if (st.section + 1 < TheoryArmingStatus::kSections) ++st.section;
        section_state_ = 2;
      } else if (st.battle_state == kTheoryBattleBroken) {
        section_state_ = 7;
      } else {
        time_over_ = st.battle_state == kTheoryBattleTimeOver ? 1 : 0;
        voice_lost_ = st.battle_state == kTheoryBattleVoiceLost ? 1 : 0;
        section_state_ = 10;
      }
      break;
    case 7:
      _StartQuestion();
      section_state_ = 8;
      break;
    case 8:
      if (_UpdateQuestion()) {
        // Going round to the next section would start its music again.
        const bool over = st.battle_state == kTheoryBattleTimeOver || st.battle_state == kTheoryBattleVoiceLost;
        section_state_ = rules_.question_end_is_final && over ? 6 : 9;
      }
      break;
    case 9:
      if (finished_for_good_ != 0) {
        section_state_ = 10;
      } else {
        screen_.FramesIn();
        // A section broken by its right answer stays down; a failed question
        // gives the opponent HP back.
        if (st.finished != 0) {
          st.finished = 0;
        } else {
          st.opponent_hp_left += st.recovery;
        }
        section_state_ = 2;
      }
      break;
    case 10:
      section_state_ = 0;
      return true;
    case kHelpState:
      if (screen_.IsHelpClosed()) {
        section_state_ = saved_section_state_;
        host_.PauseSounds(false);
      }
      break;
    default:
      return true;
  }
  return false;
}

bool TheoryArmingBattle::_UpdateBeat() {
  TheoryArmingStatus& st = *status_;
  const int32_t s = st.section;
  st.beat_phase += st.beat_step;
  if (st.beat_phase >= 1.0f) {
    ++st.beat;
    if (st.beat >= st.chart_rows[s]) st.beat = 0;
    st.beat_phase = 0.0f;
    char label[16];
    std::snprintf(label, sizeof(label), "BPM%03d", st.beat);
    music_.SpawnNote(param_, st, s, label);
    const DataTableRow row = param_.GetMusicTable(s).FindRow(label);
    const int32_t move = row.IsValid() ? row.GetS32(kMoveColumn) : -1;
    if (move != -1) _OpponentMove(move);
    _OnBeat();
    host_.PlaySe("Q7_SE_418");
  }

  _UpdateInput();

  const int32_t dealt = st.GetDamageDealt();
  const bool attack_opened = st.StepAttacks(dealt);
  if (attack_opened && rules_.attack_messages) screen_.ShowAttackMessage(st.attack_message[st.current_attack]);

  const bool quota = dealt >= st.GetQuotaThrough(s);
  if (st.opponent_hp_left <= 0 || (quota && rules_.quota_breaks)) {
    st.battle_state = kTheoryBattleBroken;
    if (st.fever != 0) {
      screen_.FeverOut();
      st.tension = st.tension_base;
      st.fever = 0;
    }
    return true;
  }
  if (quota) {
    st.battle_state = kTheoryBattleRunning;
    return true;
  }
  return st.battle_state == kTheoryBattleVoiceLost || st.battle_state == kTheoryBattleTimeOver;
}

void TheoryArmingBattle::_UpdateInput() {
  TheoryArmingStatus& st = *status_;
  if (rules_.help && pad_.pause) {
    _OpenHelp();
  } else if (!pad_.fever) {
    music_.HandleInput(param_, st, pad_);
  } else if (st.fever == 0 && st.concentration >= st.concentration_max) {
    host_.PlaySe("Q7_SE_446");
    host_.Vibrate("Riron_Fever");
    st.fever = 1;
    screen_.FeverIn();
  }
}

bool TheoryArmingBattle::_UpdateSectionEnd() {
  TheoryArmingStatus& st = *status_;
  if (rules_.help && pad_.pause && section_end_state_ < 7) {
    _OpenHelp();
    return false;
  }
  const bool running = st.battle_state == kTheoryBattleRunning;
  const bool broken = st.battle_state == kTheoryBattleBroken;
  switch (section_end_state_) {
    case 0:
      section_wait_ = 0;
      section_end_state_ = 1;
      break;
    case 1:
      _StopSounds(120);
      section_end_state_ = 2;
      break;
    case 2:
      if (running || broken) {
        _OpponentBreak();
        music_.BreakNotes();
      }
      if (broken) {
        screen_.HideCover();
        st.broken_once = 1;
      }
      section_end_state_ = 3;
      break;
    case 3:
      if (_IsOpponentIdle()) section_end_state_ = 4;
      break;
    case 4:
      if (running || broken) {
        if (running) {
          screen_.AdvanceBackground();
        } else {
          screen_.FramesOut();
        }
        _OpponentMove(0);
      }
      section_end_state_ = 5;
      break;
    case 5:
      if (!rules_.settles_after_move || _IsOpponentIdle()) section_end_state_ = 6;
      break;
    case 6:
      if (!running || ++section_wait_ >= kSectionPauseFrames) section_end_state_ = 7;
      break;
    default:
      return true;
  }
  return false;
}

// -------------------------------------------------------------- questions

TheoryArmingBattle::Answer TheoryArmingBattle::_AnswerQuestion() {
  lq_.HandleInput(pad_);
  if (lq_.IsAllPicked()) {
    host_.StopSe(answer_sound_);
    return kAnswerPicked;
  }
  if (lq_.IsTimeOver()) {
    host_.StopSe(answer_sound_);
    lq_.ShowMarks();
    return kAnswerTimedOut;
  }
  return kAnswering;
}

void TheoryArmingBattle::_ReportQuestion(const char* asked) {
  // Where the fragments lie, in their right order: what a scripted player presses.
  char event[128];
  std::snprintf(event, sizeof(event), "%s, answers on buttons %d %d %d %d", asked, lq_.GetButton(0),
                lq_.GetButton(1), lq_.GetButton(2), lq_.GetButton(3));
  _Report(event);
}

void TheoryArmingBattle::_FailQuestion() {
  TheoryArmingStatus& st = *status_;
  st.combo = 0;
  lq_.Fail();
  const int32_t damage = static_cast<int32_t>(st.final_question_damage * st.attack_multiplier);
  screen_.ShowDamage(st.voice, st.voice - damage);
  st.voice -= damage;
}

void TheoryArmingBattle::_PlayFinalCutin(bool voice) {
  const TheoryArmingStatus& st = *status_;
  screen_.PlayCutin(TheoryArmingScreen::kCutinFinal);
  if (voice && st.finishing_voice != nullptr && st.finishing_voice[0] != '\0') host_.PlayVoice(st.finishing_voice);
}

bool TheoryArmingBattle::_StartFinishingBgm() {
  if (!screen_.IsCutinFinished()) return false;
  const TheoryArmingStatus& st = *status_;
  if (st.finishing_bgm != nullptr && st.finishing_bgm[0] != '\0') host_.PlayBgm(st.finishing_bgm);
  return true;
}

bool TheoryArmingBattle::_QuestionEndsBattle() {
  TheoryArmingStatus& st = *status_;
  if (st.time_left <= 0) {
    st.time_left = 0;
    st.battle_state = kTheoryBattleTimeOver;
    return true;
  }
  if (st.voice <= 0 && !screen_.IsDamageRunning()) {
    st.battle_state = kTheoryBattleVoiceLost;
    return true;
  }
  return false;
}

// ------------------------------------------------------------------ the end

int32_t TheoryArmingBattle::_StepEnd(uint32_t& state, uint32_t first) {
  switch (state - first) {
    case 0:
      won_ = 1;
      screen_.PlayCutin(TheoryArmingScreen::kCutinBreak);
      state = first + 4;
      break;
    case 1:
      // Told apart from a lost voice for a scripted player and the log: both
      // end as a loss.
      if (rules_.reports_ends) _Report("time over");
      _StopSounds(0);
      screen_.PlayCutin(TheoryArmingScreen::kCutinTimeUp);
      state = first + 3;
      break;
    case 2:
      _StopSounds(0);
      screen_.PlayCutin(TheoryArmingScreen::kCutinGameOver);
      fade_at_end_ = 1;
      state = first + 4;
      break;
    case 3:
      if (screen_.IsCutinFinished()) state = first + 2;
      break;
    case 4:
      if (screen_.IsCutinFinished()) {
        if (fade_at_end_ != 0) _FadeOutAfterLoss();
        state = first + 5;
      }
      break;
    case 5:
      lq_.Close();
      music_.Release();
      _CloseOwnObjects();
      end_wait_ = 0;
      state = first + 6;
      break;
    case 6:
      if (++end_wait_ >= kEndFrames) state = first + 7;
      break;
    case 7:
      if (won_ != 0) status_->WriteWinRecord(host_);
      host_.SetVoice(status_->voice);
      param_.Unload();
      // Time over is a loss too: the trial knows two ends of a battle.
      result_ = won_ != 0 ? kBattleWon : kBattleLost;
      if (rules_.reports_ends) _Report(won_ != 0 ? "won" : "lost");
      state = 0;
      return result_;
    default:
      break;
  }
  return kBattleRunning;
}

void TheoryArmingBattle::_ReleaseTables() {
  param_.Unload();
  resource_.Release();
  TheoryArmingStatus::Delete();
  status_ = nullptr;
}
