// The trial controller's road to a debate and the debates' states: state 1
// arms the idle permissions, a debate request leaves 2 for 16 (camera and
// fade), 17 (the fade ends) and 18 (the request becomes the debate's first
// state); the nonstop (19-24), rebuttal (25-31), kokovekto (32-36), panic
// (37-42) and scrum (43-53) debates then run their runner and report its
// result as the branch the story jumps to.
#include <cstdio>

#include "media/media_install.h"
#include "trial/trial_controller.h"
#include "trial/trial_hud_link.h"

namespace {

constexpr int32_t kFontReady = 4;
constexpr int32_t kFontRelease = 5;
constexpr int32_t kHeartZeroFrames = 20;
constexpr float kFadeSpeed = 1.0f;

TrialPhaseStory& NoStory() {
  static TrialPhaseStory none;
  return none;
}
TrialHudLink& NoHud() {
  static TrialHudLink none;
  return none;
}
TrialSplitViewCameras& NoCameras() {
  static TrialSplitViewCameras none;
  return none;
}

const char* RequestName(int32_t request) {
  switch (request) {
    case 1:
      return "nonstop";
    case 2:
      return "rebuttal";
    case 3:
      return "scrum opening";
    case 4:
      return "scrum";
    case 5:
      return "panic";
    case 6:
      return "kokovekto";
    case 9:
      return "anagram";
    case 10:
      return "brain drive";
    case 11:
      return "picture dig";
    case 12:
      return "argument battle";
    case 13:
      return "court battle";
    case 7:
      return "spot select";
    case 8:
      return "person select";
    case 20:
      return "vote";
    default:
      return "other";
  }
}

// The debate kind of a request, and its first state.
struct Road {
  int32_t kind, first;
};
constexpr Road kRoads[7] = {{-1, 1}, {0, 19}, {2, 25}, {4, 43}, {4, 45}, {1, 37}, {3, 32}};
// The runner that plays each request's debate.
constexpr int32_t kRunnerOf[7] = {TrialDebateRunner::kNonstop, TrialDebateRunner::kNonstop,
                                  TrialDebateRunner::kRebuttal, TrialDebateRunner::kScrum,
                                  TrialDebateRunner::kScrum,   TrialDebateRunner::kNonstop,
                                  TrialDebateRunner::kNonstop};

// A line the log shows and scripted input can wait on.
void Report(const char* format, const char* a, const char* b) {
  char line[96];
  std::snprintf(line, sizeof line, format, a, b);
  KtMediaReport(line);
}

bool IsDebateState(int32_t state) { return state >= 16 && state <= 54; }
bool IsWaitingState(int32_t state) { return state == 22 || state == 28 || state == 35 || state == 41 || state == 49; }

}  // namespace

TrialPhaseStory& TrialController::_Story() { return phase_story_ != nullptr ? *phase_story_ : NoStory(); }
TrialHudLink& TrialController::_Hud() { return hud_ != nullptr ? *hud_ : NoHud(); }
TrialSplitViewCameras& TrialController::_Cameras() { return split_cameras_ != nullptr ? *split_cameras_ : NoCameras(); }

void TrialController::_SyncVoiceSpeed(TrialDebateArea& area, float speed) {
  const float target = speed <= 0.1f ? 0.5f : speed >= 2.0f ? 2.0f : 1.0f;
  if (area.voice_mark == target) return;
  _Story().SetVoiceSpeed(target);
  area.voice_mark = target;
}

void TrialController::_Jump(int32_t number) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", number);
  _Label(text);
}

void TrialController::_Label(const char* label) {
  // An empty label only lets the story go on (the vote screen's making and
  // closing): the branch line is for results.
  if (label[0] != '\0') Report("trial: %s -> %s", RequestName(debates_->request), label);
  _StartWork(phase, label);
  work_frames_ = 0;
  work_ended_ = true;
}

void TrialController::_CloseDebate() {
  effect_slots_.ReleaseAll();
  _Hud().DebateControl(1);
  debate_state = kFontRelease;
  _Hud().CylinderCommand(4);
  phase = 1;
}

bool TrialController::_IsDebateWorking() const {
  return runner_ != nullptr && IsDebateState(phase) && !IsWaitingState(phase);
}

bool TrialController::_StepDebates() {
  DebateBlock& d = *debates_;
  const bool road_open = phase < 16 || phase > 54 || IsWaitingState(phase);
  // A debate the runner does not play takes the stand-in's road (whose work
  // ends on the next frame, whatever phase the request became).
  if (work_frames_ > 0) return false;
  if (request >= 1 && request <= 6 && road_open && !runner_->Serves(kRunnerOf[request])) return false;
  if (request >= 1 && request <= 6 && road_open) {
    if (phase != 2) {
      // State 1 arms the idle permissions before the request is taken.
      _Story().SetCourtConversation(1);
      _Story().SetDebateMenu(0);
      _Story().AllowHandbookAndPause(1);
      phase = 2;
      return true;
    }
    phase = 16;
  }
  if (!IsDebateState(phase) && phase != 2) return false;
  switch (phase) {
    case 2:
      return request != 0 && (request < 1 || request > 6) ? false : true;
    case 16: {
      _Story().SetCourtConversation(0);
      const int32_t pattern = _Story().GetConversationOutPattern();
      const bool busy = _Story().IsTransitionBusy();
      phase = 17;
      if (request == 1) {
        if (!busy) {
          _Story().PlayCourtCamera(0, 0, pattern, 1.0f);
          _Story().FadeOut(kFadeSpeed);
        }
      } else if (request == 2) {
        if (!busy) _Story().FadeOut(kFadeSpeed);
      } else if (request == 5) {
        _Story().PlayCourtCamera(0, 0, pattern, 1.0f);
        const int32_t split = _Story().GetSplitCount();
        if (split >= 1) _Story().PlayCourtCamera(1, 0, pattern, 1.0f);
        if (split >= 3) _Story().PlayCourtCamera(2, 0, pattern, 1.0f);
        if (!busy) _Story().FadeOut(kFadeSpeed);
      } else if (request != 6) {
        phase = 18;
      }
      return true;
    }
    case 17:
      if (_Story().IsFadeIdle()) phase = 18;
      return true;
    case 18: {
      const int32_t n = request >= 0 && request <= 6 ? request : 0;
      d.request = n;
      request = 0;
      if (n == 0) {
        phase = 1;
        return true;
      }
      char number[8];
      std::snprintf(number, sizeof number, "%d", n);
      Report("trial: request %s (%s)", number, RequestName(n));
      mode = kRoads[n].kind;
      phase = kRoads[n].first;
      return true;
    }
    default:
      break;
  }
  if (phase >= 19 && phase <= 24) {
    _StepNonstop();
  } else if (phase >= 25 && phase <= 31) {
    _StepRebuttal();
  } else if (phase >= 32 && phase <= 36) {
    _StepKokovekto();
  } else if (phase >= 37 && phase <= 42) {
    _StepPanic();
  } else {
    _StepScrum();
  }
  return true;
}

// ---------------------------------------------------------------- nonstop

// The nonstop and kokovekto debates start alike: the HUD's debate elements
// and cylinder (in its mode), the speakers, the runner in its mode.
void TrialController::_StartNonstopRunner(int32_t cylinder_mode, int32_t runner_mode) {
  _Story().AllowHandbookAndPause(0);
  _Story().SetLightingId(-1);
  _Hud().SetCylinderMode(cylinder_mode);
  _Hud().CylinderCommand(0);
  _Hud().DebateControl(0);
  _Hud().SetStatementCount(debates_->nonstop.speakers);
  runner_->Start(TrialDebateRunner::kNonstop, runner_mode);
  _Story().HideLoadingScreen();
}

// The debate ends on a named branch (the runner ended too when the voice ran out).
void TrialController::_NonstopEnds(const char* label, bool end_runner) {
  _Story().SetLightingId(-1);
  _Label(label);
  if (end_runner) runner_->End(TrialDebateRunner::kNonstop);
  _CloseDebate();
}

void TrialController::_StepNonstopStatements() {
  TrialDebateArea& a = debates_->nonstop;
  do {
    StepNonstopStatement();
  } while (runner_->IsRunning(TrialDebateRunner::kNonstop) && a.timer <= 0.0f && a.cursor < a.count);
}

void TrialController::_StepNonstop() {
  TrialDebateRunner& runner = *runner_;
  constexpr int32_t kRunner = TrialDebateRunner::kNonstop;
  TrialDebateArea& a = debates_->nonstop;
  switch (phase) {
    case 19:
      if (_FontState() != kFontReady) return;
      current_effect_slot_ = previous_effect_slot_ = -1;
      _StartNonstopRunner(0, 0);
      a.cursor = -1;
      phase = 20;
      return;
    case 20:
      if (effect_slots_.AreSettled() == 0 || !runner.IsReady(kRunner)) return;
      a.ResetStatements();
      _Story().SetDebateMenu(1);
      _Story().SetVoiceSpeed(1.0f);
      a.voice_mark = 1.0f;
      phase = 21;
      return;
    case 21:
      break;
    case 23:
      if (debates_->heart_zero_wait > 0) --debates_->heart_zero_wait;
      if (debates_->heart_zero_wait > 0) return;
      _NonstopEnds("ChkHeartZero", true);
      return;
    case 24:
      if (_Story().GetVoice() == 0) {
        debates_->heart_zero_wait = 0;
        phase = 23;
        _StepNonstop();
        return;
      }
      a.ResetStatements();
      _StepNonstopStatements();
      ++a.restarts;
      phase = 21;
      return;
    default:
      return;  // 22 waits for the story's "ChkEnd"
  }
  if (_Story().IsMenuOpen()) return;
  const TrialRunnerRecord r = runner.GetRecord(kRunner);
  switch (runner.Result(kRunner)) {
    case 0:
      _SyncVoiceSpeed(a, runner.GetSpeed(kRunner));
      if (a.cursor < a.count) _StepNonstopStatements();
      return;
    case 1: {
      _Jump(40000);
      _Hud().CylinderCommand(3);
      const float at[2] = {-100.0f, 0.0f};
      effect_slots_.TakeDownShown();
      _Hud().PlayDebateEffect(2, at, 0);
      current_effect_slot_ = previous_effect_slot_ = -1;
      _Story().SetLightingId(-1);
      phase = 22;
      return;
    }
    case 2:
      _Hud().ResetLieMode();
      _Jump(r.label + (r.kind != 0 ? 20000 : 10000));
      _Story().SetLightingId(-1);
      _CloseDebate();
      ++cleared_phases_;
      return;
    case 3:
      _Hud().ResetLieMode();
      _Jump(r.label);
      effect_slots_.TakeDownShown();
      _Story().SetLightingId(-1);
      current_effect_slot_ = previous_effect_slot_ = -1;
      phase = 22;
      return;
    case 4:
      _NonstopEnds("ChkTimeOut", false);
      return;
    case 5:
      debates_->heart_zero_wait = kHeartZeroFrames;
      phase = 23;
      return;
    default:
      return;
  }
}

// ---------------------------------------------------------------- kokovekto

void TrialController::_StepKokovekto() {
  TrialDebateRunner& runner = *runner_;
  constexpr int32_t kRunner = TrialDebateRunner::kNonstop;
  TrialDebateArea& a = debates_->nonstop;
  switch (phase) {
    case 32:
      if (_FontState() != kFontReady) return;
      _StartNonstopRunner(3, 2);
      phase = 33;
      return;
    case 33:
      if (!runner.IsReady(kRunner)) return;
      a.ResetStatements();
      _Story().SetVoiceSpeed(1.0f);
      a.voice_mark = 1.0f;
      phase = 34;
      return;
    case 36:
      if (_Story().GetVoice() == 0) {
        _NonstopEnds("ChkHeartZero", true);
        return;
      }
      a.ResetStatements();
      _StepNonstopStatements();
      phase = 34;
      return;
    case 34:
      break;
    default:
      return;  // 35 waits for the story's "ChkEnd"
  }
  if (_Story().IsMenuOpen()) return;
  const TrialRunnerRecord r = runner.GetRecord(kRunner);
  switch (runner.Result(kRunner)) {
    case 0:
      _SyncVoiceSpeed(a, runner.GetSpeed(kRunner));
      if (a.cursor < a.count) _StepNonstopStatements();
      return;
    case 1:
      _Jump(40000);
      _Hud().CylinderCommand(3);
      phase = 35;
      return;
    case 2:
    case 3:
      _Story().SetLightingId(-1);
      _Hud().ResetLieMode();
      _Jump(100 * r.lane + r.label);
      _CloseDebate();
      return;
    case 4:
      _NonstopEnds("ChkTimeOut", false);
      return;
    default:
      return;  // the voice running out is not this debate's end
  }
}
