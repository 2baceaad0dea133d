// The adventure flash UI's event flashes on flash players: each handle the
// story holds plays on a layer of AdvProgramLayers, and the layer's state is
// the element's report that the story's waits read.
#include "adventure/adv_flash_ui.h"
#include "adventure/adv_program_layers.h"
#include "flash/flash_slots.h"

AdvFlashUi::AdvFlashUi(FlashSlots& flash, AdvProgramStory& story) : AdvFlashUi() {
  layers_ = std::make_unique<AdvProgramLayers>(flash, story);
  flash_ = &flash;
}

AdvFlashUi::~AdvFlashUi() = default;

void AdvFlashUi::Update() {
  if (layers_ == nullptr) return;
  layers_->Update();
  _ReportEventStates();
}

void AdvFlashUi::_LoadEventFlash(int32_t handle) {
  if (layers_ == nullptr) return;
  const EventFlash& e = event_flashes_[handle];
  // The story's value is the draw priority, its priority the camera: a panel
  // to pin to with 1000, else the display layer.
  event_slots_[handle] = layers_->LoadEventFlash(e.path, e.label, e.value, e.priority);
  event_states_[handle] = event_slots_[handle] >= 0 ? kElementLoading : kElementFailed;
}

void AdvFlashUi::_PlayEventLabel(int32_t handle) {
  if (layers_ != nullptr) layers_->PlayLabel(event_slots_[handle], event_flashes_[handle].label);
}

void AdvFlashUi::_ReleaseEventFlash(int32_t handle) {
  if (layers_ != nullptr) layers_->ReleaseLayer(event_slots_[handle]);
  event_slots_[handle] = -1;
  event_states_[handle] = kElementNone;
}

void AdvFlashUi::_SetEventMode(int32_t handle, const char* name, float a, float b, float c) {
  if (layers_ != nullptr) layers_->SetEventMode(event_slots_[handle], name, a, b, c);
}

bool AdvFlashUi::IsEventFlashPlayEnd(int32_t handle) const {
  if (layers_ == nullptr || handle < 0 || handle >= kEventFlashCount || event_slots_[handle] < 0) return true;
  return layers_->FindLayer(event_slots_[handle]) < 0 || flash_->IsPlayEnd(event_slots_[handle]);
}

void AdvFlashUi::_ReportEventStates() {
  for (int32_t handle = 0; handle < kEventFlashCount; ++handle) {
    if (!event_flashes_[handle].used || event_slots_[handle] < 0) continue;
    const int32_t layer = layers_->FindLayer(event_slots_[handle]);
    int32_t state = kElementShown;  // played out and gone: nothing left to wait on
    if (layer < 0) {
      // Its slot number may go to another flash now: the handle keeps none.
      event_slots_[handle] = -1;
    } else {
      switch (layers_->GetEventLayer(layer).state) {
        case AdvProgramLayers::kLoading:
          state = kElementLoading;
          break;
        case AdvProgramLayers::kFirstFrame:
          state = kElementPreparing;
          break;
        case AdvProgramLayers::kFailed:
          state = kElementFailed;
          break;
        default:
          state = flash_->IsPlayEnd(event_slots_[handle]) ? kElementShown : kElementPlaying;
          break;
      }
    }
    event_states_[handle] = state;
  }
}
