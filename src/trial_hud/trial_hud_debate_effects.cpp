// The debate HUD's effects the trial's shots ask for, kept for the debate HUD
// and for tests until the HUD draws them.
#include "trial_hud/trial_hud.h"

namespace {

constexpr int32_t kHitMark = 14;

}  // namespace

void TrialHud::SetWeapon(int32_t kind, float speed) {
  weapon_ = kind;
  weapon_speed_ = speed;
  debate_.SetWeapon(kind, speed);
}

void TrialHud::PlayDebateEffect(int32_t type, const float position[2], int32_t index) {
  DebateEffect& effect = effects_[effect_count_ % kEffectLogSize];
  effect = DebateEffect{type, {position[0], position[1]}, index};
  ++effect_count_;
  if (type == kHitMark && index >= 0 && index < kShotSlots) shot_pending_[index] = kHitMark;
  debate_.PlayEffectAt(type, position, index);
}

int32_t TrialHud::IsDebateEffectDone(int32_t index) {
  const bool recorded = index < 0 || index >= kShotSlots || shot_pending_[index] == 0;
  return recorded && debate_.IsEffectDone(index) != 0 ? 1 : 0;
}

const TrialHud::DebateEffect* TrialHud::GetDebateEffect(int32_t i) const {
  const int32_t first = effect_count_ > kEffectLogSize ? effect_count_ - kEffectLogSize : 0;
  if (i < first || i >= effect_count_) return nullptr;
  return &effects_[i % kEffectLogSize];
}

void TrialHud::_StepDebateEffects() {
  // Until the hit marks are drawn, each one's animation ends on the frame after it began.
  for (int32_t& pending : shot_pending_) pending = 0;
}
