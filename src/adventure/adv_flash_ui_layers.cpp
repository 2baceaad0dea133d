// The adventure flash UI's event flashes and picture layers on flash
// players: each handle the story holds plays on a layer of
// AdvProgramLayers, and the layer's state is the element's report that the
// story's waits read.
#include "adventure/adv_flash_ui.h"
#include "adventure/adv_picture_layers.h"
#include "adventure/adv_pictures.h"
#include "adventure/adv_program_layers.h"
#include "flash/flash_slots.h"

AdvFlashUi::AdvFlashUi(FlashSlots& flash, AdvProgramStory& story) : AdvFlashUi(flash, story, NoAdvPictures()) {}

AdvFlashUi::AdvFlashUi(FlashSlots& flash, AdvProgramStory& story, AdvPictures& pictures) : AdvFlashUi() {
  layers_ = std::make_unique<AdvProgramLayers>(flash, story, pictures);
  flash_ = &flash;
}

AdvFlashUi::~AdvFlashUi() = default;

void AdvFlashUi::Update() {
  if (layers_ == nullptr) return;
  layers_->Update();
  _ReportEventStates();
  _ReportPictureStates();
}

void AdvFlashUi::SetChangeEffect(int32_t mode) {
  if (layers_ != nullptr) layers_->Pictures().SetChangeEffect(mode);
}

int32_t AdvFlashUi::PlayCutIn(int32_t slot, int32_t cut, const char* label) {
  if (layers_ != nullptr && slot >= 0 && slot < kCutInCount) {
    const int32_t done = layers_->Pictures().SetCutIn(slot, cut, label);
    _ReportPictureStates();
    if (done == 0) return 0;
  }
  const int32_t done = _RecordCutIn(slot, cut, label);
  if (layers_ != nullptr) _ReportPictureStates();
  return done;
}

int32_t AdvFlashUi::PlayKtd(int32_t number, const char* label) {
  if (layers_ != nullptr) {
    const int32_t done = layers_->Pictures().SetKotodama(number, label);
    _ReportPictureStates();
    if (done == 0) return 0;
  }
  const int32_t done = _RecordKtd(number, label);
  if (layers_ != nullptr) _ReportPictureStates();
  return done;
}

void AdvFlashUi::_RestartPicture(int32_t layer, const char* label, int32_t background, int32_t flash, int32_t camera) {
  if (layers_ == nullptr) return;
  // The story's flash number is the layer's draw priority, its camera the display layer.
  layers_->Pictures().SetBackground(layer, label, background, flash, camera);
  _ReportPictureStates();
}

namespace {

int32_t ElementOf(const AdvPictureLayers& pictures, int32_t layer) {
  const AdvPictureLayers::LayerData& l = pictures.GetLayer(layer);
  switch (l.state) {
    case AdvPictureLayers::kNone:
      return AdvFlashUi::kElementNone;
    case AdvPictureLayers::kFailed:
      return AdvFlashUi::kElementFailed;
    case AdvPictureLayers::kReady:
      return AdvFlashUi::kElementPreparing;
    case AdvPictureLayers::kIn:
    case AdvPictureLayers::kOut:
      return AdvFlashUi::kElementPlaying;
    default:
      return l.state > AdvPictureLayers::kReady ? AdvFlashUi::kElementShown : AdvFlashUi::kElementLoading;
  }
}

}  // namespace

void AdvFlashUi::_ReportPictureStates() {
  const AdvPictureLayers& pictures = layers_->Pictures();
  for (int32_t i = 0; i < kBackgroundCount; ++i)
    background_states_[i] = ElementOf(pictures, AdvPictureLayers::kBackground0 + i);
  for (int32_t i = 0; i < kCutInCount; ++i) cutin_states_[i] = ElementOf(pictures, AdvPictureLayers::kCutIn0 + i);
  ktd_state_ = ElementOf(pictures, AdvPictureLayers::kKotodama);
  // A picture that cannot load fails its element too, wherever its layer stands.
  failed_picture_ = pictures.GetFailed();
  if (failed_picture_ == nullptr) return;
  for (int32_t i = 0; i < kBackgroundCount; ++i)
    if (pictures.GetBackground(i).state == AdvPictureLayers::kPackageFailed) background_states_[i] = kElementFailed;
  for (int32_t i = 0; i < kCutInCount; ++i)
    if (pictures.GetCutIn(i).state == AdvPictureLayers::kPackageFailed) cutin_states_[i] = kElementFailed;
  if (pictures.GetKotodama().state == AdvPictureLayers::kPackageFailed) ktd_state_ = kElementFailed;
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
