// The nonstop debate's speed modes and timer: the fast-forward and
// concentration actions, the concentration gauge, and the looks that go with
// them. Fast is refused while a lie is loaded.
#include <algorithm>

#include "media/pad_input_manager.h"
#include "save/save_gauges.h"
#include "trial/nonstop_debate.h"
#include "trial/saiban_manager.h"
#include "trial/trial_hud_link.h"
#include "trial/trial_skills.h"

namespace {

constexpr int32_t kConcentrationEntry = 2000;
constexpr const char* kFastBlock = "nonstop_giron_fast.ppp";
constexpr int32_t kFastLookType = 4;

}  // namespace

void NonstopDebate::_PropagateSpeed() {
  if (board_ != nullptr) board_->SetSpeed(speedFactor);
  links_.court.SetSpeed(speedFactor);
  if (nonstopData != nullptr) nonstopData->speedMode = uint8_t(speedMode);
  if (panicData != nullptr) panicData->speedMode = uint8_t(speedMode);
}

void NonstopDebate::SetSpeedMode(int32_t mode) {
  speedMode = mode;
  speedFactor = mode == kFastSpeed             ? SaibanManager::kFastForwardTimeScale
                : mode == kConcentrationSpeed ? SaibanManager::kConcentrationTimeScale
                                              : 1.0f;
  if (mode == kConcentrationSpeed && SkillConcentrationBonus() > 0) {
    voice = std::min(voice + SkillConcentrationBonus(), voiceMax);
    SaveGauges::SetVoice(voice);
  }
  _PropagateSpeed();
  _UpdateLooks();
}

void NonstopDebate::_UpdateLooks() {
  TrialHudLink& hud = links_.hud;
  NonstopDebateCourt& court = links_.court;
  if (concentrationLook != 0 && speedMode != kConcentrationSpeed) {
    court.LeaveConcentration();
    hud.DebateControl(7);
    concentrationLook = 0;
  } else if (concentrationLook == 0 && speedMode == kConcentrationSpeed) {
    court.Vibrate("Seishin");
    court.EnterConcentration();
    hud.DebateControl(6);
    concentrationLook = 1;
  }
  if (fastLook != 0 && speedMode != kFastSpeed) {
    hud.PlayDebateEvent(28);
    for (int32_t view = 0; view < laneCount; ++view) court.SetViewLook(view, kFastLookType, nullptr);
    fastLook = 0;
  } else if (fastLook == 0 && speedMode == kFastSpeed) {
    hud.PlayDebateEvent(27);
    if (kind == kNonstop) {
      for (int32_t view = 0; view < laneCount; ++view) court.SetViewLook(view, kFastLookType, kFastBlock);
    }
    fastLook = 1;
  }
  if (markers_ != nullptr) {
    markers_->SetEnabled(concentrationLook != 0 || HasMindsEyeSkill() != 0 ? 1 : 0);
    markers_->Update();
  }
}

int32_t NonstopDebate::StepSpeedAndTime() {
  const PadInputManager& input = links_.input;
  int32_t mode = kNormalSpeed;
  if (input.IsDebateFastHeld() != 0 && lieActive == 0) {
    mode = kFastSpeed;
  } else if (input.IsConcentrationHeld() != 0) {
    if (speedMode == kConcentrationSpeed) {
      const int32_t cost = SkillConcentrationCost();
      if (concentration >= cost) {
        concentration -= cost;
        mode = kConcentrationSpeed;
      }
    } else if (concentration > kConcentrationEntry) {
      concentration -= kConcentrationEntry;
      mode = kConcentrationSpeed;
    }
  }
  SetSpeedMode(mode);
  if (speedMode != kConcentrationSpeed) {
    concentration = int32_t(float(SkillConcentrationRecovery()) * speedFactor + float(concentration));
  }
  concentration = std::clamp(concentration, 0, concentrationMax);
  SaveGauges::SetConcentration(concentration);
  timeLeft = std::max(0.0f, timeLeft - speedFactor);
  links_.hud.SetTimerValue(int32_t(timeLeft));
  return timeLeft == 0.0f ? 1 : 0;
}
