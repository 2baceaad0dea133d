// The showdown's sequences around play: the intro with its cut-in, a
// statement shown outside play, the sword-lock, the round's outcome cues,
// the refutation, the wrong blade, the time-up and the voice gone; and the
// result record.
#include <algorithm>
#include <cmath>

#include "kernel/log.h"
#include "kernel/random.h"
#include "save/save_data.h"
#include "trial/rebuttal_host.h"
#include "trial/rebuttal_showdown.h"
#include "trial/trial_cutin_link.h"
#include "trial/trial_hud_link.h"
#include "trial/trial_skills.h"

namespace {

constexpr int32_t kStartCutin = 2 * 3, kTimeUpCutin = 4 * 3;  // load; +1 plays, +2 releases
constexpr int32_t kLockStart = 32, kLockGo = 33, kLockPress = 34, kLockEnd = 35, kRoundWonCue = 36,
                  kRoundLostCue = 37, kLockWon = 38, kLockLost = 39;
constexpr float kRefuteWait = 90.0f, kCrashWait = 60.0f, kEndWait = 60.0f;

int32_t Or(int32_t value, int32_t otherwise) { return value != 0 ? value : otherwise; }

}  // namespace

void RebuttalShowdown::_Intro() {
  RebuttalHost& host = parts_.host;
  TrialCutinLink& cutins = parts_.cutins;
  switch (step) {
    case 1:
      cursor->ResetAngle();
      host.FadeIn(1.0f);
      host.StartCamera(0, Or(data->intro_pattern[0], 721), data->intro_chara[0], 15);
      host.StartCamera(1, Or(data->intro_pattern[1], 723), data->intro_chara[1], 15);
      SetPlayPostprocess();
      cutins.StartCutinCommand(kStartCutin);
      step = 2;
      break;
    case 2:
      if (cutins.IsCutinFailed() != 0) return _Fail("the rebuttal's start cut-in cannot load");
      if (host.IsFadeBusy() == 0 && cutins.IsStartCutinState(0) != 0) {
        cutins.StartCutinCommand(kStartCutin + 1);
        step = 3;
      }
      break;
    case 3:
      if (cutins.IsStartCutinState(1) != 0) {
        cutins.StartCutinCommand(kStartCutin + 2);
        step = 4;
      }
      break;
    case 4:
      parts_.hud.RebuttalCylinderCommand(1);
      step = 5;
      break;
    case 5:
      if (parts_.hud.IsDebateHudFailed() != 0) return _Fail("the rebuttal's blade HUD cannot load");
      if (parts_.hud.IsRebuttalCylinderReady() != 0) step = 6;
      break;
    case 6:
      resume = 1;
      accepting = 1;
      _SetState(kReady, 0);
      break;
    default:
      break;
  }
}

void RebuttalShowdown::_Showing() {
  StepSpeedAndTime(false, false);
  stepTimer += speed.factor;
  if (stepTimer >= float(currentLength) && board->AllFinished()) _SetState(kShown, 0);
}

void RebuttalShowdown::_SwordLock() {
  RebuttalHost& host = parts_.host;
  TrialHudLink& hud = parts_.hud;
  switch (step) {
    case 19: {
      gauge->SetTarget(50.0f, 15.0f);
      host.Vibrate("Hanron_Tsuba");
      lockPresses = lockFrames = 0;
      const int32_t presses = roundData != nullptr ? roundData->lock_presses : 0;
      lockPressesNeeded = HasLifeOrDeathSkill() != 0 ? presses / 2 : presses;
      lockFrameLimit = roundData != nullptr ? roundData->lock_frames : 0;
      SetSpeedMode(kDebateSpeedNormal);
      host.PlaySe("Q7_SE_318");
      hud.PlayDebateEvent(kLockStart);
      step = 20;
      break;
    }
    case 20:
      if (hud.IsDebateCutInFree(kLockStart) != 0) {
        host.PlaySe("Q7_SE_378");
        hud.PlayDebateEvent(kLockGo);
        step = 21;
      }
      break;
    case 21: {
      int32_t r = RandomIntRange(0, 5);
      if (host.IsDecideButtonTrigger() != 0) {
        hud.PlayDebateEvent(kLockPress);
        ++lockPresses;
        r = 0;
      }
      if (r == 0) {
        gauge->SetTarget(float(RandomIntRange(45, 55)), 10.0f);
        _Shake(RandomIntRange(0, 1), 10, 0.05f);
      }
      ++lockFrames;
      if (lockFrames >= lockFrameLimit || lockPresses >= lockPressesNeeded) {
        host.StopSe("Q7_SE_378");
        hud.PlayDebateEvent(kLockEnd);
        const bool lost = lockPresses < lockPressesNeeded;
        gauge->SetTarget(lost ? 0.0f : 80.0f, 20.0f);
        hud.PlayDebateEvent(lost ? kLockLost : kLockWon);
        host.PlaySe(lost ? "Q7_SE_317" : "Q7_SE_375");
        step = lost ? 23 : 22;
      }
      break;
    }
    case 22:
      if (hud.IsDebateCutInFree(kLockWon) != 0) {
        _SetState(kRoundWon, 0);
        resume = accepting = 1;
      }
      break;
    case 23:
      if (hud.IsDebateCutInFree(kLockLost) != 0) {
        gauge->SetTarget(50.0f, 20.0f);
        _SetState(kRoundEmptied, 0);
        resume = accepting = 1;
      }
      break;
    default:
      break;
  }
}

void RebuttalShowdown::_OutcomeCue() {
  const bool won = state == kWonCue;
  const int32_t cue = won ? kRoundWonCue : kRoundLostCue;
  if (step == 15 || step == 17) {
    parts_.host.PlaySe(won ? "Q7_SE_329" : "Q7_SE_332");
    SetSpeedMode(kDebateSpeedNormal);
    parts_.hud.PlayDebateEvent(cue);
    ++step;
  } else if (parts_.hud.IsDebateCutInFree(cue) != 0) {
    _SetState(won ? kWonCueDone : kLostCueDone, 0);
    resume = accepting = 1;
  }
}

void RebuttalShowdown::_Refuting() {
  RebuttalHost& host = parts_.host;
  TrialCutinLink& cutins = parts_.cutins;
  const int32_t variant = perfect != 0 ? 1 : 0;
  switch (step) {
    case 25:
      _StoreResultRecord();
      SetSpeedMode(kDebateSpeedNormal);
      _HidePlayHud();
      board->StopAll();
      host.StartCamera(0, Or(data->refute_pattern, 714), data->refute_chara, 15);
      cutins.SetCutinCommand(variant, 0);
      step = 26;
      stepTimer = 0.0f;
      stepLimit = kRefuteWait;
      break;
    case 26:
      if (cutins.IsCutinFailed() != 0) return _Fail("the refutation cut-in cannot load");
      stepTimer += 1.0f;
      if (cutins.IsCutinReady() != 0 && stepTimer >= stepLimit) {
        host.PlaySe("Q7_SE_330");
        cutins.SetCutinCommand(variant, 1);
        step = 27;
      }
      break;
    case 27:
      if (cutins.IsCutinDone() != 0 && board->NoneExiting()) {
        host.ClearCrash();
        step = 28;
      }
      break;
    case 28:
      if (host.IsCrashReady() != 0) {
        host.PlaySe("Q7_SE_327");
        cutins.SetCutinCommand(variant, 3);
        step = 29;
      }
      break;
    case 29:
      if (cutins.IsCutinDone() != 0) {
        host.ClearCrash();
        step = 30;
      }
      break;
    case 30:
      if (host.IsCrashReady() != 0) {
        cutins.SetCutinCommand(variant, 4);
        step = 31;
      }
      break;
    case 31:
      if (cutins.IsCutinDone() != 0) {
        host.StartCrash(0, kCentre[0], kCentre[1]);
        step = 32;
        stepTimer = 0.0f;
        stepLimit = kCrashWait;
      }
      break;
    case 32:
      stepTimer += 1.0f;
      if (stepTimer >= stepLimit) {
        cutins.SetCutinCommand(variant, 5);
        step = 33;
      }
      break;
    case 33:
      if (cutins.IsCutinDone() != 0 && host.IsCrashReady() != 0) {
        cutins.SetCutinCommand(variant, 7);
        Release();
        _SetState(kRefuted, 0);
      }
      break;
    default:
      break;
  }
}

void RebuttalShowdown::_WrongBlade() {
  switch (step) {
    case 34:
      SetSpeedMode(kDebateSpeedNormal);
      _HidePlayHud();
      stepTimer = 0.0f;
      stepLimit = kEndWait;
      step = blade != nullptr ? 35 : 36;
      break;
    case 35:
      stepTimer += 1.0f;
      if (blade == nullptr || blade->finished != 0) {
        blade.reset();
        step = 36;
      }
      break;
    case 36:
      stepTimer += 1.0f;
      if (stepTimer >= stepLimit) {
        board->StopAll();
        step = 37;
      }
      break;
    case 37:
      if (board->AllFinished()) {
        gauge->SetTarget(50.0f, 15.0f);
        _SetState(kAfterWrongBlade, 0);
        resume = accepting = 1;
      }
      break;
    default:
      break;
  }
}

void RebuttalShowdown::_TimeUp() {
  RebuttalHost& host = parts_.host;
  TrialCutinLink& cutins = parts_.cutins;
  switch (step) {
    case 38:
      SetSpeedMode(kDebateSpeedNormal);
      _HidePlayHud();
      cutins.StartCutinCommand(kTimeUpCutin);
      board->StopAll();
      step = 39;
      break;
    case 39:
      if (cutins.IsCutinFailed() != 0) return _Fail("the time-up cut-in cannot load");
      if (cutins.IsStartCutinState(0) != 0) {
        cutins.StartCutinCommand(kTimeUpCutin + 1);
        step = 40;
      }
      break;
    case 40:
      if (cutins.IsStartCutinState(1) != 0) {
        cutins.StartCutinCommand(kTimeUpCutin + 2);
        host.FadeOut(1.0f);
        step = 41;
      }
      break;
    case 41:
      if (host.IsFadeBusy() == 0) {
        Release();
        _SetState(kTimeUpDone, 0);
      }
      break;
    default:
      break;
  }
}

void RebuttalShowdown::_VoiceGone() {
  switch (step) {
    case 42:
      SetSpeedMode(kDebateSpeedNormal);
      board->StopAll();
      step = blade != nullptr ? 43 : 44;
      break;
    case 43:
      if (blade == nullptr || blade->finished != 0) {
        blade.reset();
        step = 44;
      }
      break;
    case 44:
      if (board->AllFinished()) {
        _HidePlayHud();
        step = 45;
        stepTimer = 0.0f;
        stepLimit = kEndWait;
      }
      break;
    case 45:
      stepTimer += 1.0f;
      if (stepTimer >= stepLimit) {
        Release();
        _SetState(kVoiceGoneDone, 0);
      }
      break;
    default:
      break;
  }
}

void RebuttalShowdown::_StoreResultRecord() {
  if (kind != 0) return;
  const int32_t phase = parts_.host.GetPhase();
  if (phase < 0 || phase >= TrialResultBlock::kPhaseCount) {
    KtLog(KtLogLevel::kWarning, "rebuttal showdown: phase %d is outside 0-%d; no result record", phase,
          TrialResultBlock::kPhaseCount - 1);
    return;
  }
  TrialPhaseRecord record{};
  record.kind = 1;
  // The score is the time left in tenths of a second, rounded up (and half
  // again, rounded up, for a perfect thrust).
  int32_t score = int32_t(std::ceil(speed.timeLeft / 6.0f));
  if (perfect != 0) score = int32_t(std::ceil(float(score) * 1.5f));
  record.time_tenths = score;
  record.value = int32_t(timeLimit);
  record.time_frames = int32_t(speed.timeLeft);
  record.first_difficulty = parts_.host.GetDifficulty(0);
  record.second_difficulty = parts_.host.GetDifficulty(1);
  record.route_flag = 0;
  parts_.host.WritePhaseRecord(phase, record);
}
