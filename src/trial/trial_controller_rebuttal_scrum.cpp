// The rebuttal showdown's states (25-31), over two views and the sections
// of its statements, and the scrum debate's (43-53): its exchanges, the
// pairs the player matched and the climax.
#include "trial/trial_controller.h"
#include "trial/trial_hud_link.h"

namespace {

constexpr int32_t kFontReady = 4;
constexpr int32_t kFontRelease = 5;
constexpr int32_t kRebuttal = TrialDebateRunner::kRebuttal;
constexpr int32_t kScrum = TrialDebateRunner::kScrum;

}  // namespace

// ---------------------------------------------------------------- rebuttal

void TrialController::_StepRebuttalToSectionEnd() {
  TrialDebateArea& a = debates_->rebuttal;
  // Each frame steps once (the timer runs down), then on while statements of no duration follow.
  int32_t before = a.cursor;
  StepRebuttalStatement();
  while (a.cursor != before && a.cursor < a.CurrentSection().Last() && runner_->IsRunning(kRebuttal) &&
         a.timer <= 0.0f) {
    before = a.cursor;
    StepRebuttalStatement();
  }
}

void TrialController::_EndRebuttal() {
  _Hud().DebateControl(1);
  debate_state = kFontRelease;
  _Hud().RebuttalCylinderCommand(4);
  _Hud().RequestSlash(1);
  _Story().SetSplitCount(0);
  _Story().EnableViewTargets(0);
  _Story().SetViewTarget(0, 1);
  _Story().SetViewTarget(1, 0);
  _Story().SetViewTarget(2, 0);
  split_view_.Reset(0, _Cameras());
}

void TrialController::_StepRebuttal() {
  TrialDebateRunner& runner = *runner_;
  TrialDebateArea& a = debates_->rebuttal;
  switch (phase) {
    case 25:
      if (_FontState() != kFontReady) return;
      _Story().AllowHandbookAndPause(0);
      _Story().SetLightingId(-1);
      _Hud().RebuttalCylinderCommand(0);
      _Hud().DebateControl(0);
      _Hud().SetStatementCount(1);
      _Story().HideLoadingScreen();
      _Story().SetSplitCount(1);
      _Story().EnableViewTargets(1);
      _Story().SetViewTarget(0, 1);
      _Story().SetViewTarget(1, 1);
      _Story().SetViewTarget(2, 0);
      split_view_.Reset(1, _Cameras());
      runner.Start(kRebuttal, 0);
      _Hud().RequestSlash(0);
      phase = 26;
      return;
    case 26:
      if (!runner.IsReady(kRebuttal)) return;
      a.ResetStatements();
      debates_->mark_reached = 0;
      _Hud().RebuttalCylinderCommand(1);
      _Hud().PlayDebateEvent(31);
      _Story().SetDebateMenu(1);
      _Story().SetVoiceSpeed(1.0f);
      a.voice_mark = 1.0f;
      phase = 27;
      return;
    case 29:
      if (!runner.IsAdvanceDone()) return;
      a.timer = 0.0f;
      a.cursor = a.CurrentSection().NextStart() - 1;
      ++a.section;
      _StepRebuttalToSectionEnd();
      phase = 27;
      return;
    case 30:
      if (!runner.IsAdvanceDone()) return;
      _Jump(45000 + a.section);
      a.section_retried = 1;
      phase = 28;
      return;
    case 31:
      if (_Story().GetVoice() == 0) {
        _Label("ChkHeartZero");
        runner.End(kRebuttal);
        _EndRebuttal();
        phase = 1;
        return;
      }
      if (a.section_retried == 1 && a.section > 0) --a.section;
      a.cursor = a.CurrentSection().first - 1;
      a.current_byte = a.cursor - 1;
      a.previous_byte = a.cursor;
      a.timer = 0.0f;
      _StepRebuttalToSectionEnd();
      phase = 27;
      return;
    case 27:
      break;
    default:
      return;  // 28 waits for the story's "ChkEnd"
  }
  if (_Story().IsMenuOpen()) return;
  const TrialRunnerRecord r = runner.GetRecord(kRebuttal);
  const bool marked = debates_->mark_reached != 0;
  switch (runner.Result(kRebuttal)) {
    case 0:
      _SyncVoiceSpeed(a, runner.GetSpeed(kRebuttal));
      _StepRebuttalToSectionEnd();
      return;
    case 1:
      _Jump(40000 + a.section);
      a.section_retried = 0;
      if (marked) a.retried = 1;
      phase = 28;
      return;
    case 2:
      runner.Advance(1);
      if (marked) a.retried = 1;
      phase = 29;
      return;
    case 3:
      if (marked) a.retried = 1;
      if (a.section != 0) {
        runner.Advance(2);
        phase = 30;
      } else {
        _Jump(45000);
        a.section_retried = 0;
        phase = 28;
      }
      return;
    case 4:
      _Jump(r.label + 10000);
      _EndRebuttal();
      ++cleared_phases_;
      phase = 1;
      return;
    case 5:
      _Jump(r.label);
      if (marked) a.retried = 1;
      phase = 28;
      return;
    case 6:
      _Label("ChkTimeOut");
      _EndRebuttal();
      phase = 1;
      return;
    case 7:  // the voice gone: as when the story resumes with none left
      _Label("ChkHeartZero");
      runner.End(kRebuttal);
      _EndRebuttal();
      phase = 1;
      return;
    default:
      return;
  }
}

// ---------------------------------------------------------------- scrum

void TrialController::_StartExchange() {
  _Hud().ScrumCommand(6);
  _Hud().ScrumCommand(8);
  _Hud().ShowStatus(1);
  _Hud().ShowTimer(debates_->scrum.time_limit);
  runner_->Run(0);
}

void TrialController::_ScrumExchangeEnd() {
  TrialDebateRunner& runner = *runner_;
  TrialDebateArea& a = debates_->scrum;
  _Hud().HideTimer();
  _Hud().ScrumCommand(11);
  _Hud().HideStatus(1);
  runner.EndExchange();
  phase = 49;
  const int32_t pairs = a.count / 2;
  int32_t matched = 0, first_unmatched = -1;
  for (int32_t i = 0; i < pairs; ++i) {
    if (runner.GetPairAnswer(i) == 2 * i + 1) {
      ++matched;
    } else if (first_unmatched < 0) {
      first_unmatched = i;
    }
  }
  if (matched < pairs) {
    _Jump(matched == 0 ? 50000 : 50001 + first_unmatched);
    _Hud().ScrumCommand(7);
    runner.ResetPairs(pairs);
    return;
  }
  _Hud().ScrumCommand(16);
  debates_->scrum_climax = 1;
  runner.StartClimax();
  _Story().PlayBgm("Q7_BGM_035", 35, 1.0f, 30);
  phase = 53;
}

void TrialController::_StepScrum() {
  TrialDebateRunner& runner = *runner_;
  TrialDebateArea& a = debates_->scrum;
  auto voice_gone = [&] {
    _Hud().HideStatus(1);
    _Hud().HideTimer();
    _Hud().ScrumCommand(1);
    _Hud().DebateControl(1);
    _Label("ChkHeartZero");
    runner.End(kScrum);
    debate_state = kFontRelease;
    phase = 1;
  };
  switch (phase) {
    case 43:
      runner.StartOpening();
      phase = 44;
      return;
    case 44:
      if (!runner.IsOpeningDone()) return;
      _Story().ClearWait();
      phase = 1;
      return;
    case 45:
      if (_FontState() != kFontReady) return;
      _Story().AllowHandbookAndPause(0);
      _Story().SetCameraDirectorActive(1);
      _Hud().DebateControl(0);
      _Hud().ScrumCommand(0);
      phase = 46;
      return;
    case 46:
      if (_Hud().IsSettled() == 0) return;
      _Story().HideLoadingScreen();
      runner.Start(kScrum, 0);
      debates_->scrum_climax = 0;
      phase = 47;
      return;
    case 47:
      if (!runner.IsReady(kScrum)) return;
      _StartExchange();
      phase = 48;
      return;
    case 48:
      break;
    case 51: {
      if (_Story().GetVoice() <= 0) {
        voice_gone();
        return;
      }
      const int32_t pairs = a.count / 2;
      bool all = pairs > 0;
      for (int32_t i = 0; i < pairs; ++i) all = all && runner.GetPairAnswer(i) == 2 * i + 1;
      if (all) {
        _Hud().ScrumCommand(16);
        runner.StartClimax();
        phase = 53;
        return;
      }
      if (_Hud().IsScrumIdle() == 0) return;
      a.ResetStatements();
      do {
        StepScrumStatement();
      } while (runner.IsRunning(kScrum) && a.timer <= 0.0f && a.cursor < a.count);
      _Hud().SetScrumSlide(0.0f);
      _StartExchange();
      phase = 48;
      return;
    }
    case 53:
      switch (runner.GetClimaxResult()) {
        case 2:
          _Hud().ScrumCommand(1);
          _Hud().DebateControl(1);
          ++cleared_phases_;
          _Jump(10000);
          debate_state = kFontRelease;
          _Story().SetCameraDirectorActive(1);
          phase = 1;
          return;
        case 3:
          runner.ResetPairs(a.count / 2);
          _Hud().ScrumCommand(18);
          _Jump(60000);
          phase = 49;
          return;
        default:
          return;
      }
    default:
      return;  // 49 waits for the story's "ChkEnd"
  }
  _Hud().SetTimerValue(static_cast<int32_t>(runner.GetRemainingTime()));
  switch (runner.Result(kScrum)) {
    case 0:
      _SyncVoiceSpeed(a, runner.GetSpeed(kScrum));
      StepScrumStatement();
      return;
    case 1:
      _SyncVoiceSpeed(a, runner.GetSpeed(kScrum));
      StepScrumStatement();
      if (a.cursor < a.count) return;
      _ScrumExchangeEnd();
      return;
    case 4:
      _Hud().HideTimer();
      _Hud().HideStatus(1);
      _Hud().ScrumCommand(1);
      _Label("ChkTimeOut");
      _Hud().DebateControl(1);
      debate_state = kFontRelease;
      phase = 1;
      return;
    case 5:
      voice_gone();
      return;
    default:
      return;
  }
}
