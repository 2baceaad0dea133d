// The showdown's speed modes: fast forward doubles the play, concentration
// slows it to a tenth while it drains the concentration gauge; the factor
// reaches the board, the cameras and the tug gauge, and counts the timer.
#include <algorithm>

#include "trial/rebuttal_host.h"
#include "trial/rebuttal_showdown.h"
#include "trial/saiban_manager.h"
#include "trial/trial_hud_link.h"

namespace {

constexpr int32_t kEnterCost = 2000;
constexpr int32_t kFastLookOn = 27, kFastLookOff = 28;
constexpr int32_t kConcentrationLookOn = 6, kConcentrationLookOff = 7;

}  // namespace

void RebuttalShowdown::_PropagateSpeed() {
  if (board != nullptr) board->SetSpeed(speedFactor);
  parts_.host.SetCameraTimeScale(speedFactor);
  if (gauge != nullptr) gauge->speed = speedFactor;
  if (data != nullptr) data->speed_mode = uint8_t(speedMode);
}

void RebuttalShowdown::_ApplyLooks() {
  RebuttalHost& host = parts_.host;
  if (concentrationLook != 0 && speedMode != kConcentration) {
    host.LeaveConcentration();
    parts_.hud.DebateControl(kConcentrationLookOff);
    concentrationLook = 0;
  } else if (concentrationLook == 0 && speedMode == kConcentration) {
    host.Vibrate("Seishin");
    host.EnterConcentration();
    parts_.hud.DebateControl(kConcentrationLookOn);
    concentrationLook = 1;
  }
  if (fastLook != 0 && speedMode != kFast) {
    parts_.hud.PlayDebateEvent(kFastLookOff);
    // The showdown sets no fast block; leaving clears what may be there.
    host.SetViewPostprocess(0, 4, nullptr);
    host.SetViewPostprocess(1, 4, nullptr);
    fastLook = 0;
  } else if (fastLook == 0 && speedMode == kFast) {
    parts_.hud.PlayDebateEvent(kFastLookOn);
    fastLook = 1;
  }
  if (markers != nullptr) {
    markers->SetEnabled(concentrationLook != 0 || host.IsSkillEquipped("ONES_MINDS_EYE") != 0 ? 1 : 0);
    markers->Update();
  }
}

namespace {

void GainDelusionVoice(RebuttalHost& host, int32_t* voice, int32_t voice_max) {
  if (host.IsSkillEquipped("DELUSION") == 0) return;
  *voice = std::min(*voice + 2, voice_max);
  host.SetVoice(*voice);
}

}  // namespace

void RebuttalShowdown::SetSpeedMode(int32_t mode) {
  speedMode = mode;
  if (mode == kFast) {
    speedFactor = SaibanManager::kFastForwardTimeScale;
  } else if (mode == kConcentration) {
    speedFactor = SaibanManager::kConcentrationTimeScale;
    GainDelusionVoice(parts_.host, &voice, voiceMax);
  } else {
    speedMode = kNormal;
    speedFactor = 1.0f;
  }
  _PropagateSpeed();
  _ApplyLooks();
}

int32_t RebuttalShowdown::StepSpeedAndTime(bool allow_concentration, bool count_time) {
  RebuttalHost& host = parts_.host;
  bool normal = true;
  if (host.IsFastHeld() != 0) {
    speedMode = kFast;
    speedFactor = SaibanManager::kFastForwardTimeScale;
    normal = false;
  } else if (allow_concentration && host.IsConcentrationHeld() != 0) {
    const int32_t cost = host.IsSkillEquipped("RIGHT_BRAIN") != 0 ? 35 : 50;
    if (speedMode == kConcentration) {
      if (concentration >= cost) {
        concentration -= cost;
        normal = false;
      }
    } else if (concentration > kEnterCost) {
      concentration -= kEnterCost;
      normal = false;
    }
    if (!normal) {
      speedMode = kConcentration;
      speedFactor = SaibanManager::kConcentrationTimeScale;
      GainDelusionVoice(host, &voice, voiceMax);
    }
  }
  if (normal) {
    speedMode = kNormal;
    speedFactor = 1.0f;
  }
  _PropagateSpeed();
  _ApplyLooks();
  if (speedMode != kConcentration) {
    const int32_t refill = host.IsSkillEquipped("BED_MAKING") != 0 ? 25 : 20;
    concentration = std::clamp(int32_t(float(refill) * speedFactor + float(concentration)), 0, concentrationMax);
  }
  host.SetConcentration(concentration);
  if (!count_time) return 0;
  timeLeft = std::max(0.0f, timeLeft - speedFactor);
  parts_.hud.SetTimerValue(int32_t(timeLeft));
  return timeLeft == 0.0f ? 1 : 0;
}

void RebuttalShowdown::SetPlayPostprocess() {
  if (postprocessKind == 1) return;
  postprocessKind = 1;
  parts_.host.SetViewPostprocess(0, 2, kind == 1 ? "irokoi_l_0.ppp" : "hanron_l_0.ppp");
  parts_.host.SetViewPostprocess(1, 2, kind == 1 ? "irokoi_r_0.ppp" : "hanron_r_0.ppp");
  const float shading[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  parts_.host.SetCharacterShading(shading);
}

void RebuttalShowdown::SetConcentrationPostprocess() {
  if (postprocessKind == 2) return;
  postprocessKind = 2;
  parts_.host.SetViewPostprocess(0, 2, nullptr);
  parts_.host.SetViewPostprocess(1, 2, nullptr);
  const float shading[4] = {1.0f, 2.0f, 1.0f, 1.0f};
  parts_.host.SetCharacterShading(shading);
}
