// The adventure facade's displays that the scene controllers drive; a kind
// without the display ignores the call.
#include <cstdio>

#include "adventure/adv_ui_manager.h"

void AdvUiManager::SetKeyItemDisplay(int32_t mode, int32_t value) {
  if (!_Serves(kKind0)) return;
  scene_.key_item_mode = mode;
  scene_.key_item_value = value;
  // A choice the screen cannot show lets the mode command go at once
  // (adv_ui_vodeza.cpp); one it shows lets the story go when the item is used.
  if (!key_items_.DoRequest(mode, value) && mode == AdvKeyItemScreen::kChoose) key_item_done_ = true;
}

void AdvUiManager::ShowFieldHud(int32_t n) {
  if (_Serves(kKinds0To1)) scene_.field_hud = n;
  if (_Serves(kKind0) && status_ != nullptr) status_->ShowObservationFrame(n);
  if (vodeza_ui_ != nullptr) vodeza_ui_->hud().ShowObservation(n);
}

void AdvUiManager::ShowVisualiser(const char* label) {
  if (!_Serves(kKinds0To2)) return;
  std::snprintf(scene_.visualiser_label, sizeof(scene_.visualiser_label), "%s", label != nullptr ? label : "");
  if (_Serves(kKind0) && status_ != nullptr) status_->ShowDisplay(0, label);
  if (vodeza_ui_ != nullptr) vodeza_ui_->hud().PlayPart(0, label);
  if (pworld_ != nullptr) pworld_->PlayDisplayLabel(0, label);
}

void AdvUiManager::ShowCasinoCoin(const char* label) {
  if (!_Serves(kKinds0To1)) return;
  std::snprintf(scene_.casino_coin_label, sizeof(scene_.casino_coin_label), "%s", label != nullptr ? label : "");
  if (_Serves(kKind0) && status_ != nullptr) status_->ShowDisplay(AdvStatusDisplays::kCoins, label);
  if (vodeza_ui_ != nullptr) vodeza_ui_->hud().PlayPart(VodezaHud::kCoin, label);
}

void AdvUiManager::SetStatusLinks(FlashSlots& flash, AdvStatusStory& story, BgmVisualizerSource& music) {
  if (_Serves(kKind0)) status_ = std::make_unique<AdvStatusDisplays>(flash, story, music);
}
