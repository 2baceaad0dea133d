// The scrum's endings: the win with the refutation cut-in and the screen
// shatter, the time-up cut-in, the voice gone; and the phase record.
#include <cmath>

#include "kernel/log.h"
#include "save/save_data.h"
#include "save/save_options.h"
#include "save/save_trial_results.h"
#include "trial/scrum_debate.h"
#include "trial/scrum_debate_court.h"
#include "trial/statement_board.h"
#include "trial/trial_cutin_link.h"
#include "trial/trial_hud_link.h"
#include "trial/trial_sound_calls.h"

namespace {

constexpr int32_t kWinPattern = 1090;
constexpr int32_t kPlainVariant = 0;
// The refutation cut-in's steps.
constexpr int32_t kCutinLoad = 0, kCutinFirst = 1, kCutinThird = 3, kCutinFourth = 4, kCutinFifth = 5,
                  kCutinRelease = 7;
// The time-up cut-in is the controller's start cut-in 4: load, play, release.
constexpr int32_t kTimeUpLoad = 12, kTimeUpPlay = 13, kTimeUpRelease = 14;
constexpr uint8_t kScrumPhaseKind = 6;
constexpr float kScreenCentre[2] = {960.0f, 540.0f};

}  // namespace

void ScrumDebate::_Win() {
  if (cutin_.IsCutinFailed() != 0) {
    _Fail("the refutation cut-in could never load");
    return;
  }
  switch (step) {
    case 19:
      _StoreResult();
      SetSpeedMode(kDebateSpeedNormal);
      cutin_.SetCutinCommand(kPlainVariant, kCutinLoad);
      hud_.ScrumCommand(17);
      _Camera(kWinPattern, kJudge);
      _Goto(kWinning, 20);
      break;
    case 20:
      if (hud_.IsScrumFailed() != 0) {
        _Fail("the scrum HUD could never load");
        break;
      }
      if (cutin_.IsCutinReady() == 0 || hud_.IsScrumIdle() == 0) break;
      court_.PlayVibration("Sc_AllVekto");
      sound_.PlaySe("Q7_SE_347");
      cutin_.SetCutinCommand(kPlainVariant, kCutinFirst);
      _Goto(kWinning, 21);
      break;
    case 21:
      if (cutin_.IsCutinDone() == 0 || (board_ && !board_->NoneExiting())) break;
      court_.ClearCrash();
      _Goto(kWinning, 22);
      break;
    case 22:
      if (court_.IsCrashReady() == 0) break;
      sound_.PlaySe("Q7_SE_327");
      cutin_.SetCutinCommand(kPlainVariant, kCutinThird);
      _Goto(kWinning, 23);
      break;
    case 23:
      if (cutin_.IsCutinDone() == 0) break;
      court_.ClearCrash();
      _Goto(kWinning, 24);
      break;
    case 24:
      if (court_.IsCrashReady() == 0) break;
      cutin_.SetCutinCommand(kPlainVariant, kCutinFourth);
      _Goto(kWinning, 25);
      break;
    case 25:
      if (cutin_.IsCutinDone() == 0) break;
      court_.StartCrash(0, kScreenCentre[0], kScreenCentre[1]);
      _Goto(kWinning, 26, 60.0f);
      break;
    case 26:
      if (!_Waited()) break;
      cutin_.SetCutinCommand(kPlainVariant, kCutinFifth);
      _Goto(kWinning, 27);
      break;
    case 27:
      if (cutin_.IsCutinDone() == 0 || court_.IsCrashReady() == 0) break;
      cutin_.SetCutinCommand(kPlainVariant, kCutinRelease);
      Release();
      _Goto(kWon, 0);
      break;
    default:
      break;
  }
}

void ScrumDebate::_TimeUp() {
  switch (step) {
    case 28:
      SetSpeedMode(kDebateSpeedNormal);
      cutin_.StartCutinCommand(kTimeUpLoad);
      if (board_) board_->StopAll();
      _Goto(kTimingOut, 29);
      break;
    case 29:
      if (cutin_.IsCutinFailed() != 0) {
        _Fail("the time-up cut-in could never load");
        break;
      }
      if (cutin_.IsStartCutinState(0) == 0) break;
      cutin_.StartCutinCommand(kTimeUpPlay);
      _Goto(kTimingOut, 30);
      break;
    case 30:
      if (cutin_.IsStartCutinState(1) == 0 || (board_ && !board_->AllFinished())) break;
      cutin_.StartCutinCommand(kTimeUpRelease);
      court_.FadeOut(1.0f);
      _Goto(kTimingOut, 31);
      break;
    case 31:
      if (court_.IsFading() != 0) break;
      Release();
      _Goto(kTimeUp, 0);
      break;
    default:
      break;
  }
}

void ScrumDebate::_VoiceGone() {
  switch (step) {
    case 32:
      SetSpeedMode(kDebateSpeedNormal);
      if (board_) board_->StopAll();
      _Goto(kLosingVoice, 33, 60.0f);
      break;
    case 33:
      if (!_Waited() || (board_ && !board_->AllFinished())) break;
      court_.FadeOut(1.0f);
      _Goto(kLosingVoice, 34);
      break;
    case 34:
      if (court_.IsFading() != 0) break;
      Release();
      _Goto(kVoiceGone, 0);
      break;
    default:
      break;
  }
}

void ScrumDebate::_StoreResult() {
  TrialPhaseRecord* record = SaveTrialResults::GetTrialPhaseResult(phase);
  if (record == nullptr) {
    KtLog(KtLogLevel::kWarning, "ScrumDebate: no phase record %d; the result is not kept", phase);
    return;
  }
  record->kind = kScrumPhaseKind;
  // Tenths of a second left, rounded up.
  record->time_tenths = static_cast<int32_t>(std::ceil(speed.timeLeft / 6.0f));
  record->value = static_cast<int32_t>(timeLimit);
  record->time_frames = static_cast<int32_t>(speed.timeLeft);
  record->first_difficulty = static_cast<uint8_t>(SaveOptions::GetFirstDifficulty());
  record->second_difficulty = static_cast<uint8_t>(SaveOptions::GetSecondDifficulty());
  record->route_flag = 0;
}
