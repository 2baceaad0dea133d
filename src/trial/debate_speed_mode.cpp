#include "trial/debate_speed_mode.h"

#include <algorithm>

#include "media/pad_input_manager.h"
#include "save/save_gauges.h"
#include "trial/trial_hud_link.h"
#include "trial/trial_skills.h"

namespace {

// The trial HUD's concentration look, and its fast-look events.
constexpr int32_t kConcentrationLookOn = 6;
constexpr int32_t kConcentrationLookOff = 7;
constexpr int32_t kFastLookOn = 27;
constexpr int32_t kFastLookOff = 28;
constexpr const char* kConcentrationVibration = "Seishin";

}  // namespace

DebateSpeedInput ReadDebateSpeedInput(const PadInputManager* input) {
  DebateSpeedInput in;
  if (input == nullptr) return in;
  in.fastHeld = input->IsDebateFastHeld();
  in.concentrationHeld = input->IsConcentrationHeld();
  return in;
}

DebateSpeedMode::DebateSpeedMode(DebateSpeedHost& host, TrialHudLink& hud, DebateSpeedRules rules,
                                 DebateSpeedScales scales)
    : host_(host), hud_(hud), rules_(rules), scales_(scales) {}

void DebateSpeedMode::ReadGauges() {
  ReadVoice();
  concentration = SaveGauges::GetConcentration();
  concentrationMax = static_cast<int32_t>(SaveGauges::GetMaxConcentration());
}

void DebateSpeedMode::ReadVoice() {
  voice = SaveGauges::GetVoice();
  voiceMax = static_cast<int32_t>(SaveGauges::GetMaxPowerfulVoice());
}

void DebateSpeedMode::FillConcentration() {
  concentration = concentrationMax;
  SaveGauges::SetConcentration(concentration);
}

void DebateSpeedMode::_Apply(int32_t new_mode) {
  mode = new_mode;
  factor = new_mode == kDebateSpeedFast            ? scales_.fast
           : new_mode == kDebateSpeedConcentration ? scales_.concentration
                                                   : 1.0f;
  if (new_mode == kDebateSpeedConcentration) _GainVoice();
  host_.SetMoversSpeed(factor);
  host_.WriteSpeedMode(mode);
}

void DebateSpeedMode::_GainVoice() {
  const int32_t gain = SkillConcentrationBonus();
  if (gain <= 0) return;
  voice = std::min(voice + gain, voiceMax);
  SaveGauges::SetVoice(voice);
}

void DebateSpeedMode::_UpdateLooks() {
  if (concentrationLook != 0 && mode != kDebateSpeedConcentration) {
    host_.LeaveConcentrationView();
    hud_.DebateControl(kConcentrationLookOff);
    concentrationLook = 0;
  } else if (concentrationLook == 0 && mode == kDebateSpeedConcentration) {
    if (rules_.concentrationVibration != 0) host_.PlayVibration(kConcentrationVibration);
    host_.EnterConcentrationView();
    hud_.DebateControl(kConcentrationLookOn);
    concentrationLook = 1;
  }
  if (fastLook != 0 && mode != kDebateSpeedFast) {
    hud_.PlayDebateEvent(kFastLookOff);
    host_.SetFastPostprocess(0);
    fastLook = 0;
  } else if (fastLook == 0 && mode == kDebateSpeedFast) {
    hud_.PlayDebateEvent(kFastLookOn);
    host_.SetFastPostprocess(1);
    fastLook = 1;
  }
  if (rules_.weakSpotMarkers != 0) {
    host_.SetWeakSpotMarkers(concentrationLook != 0 || HasMindsEyeSkill() != 0 ? 1 : 0);
  }
}

void DebateSpeedMode::SetMode(int32_t new_mode) {
  _Apply(new_mode);
  _UpdateLooks();
}

int32_t DebateSpeedMode::Step(const DebateSpeedInput& input, const DebateSpeedAllow& allow) {
  int32_t next = kDebateSpeedNormal;
  if (input.fastHeld != 0 && allow.fast != 0) {
    next = kDebateSpeedFast;
  } else if (input.concentrationHeld != 0 && allow.concentration != 0) {
    if (mode == kDebateSpeedConcentration) {
      const int32_t cost = SkillConcentrationCost();
      if (concentration >= cost) {
        concentration -= cost;
        next = kDebateSpeedConcentration;
      }
    } else if (concentration > kEnterCost) {
      concentration -= kEnterCost;
      next = kDebateSpeedConcentration;
    }
  }
  _Apply(next);
  _UpdateLooks();

  if (mode != kDebateSpeedConcentration) {
    concentration = static_cast<int32_t>(static_cast<float>(SkillConcentrationRecovery()) * factor +
                                         static_cast<float>(concentration));
  }
  concentration = std::clamp(concentration, 0, std::max(concentrationMax, 0));
  SaveGauges::SetConcentration(concentration);

  if (allow.countTime == 0) return 0;
  timeLeft = std::max(timeLeft - factor, 0.0f);
  if (rules_.showsTime != 0) hud_.SetTimerValue(static_cast<int32_t>(timeLeft));
  return timeLeft == 0.0f ? 1 : 0;
}
