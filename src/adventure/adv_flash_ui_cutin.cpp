// The adventure screen's two cut-in slots and what the story asks of the
// flash elements before it goes on: idle, loaded, ready, stopped. The flash
// player reports each element's state (SetElementState); until it does, an
// element is shown as soon as it is played.
#include <cstdio>
#include <cstring>

#include "adventure/adv_flash_ui.h"

namespace {

bool Is(const char* label, const char* word) { return label != nullptr && std::strcmp(label, word) == 0; }

bool IsBusy(int32_t state) { return state >= AdvFlashUi::kElementLoading && state < AdvFlashUi::kElementShown; }

}  // namespace

bool AdvFlashUi::IsElementLoaded(int32_t state) { return state >= kElementPreparing && state != kElementFailed; }

int32_t AdvFlashUi::_RecordCutIn(int32_t slot, int32_t cut, const char* label) {
  if (slot < 0 || slot >= kCutInCount) return 1;
  CutIn& c = cutins_[slot];
  if (Is(label, "fl_destroy")) {
    c = CutIn{};
    cutin_states_[slot] = kElementNone;
    return 1;
  }
  if (Is(label, "fl_load")) return 1;
  if (c.number == cut && c.number != -1) {
    // The shown cut-in: its label plays once its flash exists.
    if (!IsElementLoaded(cutin_states_[slot])) return 0;
    std::snprintf(c.label, sizeof(c.label), "%s", label != nullptr ? label : "");
    ++c.plays;
    return 1;
  }
  c = CutIn{};
  c.number = cut;
  c.entry = Is(label, "fl_in_r") ? 1 : Is(label, "fl_in_up") ? 2 : 0;
  c.plays = 1;
  std::snprintf(c.label, sizeof(c.label), "%s", label != nullptr ? label : "");
  cutin_states_[slot] = kElementShown;
  return 1;
}

const AdvFlashUi::CutIn* AdvFlashUi::GetCutIn(int32_t slot) const {
  return slot >= 0 && slot < kCutInCount ? &cutins_[slot] : nullptr;
}

int32_t AdvFlashUi::IsIdle() const {
  for (int32_t state : background_states_)
    if (IsBusy(state)) return 0;
  for (int32_t state : cutin_states_)
    if (IsBusy(state)) return 0;
  return IsBusy(ktd_state_) ? 0 : 1;
}

bool AdvFlashUi::AreEventFlashesLoaded() const {
  for (int32_t i = 0; i < kEventFlashCount; ++i)
    if (event_flashes_[i].used && !IsElementLoaded(event_states_[i])) return false;
  return true;
}

bool AdvFlashUi::AreEventFlashesReady() const {
  for (int32_t i = 0; i < kEventFlashCount; ++i) {
    if (!event_flashes_[i].used) continue;
    const int32_t state = event_states_[i];
    if (!IsElementLoaded(state)) return false;
    if (event_flashes_[i].value != 0 && state == kElementPreparing) return false;
  }
  return true;
}

bool AdvFlashUi::AreEventFlashesStopped() const {
  for (int32_t i = 0; i < kEventFlashCount; ++i)
    if (event_flashes_[i].used && IsBusy(event_states_[i])) return false;
  return true;
}

bool AdvFlashUi::AreBackgroundsReady() const {
  for (int32_t i = 0; i < kBackgroundCount; ++i) {
    if (backgrounds_[i].background < 0) continue;
    const int32_t state = background_states_[i];
    if (state == kElementLoading || state == kElementPreparing || state == kElementFailed) return false;
  }
  return true;
}

void AdvFlashUi::SetElementState(int32_t kind, int32_t index, int32_t state) {
  if (kind == kElementEventFlash && index >= 0 && index < kEventFlashCount) event_states_[index] = state;
  if (kind == kElementBackground && index >= 0 && index < kBackgroundCount) background_states_[index] = state;
  if (kind == kElementCutIn && index >= 0 && index < kCutInCount) cutin_states_[index] = state;
  if (kind == kElementKtd && index == 0) ktd_state_ = state;
}

int32_t AdvFlashUi::GetElementState(int32_t kind, int32_t index) const {
  if (kind == kElementEventFlash && index >= 0 && index < kEventFlashCount) return event_states_[index];
  if (kind == kElementBackground && index >= 0 && index < kBackgroundCount) return background_states_[index];
  if (kind == kElementCutIn && index >= 0 && index < kCutInCount) return cutin_states_[index];
  if (kind == kElementKtd && index == 0) return ktd_state_;
  return kElementNone;
}

const char* AdvFlashUi::GetFailedElement() const {
  if (failed_picture_ != nullptr) return failed_picture_;
  for (int32_t i = 0; i < kEventFlashCount; ++i) {
    if (event_flashes_[i].used && event_states_[i] == kElementFailed) {
      std::snprintf(failed_text_, sizeof(failed_text_), "event flash %s", event_flashes_[i].path);
      return failed_text_;
    }
  }
  for (int32_t i = 0; i < kBackgroundCount; ++i) {
    if (backgrounds_[i].background >= 0 && background_states_[i] == kElementFailed) {
      std::snprintf(failed_text_, sizeof(failed_text_), "background %d", backgrounds_[i].background);
      return failed_text_;
    }
  }
  for (int32_t i = 0; i < kCutInCount; ++i) {
    if (cutins_[i].number != -1 && cutin_states_[i] == kElementFailed) {
      std::snprintf(failed_text_, sizeof(failed_text_), "cut-in %d", cutins_[i].number);
      return failed_text_;
    }
  }
  if (ktd_.number != -1 && ktd_state_ == kElementFailed) {
    std::snprintf(failed_text_, sizeof(failed_text_), "truth bullet %d", ktd_.number);
    return failed_text_;
  }
  return nullptr;
}
