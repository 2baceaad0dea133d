#include "trial_minigames/theory_arming_game.h"

#include <cstdio>

#include "kernel/log.h"
#include "trial_minigames/theory_arming_flash_lq.h"
#include "trial_minigames/theory_arming_flash_notes.h"
#include "trial_minigames/theory_arming_flash_screen.h"

namespace {

constexpr int32_t kStageSize = 64;
constexpr int32_t kClosingFrames = 3;
constexpr int32_t kMusicStartFrames = 3;
constexpr int32_t kSectionPauseFrames = 60;
constexpr int32_t kFinishFrames = 60;
constexpr int32_t kEndFrames = 3;
constexpr int32_t kMoveColumn = 7;

char g_stage[kStageSize] = {};
int32_t g_result = 0;
char g_error[192] = {};

TheoryArmingScreen& NoScreen() {
  static TheoryArmingScreen screen;
  return screen;
}

TheoryArmingNoteView& NoNotes() {
  static TheoryArmingNoteView notes;
  return notes;
}

TheoryArmingLqView& NoLqView() {
  static TheoryArmingLqView view;
  return view;
}

}  // namespace

void SetTheoryArmingStage(const char* label) {
  std::snprintf(g_stage, sizeof(g_stage), "%s", label != nullptr ? label : "");
}

int32_t GetTheoryArmingResult() { return g_result; }
const char* GetTheoryArmingError() { return g_error; }

void RunTheoryArming(TheoryArmingHost& host) {
  TheoryArmingFlashScreen screen(host, host.GetFlash());
  TheoryArmingFlashNotes notes(host, host.GetFlash());
  TheoryArmingFlashLq question(host, host.GetFlash());
  RunTheoryArming(host, screen, notes, question);
}

void RunTheoryArming(TheoryArmingHost& host, TheoryArmingScreen& screen, TheoryArmingNoteView& notes,
                     TheoryArmingLqView& question) {
  g_result = -1;
  g_error[0] = '\0';
  int32_t step = TheoryArmingGame::kRunning;
  {
    TheoryArmingGame game(host, screen, notes, question);
    game.SetStageLabel(g_stage);
    while (step == TheoryArmingGame::kRunning) {
      if (host.IsQuitting()) {
        step = TheoryArmingGame::kLost;
        break;
      }
      host.WaitNextFrame();
      step = game.Step();
    }
    std::snprintf(g_error, sizeof(g_error), "%s", game.GetError());
    game.Destroy();
  }
  g_result = step == TheoryArmingGame::kCleared ? 0 : 1;
  KtLog(KtLogLevel::kInfo, "theory arming: %s", g_result == 0 ? "won" : "lost");
  for (int32_t i = 0; i < kClosingFrames; ++i) host.WaitNextFrame();
}

TheoryArmingGame::TheoryArmingGame(TheoryArmingHost& host, TheoryArmingScreen& screen, TheoryArmingNoteView& notes,
                                   TheoryArmingLqView& question)
    : host_(host),
      screen_(screen),
      notes_(notes),
      param_(host),
      resource_(host),
      music_(host, notes),
      lq_(host, question) {
  status_ = TheoryArmingStatus::Create();
  status_->Reset();
}

TheoryArmingGame::TheoryArmingGame(TheoryArmingHost& host)
    : TheoryArmingGame(host, NoScreen(), NoNotes(), NoLqView()) {}

TheoryArmingGame::~TheoryArmingGame() { Destroy(); }

void TheoryArmingGame::Destroy() {
  if (destroyed_) return;
  destroyed_ = true;
  music_.Release();
  lq_.Release();
  screen_.Release();
  screen_.ReleasePhase();
  param_.Unload();
  resource_.Release();
  TheoryArmingStatus::Delete();
  status_ = nullptr;
}

void TheoryArmingGame::SetStageLabel(const char* stage) {
  stage_ = stage != nullptr ? stage : "";
  step_state_ = 1;
}

void TheoryArmingGame::_Fail(const char* what) {
  std::snprintf(error_, sizeof(error_), "%s", what);
  KtLog(KtLogLevel::kError, "theory arming: %s", what);
}

int32_t TheoryArmingGame::Step() {
  if (destroyed_ || status_ == nullptr) return kLost;
  TheoryArmingStatus& st = *status_;
  // The pad is read once a frame: the beat step, the section end and the
  // question all see the same presses.
  pad_ = host_.GetPad();
  switch (step_state_) {
    case 0:
      return result_;
    case 1:
      play_state_ = 1;
      result_ = 0;
      voice_lost_ = time_over_ = 0;
      won_ = 0;
      section_wait_ = end_wait_ = finish_wait_ = start_wait_ = load_wait_ = load_ready_parts_ = 0;
      screen_.StartPhase();
      step_state_ = 2;
      break;
    case 2:
      param_.StartLoad();
      step_state_ = 3;
      break;
    case 3:
      if (param_.HasFailed()) return kLost;
      if (!param_.IsReady()) break;
      if (!param_.LoadStageCharts(stage_)) return kLost;
      st.stage_index = TheoryStageTable::GetId(param_.GetStageRow());
      screen_.SetParam(param_);
      if (st.stage_index < 0 || st.stage_index >= TheoryArmingStatus::kStages) {
        char line[96];
        std::snprintf(line, sizeof(line), "theory_stage.dat: stage %s has ID %d (0-5)", stage_, st.stage_index);
        _Fail(line);
        return kLost;
      }
      step_state_ = 4;
      break;
    case 4:
      resource_.RequestStage(st.stage_index);
      resource_.RequestFont19();
      resource_.RequestFont18();
      screen_.StartLoad();
      music_.Load(st.stage_index);
      lq_.Load();
      host_.ShowLoading(true);
      step_state_ = 5;
      break;
    case 5: {
      if (resource_.HasFailed()) {
        _Fail("a package of the battle failed to load");
        return kLost;
      }
      const int32_t ready = (resource_.IsStageReady() ? 1 : 0) + (resource_.IsReady(TheoryArmingResource::kFont19) ? 1 : 0) +
                            (resource_.IsReady(TheoryArmingResource::kFont18) ? 1 : 0) + (screen_.IsReady() ? 1 : 0) +
                            (music_.IsReady() ? 1 : 0) + (lq_.IsReady() ? 1 : 0);
      if (ready == 6) {
        host_.ShowLoading(false);
        step_state_ = 6;
        break;
      }
      // A package that never loads would keep the loading screen up for good.
      // Only frames in which the loads could move on count, from the last
      // part that became ready.
      if (ready > load_ready_parts_) {
        load_ready_parts_ = ready;
        load_wait_ = 0;
      }
      if (host_.HaveLoadsRun() && ++load_wait_ >= kLoadLimitFrames) {
        char line[160];
        std::snprintf(line, sizeof(line), "the battle's packages did not load in 30 s (%s)",
                      resource_.IsStageReady() ? resource_.GetPath(TheoryArmingResource::kFont19)
                                               : resource_.GetPath(TheoryArmingResource::kStage));
        _Fail(line);
        host_.ShowLoading(false);
        return kLost;
      }
      break;
    }
    case 6: {
      host_.InstallFont(1, resource_.GetPath(TheoryArmingResource::kFont19), "q7_font19");
      host_.InstallFont(2, resource_.GetPath(TheoryArmingResource::kFont18), "q7_font18");
      char error[192] = {};
      if (!st.Setup(param_, host_, error, sizeof(error))) {
        _Fail(error);
        return kLost;
      }
      step_state_ = 7;
      break;
    }
    case 7:
      if (screen_.IsPhaseInEnded()) {
        screen_.PhaseOut();
        screen_.ShowPlay();
        step_state_ = 8;
      }
      break;
    case 8:
      if (screen_.IsPhaseEnded()) {
        screen_.ReleasePhase();
        step_state_ = 9;
      }
      break;
    case 9:
      step_state_ = 10;
      break;
    case 10:
      step_state_ = 11;
      break;
    case 11:
      if (_UpdateBattle()) step_state_ = voice_lost_ != 0 ? 14 : time_over_ != 0 ? 13 : 12;
      break;
    case 12:
      won_ = 1;
      screen_.PlayCutin(TheoryArmingScreen::kCutinBreak);
      step_state_ = 16;
      break;
    case 13:
      host_.StopBgm(0);
      host_.StopVoices();
      screen_.PlayCutin(TheoryArmingScreen::kCutinTimeUp);
      step_state_ = 15;
      break;
    case 14:
      host_.StopBgm(0);
      host_.StopVoices();
      screen_.PlayCutin(TheoryArmingScreen::kCutinGameOver);
      step_state_ = 16;
      break;
    case 15:
      if (screen_.IsCutinFinished()) step_state_ = 14;
      break;
    case 16:
      if (screen_.IsCutinFinished()) step_state_ = 17;
      break;
    case 17:
      lq_.Close();
      music_.Release();
      end_wait_ = 0;
      step_state_ = 18;
      break;
    case 18:
      if (++end_wait_ >= kEndFrames) step_state_ = 19;
      break;
    case 19:
      if (won_ != 0) st.WriteWinRecord(host_);
      host_.SetVoice(st.voice);
      param_.Unload();
      result_ = won_ != 0 ? kCleared : kLost;
      step_state_ = 0;
      return result_;
    default:
      break;
  }

  if (voice_lost_ != 0 || time_over_ != 0) {
    param_.Update();
    resource_.Step();
    screen_.UpdateCutin();
  } else if (play_state_ == 11) {
    screen_.Update();
  } else {
    param_.Update();
    resource_.Step();
    screen_.Update();
    music_.Update(param_, st);
    lq_.SetStageIndex(st.stage_index);
    lq_.Update();
    if (active_ != 0) _UpdateStatus();
  }
  return kRunning;
}

void TheoryArmingGame::_OpenHelp() {
  host_.PauseSounds(true);
  screen_.OpenHelp();
  saved_play_state_ = play_state_;
  play_state_ = 11;
}

void TheoryArmingGame::_UpdateStatus() { UpdateTheoryArmingStatus(*status_, screen_, true); }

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

bool TheoryArmingGame::_UpdateBattle() {
  TheoryArmingStatus& st = *status_;
  switch (play_state_) {
    case 1:
      active_ = 1;
      play_state_ = 2;
      break;
    case 2: {
      const int32_t s = st.section;
      host_.PlayBgm(st.chart_bgm[s] != nullptr ? st.chart_bgm[s] : "");
      st.beat_step = static_cast<float>(st.chart_bpm[s]) / 60.0f / 60.0f;
      st.beat_phase = 0.0f;
      st.beat = -1;
      st.battle_state = kTheoryBattleRunning;
      start_wait_ = 0;
      play_state_ = 3;
      break;
    }
    case 3:
      if (++start_wait_ >= kMusicStartFrames) play_state_ = 4;
      break;
    case 4:
      if (_UpdateBeat()) {
        if (st.battle_state == kTheoryBattleRunning || st.battle_state == kTheoryBattleBroken) {
          section_end_state_ = 0;
          play_state_ = 5;
        } else {
          play_state_ = 6;
        }
      }
      break;
    case 5:
      if (_UpdateSectionEnd()) play_state_ = 6;
      break;
    case 6:
      if (st.battle_state == kTheoryBattleRunning) {
        // A stage's sections end at its last quota; the break of the last one is state 2.
        if (st.section + 1 < TheoryArmingStatus::kSections) ++st.section;
        play_state_ = 2;
      } else if (st.battle_state == kTheoryBattleBroken) {
        play_state_ = 7;
      } else {
        time_over_ = st.battle_state == kTheoryBattleTimeOver ? 1 : 0;
        voice_lost_ = st.battle_state == kTheoryBattleVoiceLost ? 1 : 0;
        play_state_ = 10;
      }
      break;
    case 7:
      question_state_ = 0;
      play_state_ = 8;
      break;
    case 8:
      if (_UpdateFinalQuestion()) play_state_ = 9;
      break;
    case 9:
      if (st.finished != 0) {
        play_state_ = 10;
      } else {
        screen_.FramesIn();
        st.opponent_hp_left += st.recovery;
        play_state_ = 2;
      }
      break;
    case 10:
      play_state_ = 0;
      return true;
    case 11:
      if (screen_.IsHelpClosed()) {
        play_state_ = saved_play_state_;
        host_.PauseSounds(false);
      }
      break;
    default:
      return true;
  }
  return false;
}

bool TheoryArmingGame::_UpdateBeat() {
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
    if (move != -1) screen_.OpponentMove(move);
    screen_.Pulse();
    host_.PlaySe("Q7_SE_418");
  }

  _UpdateInput();

  const int32_t dealt = st.GetDamageDealt();
  if (st.StepAttacks(dealt)) screen_.ShowAttackMessage(st.attack_message[st.current_attack]);

  if (st.opponent_hp_left <= 0) {
    st.battle_state = kTheoryBattleBroken;
    if (st.fever != 0) {
      screen_.FeverOut();
      st.tension = st.tension_base;
      st.fever = 0;
    }
    return true;
  }
  if (dealt >= st.GetQuotaThrough(s)) {
    st.battle_state = kTheoryBattleRunning;
    return true;
  }
  return st.battle_state == kTheoryBattleVoiceLost || st.battle_state == kTheoryBattleTimeOver;
}

void TheoryArmingGame::_UpdateInput() {
  TheoryArmingStatus& st = *status_;
  const TheoryArmingPad& pad = pad_;
  if (pad.pause) {
    _OpenHelp();
  } else if (!pad.fever) {
    music_.HandleInput(param_, st, pad);
  } else if (st.fever == 0 && st.concentration >= st.concentration_max) {
    host_.PlaySe("Q7_SE_446");
    host_.Vibrate("Riron_Fever");
    st.fever = 1;
    screen_.FeverIn();
  }
}

bool TheoryArmingGame::_UpdateSectionEnd() {
  TheoryArmingStatus& st = *status_;
  if (pad_.pause && section_end_state_ < 7) {
    _OpenHelp();
    return false;
  }
  switch (section_end_state_) {
    case 0:
      section_wait_ = 0;
      section_end_state_ = 1;
      break;
    case 1:
      host_.StopBgm(120);
      host_.StopVoices();
      section_end_state_ = 2;
      break;
    case 2:
      if (st.battle_state == kTheoryBattleRunning || st.battle_state == kTheoryBattleBroken) {
        screen_.OpponentBreak();
        music_.BreakNotes();
      }
      if (st.battle_state == kTheoryBattleBroken) {
        screen_.HideCover();
        st.broken_once = 1;
      }
      section_end_state_ = 3;
      break;
    case 3:
      if (screen_.IsOpponentIdle()) section_end_state_ = 4;
      break;
    case 4:
      if (st.battle_state == kTheoryBattleRunning || st.battle_state == kTheoryBattleBroken) {
        if (st.battle_state == kTheoryBattleRunning) {
          screen_.AdvanceBackground();
        } else {
          screen_.FramesOut();
        }
        screen_.OpponentMove(0);
      }
      section_end_state_ = 5;
      break;
    case 5:
      if (screen_.IsOpponentIdle()) section_end_state_ = 6;
      break;
    case 6:
      if (st.battle_state != kTheoryBattleRunning || ++section_wait_ >= kSectionPauseFrames) section_end_state_ = 7;
      break;
    default:
      return true;
  }
  return false;
}

bool TheoryArmingGame::_UpdateFinalQuestion() {
  TheoryArmingStatus& st = *status_;
  switch (question_state_) {
    case 0:
      screen_.PlayCutin(TheoryArmingScreen::kCutinFinishing);
      question_state_ = 1;
      break;
    case 1:
      if (screen_.IsCutinFinished()) question_state_ = 2;
      break;
    case 2:
      answer_sound_ = host_.PlaySe("Q7_SE_032");
      lq_.Open(st.question_text, st.question_voice, st.answer_text);
      question_state_ = 3;
      break;
    case 3:
      if (lq_.IsOpened()) {
        // Where the fragments lie, in their right order: what a scripted
        // player presses.
        char event[96];
        std::snprintf(event, sizeof(event), "theory arming: question asked, answers on buttons %d %d %d %d",
                      lq_.GetButton(0), lq_.GetButton(1), lq_.GetButton(2), lq_.GetButton(3));
        host_.Report(event);
        question_state_ = 4;
      }
      break;
    case 4:
      if (pad_.pause) {
        _OpenHelp();
        break;
      }
      lq_.HandleInput(pad_);
      if (lq_.IsAllPicked()) {
        host_.StopSe(answer_sound_);
        question_state_ = 5;
      } else if (lq_.IsTimeOver()) {
        host_.StopSe(answer_sound_);
        lq_.ShowMarks();
        question_state_ = 7;
      }
      break;
    case 5:
      lq_.ShowMarks();
      lq_.Launch();
      question_state_ = 6;
      break;
    case 6:
      if (!lq_.IsLaunching()) {
        if (lq_.IsRight()) {
          lq_.Success();
          question_state_ = 9;
        } else {
          question_state_ = 7;
        }
      }
      break;
    case 7: {
      st.combo = 0;
      lq_.Fail();
      const int32_t damage = static_cast<int32_t>(st.final_question_damage * st.attack_multiplier);
      screen_.ShowDamage(st.voice, st.voice - damage);
      st.voice -= damage;
      question_state_ = 8;
      break;
    }
    case 8:
      if (!lq_.IsFailing()) question_state_ = 14;
      break;
    case 9:
      active_ = 0;
      screen_.PlayCutin(TheoryArmingScreen::kCutinFinal);
      if (st.stage_index != 0 && st.finishing_voice != nullptr && st.finishing_voice[0] != '\0') {
        host_.PlayVoice(st.finishing_voice);
      }
      question_state_ = 10;
      break;
    case 10:
      if (screen_.IsCutinFinished()) {
        if (st.finishing_bgm != nullptr && st.finishing_bgm[0] != '\0') host_.PlayBgm(st.finishing_bgm);
        question_state_ = 11;
      }
      break;
    case 11:
      screen_.OpponentFinish();
      screen_.GaugesOut();
      question_state_ = 12;
      break;
    case 12:
      if (screen_.IsOpponentIdle()) {
        finish_wait_ = 0;
        question_state_ = 13;
      }
      break;
    case 13:
      if (++finish_wait_ >= kFinishFrames) {
        screen_.OpponentLast();
        st.finished = 1;
        question_state_ = 14;
      }
      break;
    case 14:
      if (screen_.IsOpponentIdle()) {
        lq_.Close();
        question_state_ = 15;
      }
      break;
    default:
      return true;
  }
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
