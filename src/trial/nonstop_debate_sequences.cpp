// The nonstop debate's end sequences (refutation, lie refutation, wrong
// bullet, time up, voice gone) and the phase record a refutation writes.
#include <cmath>

#include "kernel/log.h"
#include "save/save_data.h"
#include "save/save_options.h"
#include "save/save_trial_results.h"
#include "trial/nonstop_debate.h"
#include "trial/trial_cutin_link.h"
#include "trial/trial_hud_link.h"
#include "trial/trial_sound_calls.h"

namespace {

// The refutation cut-in's steps.
constexpr int32_t kCutinLoad = 0, kCutinFirst = 1, kCutinSecond = 3, kCutinThird = 4, kCutinLast = 5,
                  kCutinRelease = 7;
// The time-up cut-in: load, play, release.
constexpr int32_t kTimeUpLoad = 12, kTimeUpPlay = 13, kTimeUpRelease = 14;
constexpr float kCentre[2] = {960.0f, 540.0f};

}  // namespace

int32_t NonstopDebate::_EndVariant() const {
  const int32_t base = lieActive != 0 ? 4 : agreed != 0 ? 2 : 0;
  return base + (perfect != 0 ? 1 : 0);
}

void NonstopDebate::_WriteResult() {
  if (kind == kKokovekto) return;
  TrialPhaseRecord* record = phase >= 0 ? SaveTrialResults::GetTrialPhaseResult(phase) : nullptr;
  if (record == nullptr) {
    KtLog(KtLogLevel::kWarning, "NonstopDebate: no phase record %d to write", phase);
    return;
  }
  int32_t score = int32_t(std::ceil(speed.timeLeft / 6.0f));
  if (perfect != 0) score = int32_t(std::ceil(float(score) * 1.5f));
  *record = TrialPhaseRecord{};
  record->kind = uint8_t(kind == kMassPanic ? kPhaseKindPanic : kPhaseKindNonstop);
  record->time_tenths = score;
  record->value = int32_t(timeLimit);
  record->time_frames = int32_t(speed.timeLeft);
  record->first_difficulty = uint8_t(SaveOptions::GetFirstDifficulty());
  record->second_difficulty = uint8_t(SaveOptions::GetSecondDifficulty());
  record->route_flag = 0;
}

bool NonstopDebate::_ShotEnded() { return shot_ == nullptr || shot_->ended != 0; }

// Steps 27-35, or for mass panic 43-51 on the hit lane's view.
void NonstopDebate::_Refute() {
  const bool panic = state == kPanicRefute;
  const int32_t variant = _EndVariant();
  TrialCutinLink& cutins = links_.cutins;
  NonstopDebateCourt& court = links_.court;
  switch (step - (panic ? 16 : 0)) {
    case 27:
      _WriteResult();
      SetSpeedMode(kDebateSpeedNormal);
      _HidePlayHud();
      board_->StopAll();
      court.StartCamera(panic ? hitLane : 0, hitSpeaker, _LanePattern(panic ? hitLane : 0, 2), 15);
      cutins.SetCutinCommand(variant, kCutinLoad);
      _SetStep(step + 1, 90.0f);
      break;
    case 28:
      if (_Waited() && cutins.IsCutinReady() != 0) {
        links_.sounds.PlaySe(agreed != 0 ? "Q7_SE_331" : "Q7_SE_330");
        cutins.SetCutinCommand(variant, kCutinFirst);
        _SetStep(step + 1);
      }
      break;
    case 29:
      if (cutins.IsCutinDone() != 0 && board_->NoneExiting()) {
        court.ClearCrash();
        _SetStep(step + 1);
      }
      break;
    case 30:
      if (court.IsCrashReady() != 0) {
        links_.sounds.PlaySe(panic ? "Q7_SE_348" : "Q7_SE_327");
        cutins.SetCutinCommand(variant, kCutinSecond);
        _SetStep(step + 1);
      }
      break;
    case 31:
      if (cutins.IsCutinDone() != 0) {
        court.ClearCrash();
        _SetStep(step + 1);
      }
      break;
    case 32:
      if (court.IsCrashReady() != 0) {
        cutins.SetCutinCommand(variant, kCutinThird);
        _SetStep(step + 1);
      }
      break;
    case 33:
      if (cutins.IsCutinDone() != 0) {
        const int32_t pattern = panic ? court.GetPanicShatterPattern() : 0;
        court.StartCrash(panic && (pattern < 1 || pattern > 6) ? 1 : pattern, kCentre[0], kCentre[1]);
        _SetStep(step + 1, 60.0f);
      }
      break;
    case 34:
      if (_Waited()) {
        cutins.SetCutinCommand(variant, kCutinLast);
        _SetStep(step + 1);
      }
      break;
    default:
      if (cutins.IsCutinDone() != 0 && court.IsCrashReady() != 0) {
        cutins.SetCutinCommand(variant, kCutinRelease);
        Release();
        state = kRefuted;
      }
      break;
  }
}

// Steps 36-42: the lie's cut-in, ending in a fade to black.
void NonstopDebate::_LieRefute() {
  const int32_t variant = _EndVariant();
  TrialCutinLink& cutins = links_.cutins;
  switch (step) {
    case 36:
      _WriteResult();
      SetSpeedMode(kDebateSpeedNormal);
      _HidePlayHud();
      board_->StopAll();
      links_.court.StartCamera(0, hitSpeaker, _LanePattern(0, 2), 15);
      cutins.SetCutinCommand(variant, kCutinLoad);
      _SetStep(37, 90.0f);
      break;
    case 37:
      if (_Waited() && cutins.IsCutinReady() != 0) {
        links_.sounds.PlaySe("Q7_SE_346");
        cutins.SetCutinCommand(variant, kCutinFirst);
        _SetStep(38);
      }
      break;
    case 38:
      if (cutins.IsCutinDone() != 0 && board_->NoneExiting()) {
        links_.sounds.PlaySe("Q7_SE_349");
        cutins.SetCutinCommand(variant, kCutinSecond);
        _SetStep(39);
      }
      break;
    case 39:
    case 40:
      if (cutins.IsCutinDone() != 0) {
        cutins.SetCutinCommand(variant, step == 39 ? kCutinThird : kCutinLast);
        _SetStep(step + 1);
      }
      break;
    case 41:
      if (cutins.IsCutinDone() != 0) {
        links_.court.StartFade(1, 1.0f);
        _SetStep(42);
      }
      break;
    default:
      if (links_.court.IsFadeBusy() == 0) {
        cutins.SetCutinCommand(variant, kCutinRelease);
        Release();
        state = kRefuted;
      }
      break;
  }
}

// Steps 52-55: the wrong bullet flies out, play stops, the statements end.
void NonstopDebate::_WrongBullet() {
  switch (step) {
    case 52:
      SetSpeedMode(kDebateSpeedNormal);
      _SetStep(shot_ != nullptr ? 53 : 54, 60.0f);
      break;
    case 53:
      stepTimer += 1.0f;
      if (_ShotEnded()) {
        shot_.reset();
        step = 54;
      }
      break;
    case 54:
      if (_Waited()) {
        _HidePlayHud();
        board_->StopAll();
        _SetStep(55);
      }
      break;
    default:
      if (board_->AllFinished()) {
        state = kAfterWrongBullet;
        resume = accepting = 1;
      }
      break;
  }
}

// Steps 56-59.
void NonstopDebate::_TimeUpSequence() {
  TrialCutinLink& cutins = links_.cutins;
  switch (step) {
    case 56:
      SetSpeedMode(kDebateSpeedNormal);
      _HidePlayHud();
      cutins.StartCutinCommand(kTimeUpLoad);
      board_->StopAll();
      _SetStep(57);
      break;
    case 57:
      if (cutins.IsStartCutinState(0) != 0) {
        cutins.StartCutinCommand(kTimeUpPlay);
        _SetStep(58);
      }
      break;
    case 58:
      if (cutins.IsStartCutinState(1) != 0) {
        cutins.StartCutinCommand(kTimeUpRelease);
        links_.court.StartFade(1, 1.0f);
        _SetStep(59);
      }
      break;
    default:
      if (links_.court.IsFadeBusy() == 0) {
        Release();
        state = kTimedOut;
      }
      break;
  }
}

// Steps 60-63.
void NonstopDebate::_VoiceGoneSequence() {
  switch (step) {
    case 60:
      SetSpeedMode(kDebateSpeedNormal);
      board_->StopAll();
      _SetStep(shot_ != nullptr ? 61 : 62);
      break;
    case 61:
      if (_ShotEnded()) {
        shot_.reset();
        _SetStep(62);
      }
      break;
    case 62:
      if (board_->AllFinished()) {
        _HidePlayHud();
        _SetStep(63, 60.0f);
      }
      break;
    default:
      if (_Waited()) {
        Release();
        state = kVoiceOut;
      }
      break;
  }
}
