// The trial's phases as far as they run so far: the request the story wrote
// is taken on the next frame and becomes the phase; its work ends one frame
// later and is reported once, with the pick of a question. The courtroom,
// the debates and the question screens come with their own work; until then
// every phase ends at once, so a story held on the trial always goes on.
#include <cstdio>

#include "trial/trial_controller.h"
#include "trial/trial_hud_link.h"

namespace {

// Requests whose work ends with a pick, and the phases the story writes when
// a question's block is over (spot selection's end, the timed question's end).
constexpr int32_t kRequestSpot = 7;
constexpr int32_t kRequestQuestion = 8;
constexpr int32_t kRequestTimedQuestion = 19;
constexpr int32_t kPhaseIdle = 1;
constexpr int32_t kPhaseSpotEnd = 59;
constexpr int32_t kWorkFrames = 1;

bool IsQuestion(int32_t request) {
  return request == kRequestSpot || request == kRequestQuestion || request == kRequestTimedQuestion;
}

}  // namespace

void TrialController::_StepWork() {
  if (question_answered_ && (phase == kPhaseSpotEnd || phase == kPhaseIdle)) question_answered_ = false;
  // Without the fonts' machine (the debates' road) the fonts are ready at once.
  if (debate_state == kDebateAsked && !_FontsRun()) debate_state = kDebateReady;
  if (work_frames_ > 0 && --work_frames_ == 0) work_ended_ = true;
  // The panic's cut-in windows hold the story until they have played out.
  if (panic_windows_wanted_ && work_frames_ == 0 && !work_ended_ && _Hud().IsPanicCutInFinished() != 0) {
    panic_windows_wanted_ = false;
    phase = kPhasePanicWindowsWait + 1;
    _StartWork(kRequestPanicWindows, "");
  }
  if (work_frames_ > 0 || work_ended_ || panic_windows_wanted_ || request == 0) return;
  const int32_t n = request;
  request = 0;
  phase = n;
  const char* pick = "";
  if (IsQuestion(n)) {
    // Asked again before its block ended (a wrong answer's branch offers it
    // anew): the block ends instead of the same answer looping for ever.
    // Another question (a branch left by a jump) is answered as usual.
    const bool again = question_answered_ && answered_request_ == n && answered_text_ == question_text;
    pick = again ? "ChkEnd" : (n == kRequestTimedQuestion ? "ChkTimeOut" : "Choice1");
    question_answered_ = !again;
    answered_request_ = n;
    answered_text_ = question_text;
  } else {
    question_answered_ = false;
  }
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
  _StartWork(n, pick);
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
  question_answered_ = false;
  _StartWork(phase, at_branch_end ? "ChkEnd" : "");
}
