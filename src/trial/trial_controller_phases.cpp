// The trial's phases that are neither debates nor screens of their own:
// person selection (states 60-61), the waits for the story (94-96), the
// climax comic's, the result screen's and the panic windows' hand-overs,
// and the phases without work of their own, which end on the next frame
// where the story is held.
#include <cstdio>

#include "media/media_install.h"
#include "trial/saiban_person_select.h"
#include "trial/trial_controller.h"
#include "trial/trial_hud_link.h"

namespace {

constexpr int32_t kPhaseIdle = 1;
constexpr int32_t kPersonStart = 60;
constexpr int32_t kPersonWait = 61;
constexpr int32_t kFirstWaitRequest = 17;
constexpr int32_t kLastWaitRequest = 19;
constexpr int32_t kPersonFramesPerSecond = 60;
constexpr int32_t kWorkFrames = 1;

bool IsPersonState(int32_t state) { return state == kPersonStart || state == kPersonWait; }
bool IsWaitState(int32_t state) {
  return state >= TrialController::kPhaseScriptWait &&
         state <= TrialController::kPhaseScriptWait + (kLastWaitRequest - kFirstWaitRequest);
}

}  // namespace

bool TrialController::_IsPhaseWorking() const { return IsPersonState(phase) || IsWaitState(phase); }

void TrialController::_StepWork() {
  // Without the fonts' machine (the debates' road) the fonts are ready at once.
  if (debate_state == kDebateAsked && !_FontsRun()) debate_state = kDebateReady;
  if (work_frames_ > 0 && --work_frames_ == 0) work_ended_ = true;
  // The panic's cut-in windows hold the story until they have played out.
  if (panic_windows_wanted_ && work_frames_ == 0 && !work_ended_ && _Hud().IsPanicCutInFinished() != 0) {
    panic_windows_wanted_ = false;
    phase = kPhasePanicWindowsWait + 1;
    _StartWork(kRequestPanicWindows, "");
  }
  if (IsPersonState(phase)) {
    _StepPersonSelect();
    return;
  }
  if (IsWaitState(phase)) {
    _StepScriptWait();
    // The story went on and asked for the next phase: taken on this frame.
    if (IsWaitState(phase)) return;
  }
  if (work_frames_ > 0 || work_ended_ || panic_windows_wanted_ || request == 0) return;
  const int32_t n = request;
  request = 0;
  if (n == kRequestPerson) {
    debates_->request = n;
    KtMediaReport("trial: request 8 (person select)");
    phase = kPersonStart;
    _StepPersonSelect();
    return;
  }
  if (n >= kFirstWaitRequest && n <= kLastWaitRequest) {
    phase = kPhaseScriptWait + (n - kFirstWaitRequest);
    return;
  }
  phase = n;
  if (n == kRequestClimax) {
    climax_wanted_ = true;  // the comic ends the work (trial_controller_climax.cpp)
    return;
  }
  if (n == kRequestPanicWindows) {
    // Its own states: 105 waits for the windows, 106 once they are done.
    phase = kPhasePanicWindowsWait;
    panic_windows_wanted_ = true;
    return;
  }
  if (n == kRequestResult) {
    result_wanted_ = true;  // the result screen ends the work (trial_controller_result.cpp)
    return;
  }
  _StartWork(n, "");
}

void TrialController::_StepPersonSelect() {
  // No selection to run: the phase waits (the story's mode refuses to ask without one).
  if (person_select_ == nullptr) return;
  SaibanPersonSelect& select = *person_select_;
  if (phase == kPersonStart) {
    _Hud().DebateControl(0);
    select.Start(question.flag, question.first, question.second,
                 static_cast<float>(question.time) * static_cast<float>(kPersonFramesPerSecond), question_text);
    _Story().AllowHandbookAndPause(0);
    _Story().SetHelpAllowed(0);
    phase = kPersonWait;
    return;
  }
  const int32_t result = select.GetResult();
  if (result == 0) return;
  _Hud().DebateControl(1);
  // Back in state 1, which allows the menus again.
  phase = kPhaseIdle;
  _Story().AllowHandbookAndPause(1);
  _Story().SetHelpAllowed(1);
  if (result == 1) {
    // The story judges the answer: its branch is the chosen character's id.
    _Jump(select.GetChosenCharacter());
  } else {
    _Label("ChkTimeOut");
  }
}

void TrialController::_StepScriptWait() {
  // The briefing, its end or the timed question ends where the story
  // clears both marks (the question's pick jumps the story, which clears
  // the wait mark). A request written meanwhile means the story has gone
  // on past the wait already.
  if ((!_Story().IsScriptWaiting() && !_Story().IsSceneEndWaiting()) || request != 0) phase = kPhaseIdle;
}

void TrialController::_StartWork(int32_t work_phase, const char* pick) {
  work_phase_ = work_phase;
  std::snprintf(work_pick_, sizeof(work_pick_), "%s", pick != nullptr ? pick : "");
  work_frames_ = kWorkFrames;
  work_ended_ = false;
}

bool TrialController::TakeWorkEnd(WorkEnd* out) {
  if (!work_ended_) return false;
  work_ended_ = false;
  if (out != nullptr) {
    out->phase = work_phase_;
    std::snprintf(out->pick, sizeof(out->pick), "%s", work_pick_);
  }
  return true;
}

void TrialController::ResumeHeldStory(bool at_branch_end) {
  if (IsWorking()) return;
  _StartWork(phase, at_branch_end ? "ChkEnd" : "");
}
