#include "trial_minigames/theory_arming_chain_game.h"

#include <cstdio>

#include "kernel/log.h"
#include "trial_minigames/theory_arming_tables.h"

namespace {

constexpr int32_t kInterimQuestionFrames = 120;
constexpr int32_t kFinishingFrames = 30;
constexpr int32_t kLastFrames = 60;
constexpr int32_t kQuestionTextTable = 41;
constexpr int32_t kLastSection = 3;
constexpr int32_t kResidentMinigame = 5;
constexpr int32_t kResidentTrial = 2;
// "問題テキストID" .. "答え4" of the final question; "一回目問題テキストID" on, six a question.
constexpr int32_t kFinalVoiceColumn = 38;

const char* const kAnswerVoices[3] = {"vic_Dorva_99_104", "vic_Dorva_99_105", "vic_Dorva_99_106"};
// The first of the end's states (TheoryArmingBattle::_StepEnd).
constexpr uint32_t kEndState = 7;

// No help, no attack messages, no reaction to a hit: the quota breaks each
// section, and its question may end the battle.
constexpr TheoryArmingBattleRules kRules{
    .name = "theory arming (chapter 6)", .quota_breaks = true, .question_end_is_final = true, .reports_ends = true};

}  // namespace

TheoryArmingChainGame::TheoryArmingChainGame(TheoryArmingHost& host, TheoryArmingScreen& screen,
                                             TheoryArmingNoteView& notes, TheoryArmingLqView& question,
                                             TheoryArmingChainView& chains, TheoryArmingCourt& court)
    : TheoryArmingBattle(host, screen, notes, question, kRules),
      court_(court),
      enemy_(host, court),
      panels_(host, host.GetFlash()),
      chain_(host, param_, chains),
      effect_(host.GetFlash(), court) {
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
  _ReleaseTables();
}

void TheoryArmingChainGame::ReleaseTables() { param_.Unload(); }

void TheoryArmingChainGame::SetModelSlot(int32_t slot) {
  model_slot_ = slot;
  enemy_.SetModelSlot(slot);
  chain_.SetModelSlot(slot);
  effect_.SetModelSlot(slot);
}

void TheoryArmingChainGame::_ShowStageObject(int32_t section) {
  const int32_t object = kStageObjects[section >= 0 && section < TheoryArmingStatus::kSections ? section : 0];
  court_.SetStageObjectShown(object, true);
  court_.PlayStageObject(object);
}

void TheoryArmingChainGame::_OpponentMove(int32_t move) { enemy_.StartMove(param_.GetMovePatternEp6Table(), move); }

void TheoryArmingChainGame::_UpdateObjects() {
  if (status_ == nullptr) return;
  TheoryArmingBattle::_UpdateObjects();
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
    case 3: {
      const LoadStep read = _ReadStage(kStage);
      if (read == kLoadFailed) {
        load_state_ = 0;
        return;
      }
      if (read == kLoadReady) load_state_ = 4;
      break;
    }
    case 4:
      _RequestParts(TheoryArmingResource::kFont29, TheoryArmingResource::kFont19);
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
      // Nothing shows a loading screen here: the courtroom stays meanwhile.
      if (_LoadTimedOut(ready)) {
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
      if (!_SetUpStatus(TheoryArmingResource::kFont29, "q7_font29", TheoryArmingResource::kFont19, "q7_font19")) {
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
        play_state_ = voice_lost_ != 0 ? kEndState + 2 : time_over_ != 0 ? kEndState + 1 : kEndState;
      }
      break;
    default:
      if (play_state_ >= kEndState) {
        const int32_t result = _StepEnd(play_state_, kEndState);
        if (result != kRunning) return result;
      }
      break;
  }
  _UpdateFrame();
  return kRunning;
}

void TheoryArmingChainGame::_StartQuestion() {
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
        char asked[48];
        std::snprintf(asked, sizeof(asked), "question of section %d asked", st.section);
        _ReportQuestion(asked);
        question_state_ = 5;
      }
      break;
    case 5:
      switch (_AnswerQuestion()) {
        case kAnswerPicked:
          question_state_ = 6;
          break;
        case kAnswerTimedOut:
          question_state_ = 8;
          break;
        default:
          break;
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
    case 8:
      _FailQuestion();
      question_state_ = 9;
      break;
    case 9:
      if (!lq_.IsFailing()) question_state_ = 17;
      break;
    case 10:
      effect_.Hide();
      active_ = 0;
      input_active_ = 0;
      _PlayFinalCutin(true);
      question_state_ = 11;
      break;
    case 11:
      if (_StartFinishingBgm()) question_state_ = 12;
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
  return _QuestionEndsBattle();
}
