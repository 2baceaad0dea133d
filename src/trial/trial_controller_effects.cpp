// The statements' effect slots as the players and phases use them, and the
// services the controller steps every frame before its state's work.
#include "trial/trial_controller.h"

namespace {

constexpr int32_t kSlotFive = 5;
constexpr float kSlotFiveLead = 60.0f;

TrialEffectWorld& NoEffectWorld() {
  static TrialEffectWorld none;
  return none;
}

const char* LanguageWord(int32_t language) {
  static constexpr const char* kWords[7] = {"OTHER", "JP", "US", "FR", "CN", "ZH", "KR"};
  return language >= 0 && language < 7 ? kWords[language] : kWords[0];
}

}  // namespace

void TrialController::StepServices() {
  const float speed = runner_ != nullptr ? runner_->GetSpeed(TrialDebateRunner::kNonstop) : 1.0f;
  effect_slots_.Step(speed, debates_->speaker, *flash_, effect_world_ != nullptr ? *effect_world_ : NoEffectWorld());
  if (_FontsRun()) {
    fonts_.Step({debate_state, font_list}, _Story().GetChapter(), LanguageWord(_Story().GetTextLanguage()),
                *font_host_);
  }
  split_view_.Step(_Story().GetSplitCount(), _Cameras());
}

void TrialController::_TakeDownPreviousEffect() {
  if (previous_effect_slot_ >= 0 && effect_slots_.Get(previous_effect_slot_).state == TrialEffectSlots::kShown)
    effect_slots_.SetState(previous_effect_slot_, TrialEffectSlots::kPlayOut);
  previous_effect_slot_ = -1;
}

void TrialController::_ShowStatementEffect(const TrialStatementData& s) {
  current_effect_slot_ = s.effect_slot;
  if (s.effect_slot == -1) {
    _TakeDownPreviousEffect();
    return;
  }
  if (s.effect_slot == previous_effect_slot_) return;
  if (previous_effect_slot_ >= 0 && effect_slots_.Get(previous_effect_slot_).state == TrialEffectSlots::kShown)
    effect_slots_.SetState(previous_effect_slot_, TrialEffectSlots::kPlayOut);
  effect_slots_.Show(s.effect_slot, s.effect_parameter);
  previous_effect_slot_ = current_effect_slot_;
}

// Slot 5 goes once fewer than 60 frames of the last statement using it remain.
void TrialController::_StepEffectSlotFive(const TrialDebateArea& a) {
  if (previous_effect_slot_ != kSlotFive) return;
  const int32_t next = a.cursor + 1;
  const bool next_uses = next >= 0 && next < a.count && a.statements[next].effect_slot == kSlotFive;
  if (next_uses || a.timer >= kSlotFiveLead) return;
  if (effect_slots_.Get(kSlotFive).state == TrialEffectSlots::kShown)
    effect_slots_.SetState(kSlotFive, TrialEffectSlots::kTakeDown);
  previous_effect_slot_ = -1;
}

void TrialController::Release() {
  effect_slots_.ReleaseNow(*flash_);
  for (int32_t* slot : {&refute_.cutin, &refute_.crack, &refute_.brk}) {
    if (*slot >= 0) flash_->Release(*slot);
    *slot = -1;
  }
  for (int32_t& slot : start_slots_) {
    if (slot >= 0) flash_->Release(slot);
    slot = -1;
  }
  if (font_host_ != nullptr) fonts_.ReleaseAll({debate_state, font_list}, *font_host_);
  if (vote_link_ != nullptr) _DestroyVote();
  sub_mode_ = 0;
  if (ring_state_ != 0) _Ambience().HideRing();
  ring_state_ = 0;
  phase = request = 0;
}
