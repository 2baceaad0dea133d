#include "trial_minigames/theory_arming_chain_game.h"

#include <cstdio>

#include "kernel/log.h"
#include "trial_minigames/theory_arming_game.h"
#include "trial_minigames/theory_arming_tables.h"

namespace {

constexpr int32_t kMusicStartFrames = 3;
constexpr int32_t kInterimQuestionFrames = 120;
constexpr int32_t kFinishingFrames = 30;
constexpr int32_t kLastFrames = 60;
constexpr int32_t kEndFrames = 3;
constexpr int32_t kMoveColumn = 7;
constexpr int32_t kQuestionTextTable = 41;
constexpr int32_t kLastSection = 3;
constexpr int32_t kResidentMinigame = 5;
constexpr int32_t kResidentTrial = 2;
// "問題テキストID" .. "答え4" of the final question; "一回目問題テキストID" on, six a question.
constexpr int32_t kFinalVoiceColumn = 38;

const char* const kAnswerVoices[3] = {"vic_Dorva_99_104", "vic_Dorva_99_105", "vic_Dorva_99_106"};

}  // namespace

TheoryArmingChainGame::TheoryArmingChainGame(TheoryArmingHost& host, TheoryArmingScreen& screen,
                                             TheoryArmingNoteView& notes, TheoryArmingLqView& question,
                                             TheoryArmingChainView& chains, TheoryArmingCourt& court)
    : host_(host),
      screen_(screen),
      court_(court),
      param_(host),
      resource_(host),
      music_(host, notes),
      lq_(host, question),
      enemy_(host, court),
      panels_(host, host.GetFlash()),
      chain_(host, param_, chains),
      effect_(host.GetFlash(), court) {
  status_ = TheoryArmingStatus::Create();
  status_->Reset();
  for (int32_t object : kStageObjects) court_.SetStageObjectShown(object, false);
  _ShowStageObject(0);
}

TheoryArmingChainGame::~TheoryArmingChainGame() { Destroy(); }

void TheoryArmingChainGame::Destroy() {
  if (destroyed_) return;
  destroyed_ = true;
  music_.Release();
  screen_.Release();
  panels_.Release();
  effect_.Release();
  chain_.StopSound();
  param_.Unload();
  resource_.Release();
  TheoryArmingStatus::Delete();
  status_ = nullptr;
}

void TheoryArmingChainGame::ReleaseTables() { param_.Unload(); }

void TheoryArmingChainGame::SetModelSlot(int32_t slot) {
  model_slot_ = slot;
  enemy_.SetModelSlot(slot);
  chain_.SetModelSlot(slot);
  effect_.SetModelSlot(slot);
}

void TheoryArmingChainGame::_Fail(const char* what) {
  std::snprintf(error_, sizeof(error_), "%s", what);
  KtLog(KtLogLevel::kError, "theory arming (chapter 6): %s", what);
}

void TheoryArmingChainGame::_ShowStageObject(int32_t section) {
  const int32_t object = kStageObjects[section >= 0 && section < TheoryArmingStatus::kSections ? section : 0];
  court_.SetStageObjectShown(object, true);
  court_.PlayStageObject(object);
}

void TheoryArmingChainGame::_UpdateObjects() {
  if (status_ == nullptr) return;
  screen_.Update();
  music_.Update(param_, *status_);
  lq_.SetStageIndex(status_->stage_index);
  lq_.Update();
  enemy_.Update();
  panels_.Update(param_.GetPanelEp6Table());
  chain_.Update();
  effect_.Update(param_.GetEnemyEffectEp6Table());
}

void TheoryArmingChainGame::UpdateLoad() {
  if (destroyed_ || status_ == nullptr) return;
  TheoryArmingStatus& st = *status_;
  switch (load_state_) {
    case 1:
      load_state_ = 2;
      break;
    case 2:
      param_.StartLoad();
      load_state_ = 3;
      break;
    case 3:
      if (param_.HasFailed()) {
        load_state_ = 0;
        return;
      }
      if (!param_.IsReady()) break;
      if (!param_.LoadStageCharts(kStage)) {
        load_state_ = 0;
        return;
      }
      st.stage_index = TheoryStageTable::GetId(param_.GetStageRow());
      screen_.SetParam(param_);
      if (st.stage_index < 0 || st.stage_index >= TheoryArmingStatus::kStages) {
        char line[96];
        std::snprintf(line, sizeof(line), "theory_stage.dat: stage %s has ID %d (0-5)", kStage, st.stage_index);
        _Fail(line);
        load_state_ = 0;
        return;
      }
      load_state_ = 4;
      break;
    case 4:
      resource_.RequestStage(st.stage_index);
      resource_.RequestFont29();
      resource_.RequestFont19();
      screen_.StartLoad();
      music_.Load(st.stage_index);
      lq_.Load();
      enemy_.Load();
      panels_.Load();
      chain_.Load();
      effect_.Load(st.stage_index);
      court_.RequestModeResident(kResidentMinigame);
      load_state_ = 5;
      break;
    case 5: {
      if (resource_.HasFailed() || chain_.HasFailed()) {
        _Fail("a package of the battle failed to load");
        load_state_ = 0;
        return;
      }
      const struct {
        bool ready;
        const char* name;
      } parts[] = {{resource_.IsStageReady(), "stage"},
                   {resource_.IsReady(TheoryArmingResource::kFont29), "font 29"},
                   {resource_.IsReady(TheoryArmingResource::kFont19), "font 19"},
                   {screen_.IsReady(), "screen"},
                   {music_.IsReady(), "music"},
                   {lq_.IsReady(), "question"},
                   {court_.IsModeResidentReady(), "resident"},
                   {enemy_.IsReady(), "opponent"},
                   {panels_.IsReady(), "panels"},
                   {chain_.IsReady(), "chains"},
                   {effect_.IsReady(), "effects"}};
      int32_t ready = 0;
      for (const auto& part : parts) ready += part.ready ? 1 : 0;
      if (ready == static_cast<int32_t>(sizeof(parts) / sizeof(parts[0]))) {
        load_state_ = 6;
        break;
      }
      // Nothing shows a loading screen here: a package that never loads would
      // hold the courtroom for good. Only frames in which the loads could move
      // on count, from the last part that became ready.
      if (ready > load_ready_parts_) {
        load_ready_parts_ = ready;
        load_wait_ = 0;
      }
      if (host_.HaveLoadsRun() && ++load_wait_ >= kLoadLimitFrames) {
        char line[192];
        int32_t at = std::snprintf(line, sizeof(line), "the battle's packages and objects were not ready in 30 s (");
        for (const auto& part : parts) {
          if (part.ready || at < 0 || at >= static_cast<int32_t>(sizeof(line)) - 2) continue;
          at += std::snprintf(line + at, sizeof(line) - static_cast<size_t>(at), "%s%s",
                              line[at - 1] == '(' ? "" : ", ", part.name);
        }
        if (at > 0 && at < static_cast<int32_t>(sizeof(line)) - 1) std::snprintf(line + at, sizeof(line) - static_cast<size_t>(at), ")");
        _Fail(line);
        load_state_ = 0;
        return;
      }
      break;
    }
    case 6: {
      court_.UpdateModeResident();
      host_.InstallFont(1, resource_.GetPath(TheoryArmingResource::kFont29), "q7_font29");
      host_.InstallFont(2, resource_.GetPath(TheoryArmingResource::kFont19), "q7_font19");
      char error[192] = {};
      if (!st.Setup(param_, host_, error, sizeof(error))) {
        _Fail(error);
        load_state_ = 0;
        return;
      }
      enemy_.Place(param_.GetMovePatternEp6Table());
      panels_.Show();
      chain_.Start();
      load_state_ = 7;
      break;
    }
    case 7:
      load_state_ = 0;
      return;
    default:
      return;
  }
  param_.Update();
  resource_.Step();
  _UpdateObjects();
}

int32_t TheoryArmingChainGame::Step() {
  if (destroyed_ || status_ == nullptr || HasFailed()) return kLost;
  TheoryArmingStatus& st = *status_;
  pad_ = host_.GetPad();
  switch (play_state_) {
    case 0:
      return result_ != 0 ? result_ : kRunning;
    case 1:
      section_state_ = 1;
      input_active_ = 1;
      result_ = voice_lost_ = time_over_ = 0;
      won_ = 0;
      section_wait_ = end_wait_ = question_wait_ = finishing_wait_ = start_wait_ = 0;
      play_state_ = 2;
      break;
    case 2:
      enemy_.Show();
      screen_.ShowPlay();
      chain_.FlyIn();
      play_state_ = 3;
      break;
    case 3:
      play_state_ = 4;
      break;
    case 4:
      play_state_ = 5;
      break;
    case 5:
      if (!chain_.IsFlying()) {
        chain_.Normal();
        effect_.Show();
        play_state_ = 6;
      }
      break;
    case 6:
      if (_UpdateSections()) {
        court_.RequestModeResident(kResidentTrial);
        input_active_ = 0;
        play_state_ = voice_lost_ != 0 ? 9 : time_over_ != 0 ? 8 : 7;
      }
      break;
    case 7:
      won_ = 1;
      screen_.PlayCutin(TheoryArmingScreen::kCutinBreak);
      play_state_ = 11;
      break;
    case 8:
      // Told apart from a lost voice for a scripted player and the log: both
      // end as a loss.
      host_.Report("theory arming (chapter 6): time over");
      host_.StopBgm(0);
      host_.StopVoices();
      chain_.StopSound();
      screen_.PlayCutin(TheoryArmingScreen::kCutinTimeUp);
      play_state_ = 10;
      break;
    case 9:
      host_.StopBgm(0);
      host_.StopVoices();
      chain_.StopSound();
      screen_.PlayCutin(TheoryArmingScreen::kCutinGameOver);
      fade_at_end_ = 1;
      play_state_ = 11;
      break;
    case 10:
      if (screen_.IsCutinFinished()) play_state_ = 9;
      break;
    case 11:
      if (screen_.IsCutinFinished()) {
        if (fade_at_end_ != 0) court_.FadeOutBlack();
        play_state_ = 12;
      }
      break;
    case 12:
      lq_.Close();
      music_.Release();
      chain_.End();
      end_wait_ = 0;
      play_state_ = 13;
      break;
    case 13:
      if (++end_wait_ >= kEndFrames) play_state_ = 14;
      break;
    case 14:
      if (won_ != 0) st.WriteWinRecord(host_);
      host_.SetVoice(st.voice);
      param_.Unload();
      // Time over is a loss too: the trial knows two ends of this battle.
      result_ = won_ != 0 ? kWon : kLost;
      host_.Report(won_ != 0 ? "theory arming (chapter 6): won" : "theory arming (chapter 6): lost");
      play_state_ = 0;
      return result_;
    default:
      break;
  }

  if (voice_lost_ != 0 || time_over_ != 0) {
    param_.Update();
    resource_.Step();
    screen_.UpdateCutin();
  } else {
    param_.Update();
    resource_.Step();
    _UpdateObjects();
    if (active_ != 0) UpdateTheoryArmingStatus(st, screen_, false);
  }
  return kRunning;
}

bool TheoryArmingChainGame::_UpdateSections() {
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
      start_wait_ = 0;
      chain_.StartSound(s);
      st.battle_state = kTheoryBattleRunning;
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
      _ReadQuestion();
      section_state_ = 8;
      break;
    case 8:
      if (_UpdateQuestion()) {
        // A question that ended on the clock or the voice ends the battle
        // here: going round to the next section would start its music again.
        section_state_ = st.battle_state == kTheoryBattleTimeOver || st.battle_state == kTheoryBattleVoiceLost ? 6
                                                                                                             : 9;
      }
      break;
    case 9:
      if (finished_for_good_ != 0) {
        section_state_ = 10;
      } else {
        screen_.FramesIn();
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
    default:
      return true;
  }
  return false;
}

void TheoryArmingChainGame::_ReadQuestion() {
  TheoryArmingStatus& st = *status_;
  const DataTableRow stage = param_.GetStageRow();
  const int32_t s = st.section;
  int32_t first = TheoryStageTable::kQuestionId;
  if (s < kLastSection) first = TheoryStageTable::kFirstNthQuestion + 6 * (s >= 0 ? s : 0);
  // The final question's voice column sits right after its text, as the
  // interim questions' do.
  static_assert(kFinalVoiceColumn == TheoryStageTable::kQuestionId + 1, "question columns");
  st.question_id = stage.GetU16(first);
  st.question_text = host_.GetText(kQuestionTextTable, st.question_id);
  st.question_voice = stage.GetString(first + 1);
  for (int32_t k = 0; k < TheoryArmingStatus::kAnswers; ++k) {
    st.answer_id[k] = s < kLastSection ? stage.GetU16(first + 2 + k) : TheoryStageTable::GetAnswerId(stage, k);
    st.answer_text[k] = host_.GetText(kQuestionTextTable, st.answer_id[k]);
  }
  question_wait_ = 0;
  voice_wait_ = 0;
  question_state_ = s < kLastSection ? 0 : 1;
}

bool TheoryArmingChainGame::_UpdateBeat() {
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
    if (move != -1) enemy_.StartMove(param_.GetMovePatternEp6Table(), move);
    host_.PlaySe("Q7_SE_418");
  }

  // No help here: the pause press is not taken.
  if (!pad_.fever) {
    music_.HandleInput(param_, st, pad_);
  } else if (st.fever == 0 && st.concentration >= st.concentration_max) {
    host_.PlaySe("Q7_SE_446");
    host_.Vibrate("Riron_Fever");
    st.fever = 1;
    screen_.FeverIn();
  }

  // Attacks open and close, but no message window shows them.
  const int32_t dealt = st.GetDamageDealt();
  st.StepAttacks(dealt);

  // A section's quota reached asks its question, as the broken argument does.
  if (st.opponent_hp_left <= 0 || dealt >= st.GetQuotaThrough(s)) {
    st.battle_state = kTheoryBattleBroken;
    if (st.fever != 0) {
      screen_.FeverOut();
      st.tension = st.tension_base;
      st.fever = 0;
    }
    return true;
  }
  return st.battle_state == kTheoryBattleVoiceLost || st.battle_state == kTheoryBattleTimeOver;
}

bool TheoryArmingChainGame::_UpdateSectionEnd() {
  TheoryArmingStatus& st = *status_;
  switch (section_end_state_) {
    case 0:
      section_wait_ = 0;
      section_end_state_ = 1;
      break;
    case 1:
      host_.StopBgm(120);
      host_.StopVoices();
      chain_.StopSound();
      section_end_state_ = 2;
      break;
    case 2:
      if (st.battle_state == kTheoryBattleBroken) {
        music_.BreakNotes();
        screen_.HideCover();
      }
      section_end_state_ = 3;
      break;
    case 3:
      if (enemy_.IsMotionDone()) section_end_state_ = 4;
      break;
    case 4:
      if (st.battle_state == kTheoryBattleBroken) {
        screen_.FramesOut();
        enemy_.StartMove(param_.GetMovePatternEp6Table(), 0);
      }
      section_end_state_ = 5;
      break;
    case 5:
    case 6:
      ++section_end_state_;
      break;
    default:
      return true;
  }
  return false;
}

bool TheoryArmingChainGame::_UpdateQuestion() {
  TheoryArmingStatus& st = *status_;
  switch (question_state_) {
    case 0:
      if (++question_wait_ >= kInterimQuestionFrames) {
        answer_sound_ = host_.PlaySe("Q7_SE_032");
        question_state_ = 3;
      }
      break;
    case 1:
      screen_.PlayCutin(TheoryArmingScreen::kCutinFinishing);
      question_state_ = 2;
      break;
    case 2:
      if (screen_.IsCutinFinished()) {
        answer_sound_ = host_.PlaySe("Q7_SE_032");
        question_state_ = 3;
      }
      break;
    case 3:
      lq_.Open(st.question_text, st.question_voice, st.answer_text);
      question_state_ = 4;
      break;
    case 4:
      if (lq_.IsOpened()) {
        // Where the fragments lie, in their right order: what a scripted
        // player presses.
        char event[112];
        std::snprintf(event, sizeof(event),
                      "theory arming (chapter 6): question of section %d asked, answers on buttons %d %d %d %d",
                      st.section, lq_.GetButton(0), lq_.GetButton(1), lq_.GetButton(2), lq_.GetButton(3));
        host_.Report(event);
        question_state_ = 5;
      }
      break;
    case 5:
      lq_.HandleInput(pad_);
      if (lq_.IsAllPicked()) {
        host_.StopSe(answer_sound_);
        question_state_ = 6;
      } else if (lq_.IsTimeOver()) {
        host_.StopSe(answer_sound_);
        lq_.ShowMarks();
        question_state_ = 8;
      }
      break;
    case 6:
      if (lq_.IsRight() && st.section != kLastSection && st.section >= 0 && st.section < 3) {
        host_.PlayVoice(kAnswerVoices[st.section]);
      }
      lq_.ShowMarks();
      lq_.Launch();
      question_state_ = 7;
      break;
    case 7:
      if (lq_.IsLaunching()) break;
      if (!lq_.IsRight()) {
        question_state_ = 8;
        break;
      }
      lq_.Success();
      if (st.section >= kLastSection) {
        question_state_ = 10;
        break;
      }
      court_.SetStageObjectShown(kStageObjects[st.section], false);
      enemy_.Break();
      panels_.Break(st.section);
      chain_.BreakSection(st.section);
      ++st.section;
      st.finished = 1;
      _ShowStageObject(st.section);
      question_state_ = 17;
      break;
    case 8: {
      st.combo = 0;
      lq_.Fail();
      const int32_t damage = static_cast<int32_t>(st.final_question_damage * st.attack_multiplier);
      screen_.ShowDamage(st.voice, st.voice - damage);
      st.voice -= damage;
      question_state_ = 9;
      break;
    }
    case 9:
      if (!lq_.IsFailing()) question_state_ = 17;
      break;
    case 10:
      effect_.Hide();
      active_ = 0;
      input_active_ = 0;
      screen_.PlayCutin(TheoryArmingScreen::kCutinFinal);
      if (st.finishing_voice != nullptr && st.finishing_voice[0] != '\0') host_.PlayVoice(st.finishing_voice);
      question_state_ = 11;
      break;
    case 11:
      if (screen_.IsCutinFinished()) {
        if (st.finishing_bgm != nullptr && st.finishing_bgm[0] != '\0') host_.PlayBgm(st.finishing_bgm);
        question_state_ = 12;
      }
      break;
    case 12:
      panels_.Final();
      chain_.Final();
      screen_.GaugesOut();
      finishing_wait_ = 0;
      question_state_ = 13;
      break;
    case 13:
      if (++finishing_wait_ >= kFinishingFrames) question_state_ = 14;
      break;
    case 14:
      enemy_.Final();
      question_state_ = 15;
      break;
    case 15:
      if (enemy_.IsMotionDone()) {
        finishing_wait_ = 0;
        question_state_ = 16;
      }
      break;
    case 16:
      if (++finishing_wait_ >= kLastFrames) {
        st.finished = 1;
        finished_for_good_ = 1;
        question_state_ = 17;
      }
      break;
    case 17: {
      if (!enemy_.IsMotionDone()) break;
      // A voice that never reports its end must not hold the battle.
      bool voice = court_.IsVoicePlaying();
      if (voice && ++voice_wait_ >= kVoiceWaitFrames) {
        KtLog(KtLogLevel::kWarning, "theory arming (chapter 6): a voice still plays after %d s; the question closes",
              kVoiceWaitFrames / 60);
        voice = false;
      }
      if (!voice) {
        lq_.Close();
        question_state_ = 18;
      }
      break;
    }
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
