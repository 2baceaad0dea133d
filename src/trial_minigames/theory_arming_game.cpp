#include "trial_minigames/theory_arming_game.h"

#include <cstdio>

#include "kernel/log.h"
#include "trial_minigames/theory_arming_flash_lq.h"
#include "trial_minigames/theory_arming_flash_notes.h"
#include "trial_minigames/theory_arming_flash_screen.h"

namespace {

constexpr int32_t kStageSize = 64;
constexpr int32_t kClosingFrames = 3;
constexpr int32_t kFinishFrames = 60;
// The first of the end's states (TheoryArmingBattle::_StepEnd).
constexpr uint32_t kEndState = 12;

constexpr TheoryArmingBattleRules kRules{.name = "theory arming",
                                         .help = true,
                                         .attack_messages = true,
                                         .hit_reaction = true,
                                         .settles_after_move = true};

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
    : TheoryArmingBattle(host, screen, notes, question, kRules) {}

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
  _ReleaseTables();
}

void TheoryArmingGame::SetStageLabel(const char* stage) {
  stage_ = stage != nullptr ? stage : "";
  step_state_ = 1;
}

int32_t TheoryArmingGame::Step() {
  if (destroyed_ || status_ == nullptr) return kLost;
  // The pad is read once a frame: the beat step, the section end and the
  // question all see the same presses.
  pad_ = host_.GetPad();
  switch (step_state_) {
    case 0:
      return result_;
    case 1:
      section_state_ = 1;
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
    case 3: {
      const LoadStep read = _ReadStage(stage_);
      if (read == kLoadFailed) return kLost;
      if (read == kLoadReady) step_state_ = 4;
      break;
    }
    case 4:
      _RequestParts(TheoryArmingResource::kFont19, TheoryArmingResource::kFont18);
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
      // The loading screen stays up meanwhile.
      if (_LoadTimedOut(ready)) {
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
    case 6:
      if (!_SetUpStatus(TheoryArmingResource::kFont19, "q7_font19", TheoryArmingResource::kFont18, "q7_font18"))
        return kLost;
      step_state_ = 7;
      break;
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
      if (_UpdateSections()) step_state_ = voice_lost_ != 0 ? kEndState + 2 : time_over_ != 0 ? kEndState + 1 : kEndState;
      break;
    default:
      if (step_state_ >= kEndState) {
        const int32_t result = _StepEnd(step_state_, kEndState);
        if (result != kRunning) return result;
      }
      break;
  }
  _UpdateFrame();
  return kRunning;
}

bool TheoryArmingGame::_UpdateQuestion() {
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
        _ReportQuestion("question asked");
        question_state_ = 4;
      }
      break;
    case 4:
      if (pad_.pause) {
        _OpenHelp();
        break;
      }
      switch (_AnswerQuestion()) {
        case kAnswerPicked:
          question_state_ = 5;
          break;
        case kAnswerTimedOut:
          question_state_ = 7;
          break;
        default:
          break;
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
    case 7:
      _FailQuestion();
      question_state_ = 8;
      break;
    case 8:
      if (!lq_.IsFailing()) question_state_ = 14;
      break;
    case 9:
      active_ = 0;
      // Stage 0 has no finishing voice.
      _PlayFinalCutin(st.stage_index != 0);
      question_state_ = 10;
      break;
    case 10:
      if (_StartFinishingBgm()) question_state_ = 11;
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
        finished_for_good_ = 1;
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
  return _QuestionEndsBattle();
}
