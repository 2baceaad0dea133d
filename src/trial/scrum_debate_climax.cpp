// The scrum's climax: five rounds of button prompts pushing the gauge up,
// a failed round pushing it back one, and the gauge's movement.
#include <algorithm>

#include "kernel/log.h"
#include "trial/scrum_debate.h"
#include "trial/scrum_debate_court.h"
#include "trial/trial_hud_link.h"
#include "trial/trial_skills.h"
#include "trial/trial_sound_calls.h"

namespace {

constexpr int32_t kClimaxPattern = 1088;
constexpr int32_t kLastRound = ScrumDebateData::kRounds - 1;
constexpr float kRoundTargetStep = 15.0f;
constexpr float kFirstTarget = 10.0f;
// The HUD's gauge looks: side 1 rising, settled.
constexpr int32_t kGaugeSide = 1;
constexpr int32_t kRisingLook = 1;
constexpr int32_t kSettledLook = 3;

}  // namespace

void ScrumDebate::_Climax(const ScrumDebateInput& input) {
  switch (step) {
    case 12:
      court_.PlayVibration("Sc_Climax");
      _Camera(kClimaxPattern, kJudge);
      hud_.ScrumCommand(16);
      sound_.PlaySe("Q7_SE_366");
      climaxRound = 0;
      rightPresses = wrongPresses = 0;
      promptShown = 0;
      _ChoosePrompt(0);
      gaugeMode = kGaugeStill;
      hoverDown = 0;
      gaugeVelocity = 0.0f;
      gaugeTarget = 0.0f;
      _Goto(kClimax, 13, 120.0f);
      break;
    case 13:
      if (_Waited()) _Goto(kClimax, 14);
      break;
    case 14:
      _ClimaxRoundStart();
      [[fallthrough]];
    case 16:
      _ClimaxPress(input.button);
      break;
    case 17:
      if (gaugeMode == kGaugeStill || gaugeMode == kGaugeHover) _Goto(kWinning, 19);
      break;
    case 18:
      if (gaugeMode == kGaugeStill || gaugeMode == kGaugeHover) _Goto(kClimaxLost, 0);
      break;
    default:
      break;
  }
  if (promptShown != 0) {
    promptTimer += 1.0f;
    if (promptTimer >= promptTime) _ChoosePrompt((promptIndex + 1) % ScrumDebateData::kPrompts);
  }
}

void ScrumDebate::_ClimaxRoundStart() {
  const ScrumClimaxRound& round = data->rounds[climaxRound];
  stepTimer = 0.0f;
  gaugeMode = kGaugeToTarget;
  gaugeTarget = static_cast<float>(climaxRound) * kRoundTargetStep + kFirstTarget;
  rightPresses = wrongPresses = 0;
  stepLimit = round.timeLimit;
  if (round.cameraPattern != -1) _Camera(round.cameraPattern, round.character);
  promptShown = 1;
  hud_.SetScrumPushButton(expectedButton);
  step = 16;
}

void ScrumDebate::_ClimaxPress(int32_t button) {
  stepTimer += 1.0f;
  if (button >= 0) {
    if (button == expectedButton) {
      hud_.ShowScrumPushResult(1);
      const int32_t duet = HasDuetSkill();
      if (++promptPresses >= promptPressesNeeded) {
        _ChoosePrompt(duet != 0 ? 0 : (promptIndex + 1) % ScrumDebateData::kPrompts);
      }
      court_.ShakeCamera(0, 10, 0.01f);
      rightPresses += 1 + duet;
      sound_.PlaySe("Q7_SE_361");
    } else {
      hud_.ShowScrumPushResult(0);
      court_.ShakeCamera(0, 10, 0.05f);
      ++wrongPresses;
      sound_.PlaySe("Q7_SE_362");
    }
  }
  const ScrumClimaxRound& round = data->rounds[climaxRound];
  if (rightPresses >= round.rightNeeded) {
    court_.FlashColor(0.0f, 0.0f, 1.0f, 1.0f);
    if (++climaxRound > kLastRound) {
      _HidePrompt();
      gaugeMode = kGaugeRise;
      sound_.PlaySe("Q7_SE_360");
      step = 17;
    } else {
      sound_.PlaySe("Q7_SE_364");
      step = 14;
    }
  } else if (wrongPresses >= round.wrongAllowed || stepTimer >= stepLimit) {
    court_.FlashColor(1.0f, 0.0f, 0.0f, 1.0f);
    if (--climaxRound < 0) {
      climaxRound = 0;
      _HidePrompt();
      gaugeMode = kGaugeFall;
      step = 18;
    } else {
      step = 14;
    }
  }
}

void ScrumDebate::_ChoosePrompt(int32_t index) {
  promptIndex = std::clamp(index, 0, ScrumDebateData::kPrompts - 1);
  const ScrumClimaxPrompt& prompt = data->prompts[promptIndex];
  expectedButton = prompt.button;
  if (expectedButton < 0 || expectedButton > 3) {
    // No press could ever match it: the prompt shows the first button instead.
    KtLog(KtLogLevel::kWarning, "ScrumDebate: prompt %d asks for button %d; button 0 instead", promptIndex,
          expectedButton);
    expectedButton = 0;
  }
  promptPresses = 0;
  promptPressesNeeded = court_.RandomInt(prompt.fewestPresses, std::max(prompt.fewestPresses, prompt.mostPresses));
  promptTimer = 0.0f;
  promptTime = court_.RandomFloat(prompt.shortestTime, prompt.longestTime);
  if (promptShown != 0) hud_.SetScrumPushButton(expectedButton);
}

void ScrumDebate::_HidePrompt() {
  promptShown = 0;
  hud_.SetScrumPushButton(-1);
}

void ScrumDebate::_SetGaugeLook(int32_t look) {
  if (look == gaugeLook) return;
  if (look == 2) hud_.SetScrumJetEffect(kGaugeSide, kRisingLook);
  if (look == 0) hud_.SetScrumJetEffect(kGaugeSide, kSettledLook);
  gaugeLook = look;
}

void ScrumDebate::_StepGauge() {
  switch (gaugeMode) {
    case kGaugeToTarget:
      if (gaugeTarget > gaugeValue) {
        _SetGaugeLook(2);
        gaugeVelocity = std::min(gaugeVelocity + (gaugeVelocity >= 0.0f ? 0.05f : 0.1f), 0.5f);
        gaugeValue += gaugeVelocity;
        if (gaugeValue >= gaugeTarget) gaugeMode = kGaugeHover;
      } else if (gaugeTarget < gaugeValue) {
        _SetGaugeLook(1);
        gaugeVelocity = std::max(gaugeVelocity - (gaugeVelocity <= 0.0f ? 0.05f : 0.1f), -0.5f);
        gaugeValue += gaugeVelocity;
        if (gaugeValue <= gaugeTarget) gaugeMode = kGaugeHover;
      }
      break;
    case kGaugeHover:
      _SetGaugeLook(1);
      if (hoverDown != 0) {
        if (gaugeValue > gaugeTarget - 1.0f) {
          gaugeVelocity = std::max(std::min(gaugeVelocity, 0.0f) - 0.1f, -1.0f);
        } else {
          hoverDown = 0;
        }
      } else if (gaugeValue < gaugeTarget + 1.0f) {
        gaugeVelocity = std::min(std::max(gaugeVelocity, 0.0f) + 0.2f, 2.0f);
      } else {
        hoverDown = 1;
      }
      gaugeValue += gaugeVelocity;
      break;
    case kGaugeRise:
      _SetGaugeLook(2);
      gaugeVelocity = std::min(gaugeVelocity + 1.0f, 1.0f);
      gaugeValue += gaugeVelocity;
      if (gaugeValue >= 100.0f) {
        _SetGaugeLook(0);
        gaugeValue = 100.0f;
        gaugeMode = kGaugeStill;
      }
      break;
    case kGaugeFall:
      _SetGaugeLook(1);
      gaugeVelocity = std::max(gaugeVelocity - 1.0f, -1.0f);
      gaugeValue += gaugeVelocity;
      if (gaugeValue <= 0.0f) {
        _SetGaugeLook(0);
        gaugeValue = 0.0f;
        gaugeMode = kGaugeStill;
      }
      break;
    default:
      break;
  }
  gaugeValue = std::clamp(gaugeValue, 0.0f, 100.0f);
  hud_.SetScrumSlide(gaugeValue);
}
