// The nonstop debate's lie (charging, holding, its cost to the voice) and
// the views' looks that go with play, lying and concentration.
#include <algorithm>

#include "media/pad_input_manager.h"
#include "save/save_gauges.h"
#include "trial/nonstop_debate.h"
#include "trial/trial_hud_link.h"
#include "trial/trial_skills.h"
#include "trial/trial_sound_calls.h"

namespace {

constexpr int32_t kPlayLook = 1, kLieLook = 2, kConcentrationLook = 3;
constexpr int32_t kPlayLookType = 2;
constexpr const char* kPlayBlocks[3] = {"nonstop_giron_0.ppp", "panic_0.ppp", "kokovekto_0.ppp"};
constexpr const char* kLieBlock = "nonstop_giron_uso.ppp";

}  // namespace

void NonstopDebate::_LieCharge() {
  TrialHudLink& hud = links_.hud;
  if (links_.input.IsFireHeld() != 0 && lieAllowed != 0) {
    silencerCharge = 0;
    if (lieCharge == 0) links_.sounds.PlaySe("Q7_SE_340");
    lieCharge = std::min(lieCharge + 1, kLieChargeFrames);
    hud.SetLieGauge(float(lieCharge) / float(kLieChargeFrames) * 100.0f);
    if (lieCharge >= kLieChargeFrames) _SetStep(kLieStep);
    return;
  }
  if (lieCharge > 0) hud.SetLieGauge(0.0f);
  lieCharge = 0;
}

void NonstopDebate::_StartLie() {
  links_.court.Vibrate("Uso");
  links_.sounds.PlaySe("Q7_SE_341");
  links_.sounds.PlaySe("Q7_SE_342");
  links_.hud.SetLieMode(1);
  lieActive = 1;
  lieCost = 0;
  if (speed.mode != kDebateSpeedConcentration) _SetLook(kLieLook);
  _SetStep(kLieHeldStep);
}

void NonstopDebate::_LieHeld() {
  lieCost += SkillLieCost();
  links_.hud.SetDamagePreview(lieCost);
  _Hover();
  if (links_.input.IsFireHeld() == 0) {
    links_.sounds.StopSe("Q7_SE_342");
    shotPoint[0] = cursor_->shownX;
    shotPoint[1] = cursor_->shownY;
    shotResolved = 0;
    _SetStep(kFireStep);
  }
}

void NonstopDebate::_ApplyLieCost() {
  if (lieActive == 0) return;
  speed.voice = std::max(0, speed.voice - lieCost);
  lieCost = 0;
  links_.hud.SetDamagePreview(0);
  SaveGauges::SetVoice(speed.voice);
  links_.hud.FlashVoiceGauge();
  links_.sounds.PlaySe("Q7_SE_316");
  links_.court.Vibrate("Damage");
  lieCharge = lieActive = 0;
}

void NonstopDebate::_ResetPostprocess() {
  if (speed.mode == kDebateSpeedConcentration) {
    SetConcentrationPostprocess();
  } else {
    SetPlayPostprocess();
  }
}

void NonstopDebate::SetPlayPostprocess() { _SetLook(lieActive != 0 ? kLieLook : kPlayLook); }

void NonstopDebate::SetConcentrationPostprocess() {
  if (lieActive == 0) _SetLook(kConcentrationLook);
}

void NonstopDebate::_SetLook(int32_t look_kind) {
  if (look_kind == postprocessKind) return;
  postprocessKind = look_kind;
  NonstopDebateCourt& court = links_.court;
  const char* block = look_kind == kLieLook ? kLieBlock : look_kind == kPlayLook ? kPlayBlocks[kind] : nullptr;
  for (int32_t view = 0; view < laneCount; ++view) court.SetViewLook(view, kPlayLookType, block);
  court.SetStageVisible(look_kind == kLieLook ? 0 : 1);
  if (look_kind == kConcentrationLook) {
    court.SetShade(1.0f, 2.0f, 1.0f, 1.0f);
  } else {
    court.SetShade(1.0f, 1.0f, 1.0f, 1.0f);
  }
}
