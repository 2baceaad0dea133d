// The displays a scene keeps over the story (the program world's fame and
// zoom, the second story line's drink). Their screens come with their own
// work; until then each keeps the label it was asked to play, cut at its
// field. Another kind has no such display and ignores the call.
#include <cstdio>

#include "adventure/adv_ui_manager.h"

namespace {

void Keep(char (&field)[AdvUiManager::kDisplayLabelSize], const char* label) {
  std::snprintf(field, sizeof(field), "%s", label != nullptr ? label : "");
}

}  // namespace

void AdvUiManager::ShowPWorldFame(const char* label) {
  if (_Serves(kKind2)) Keep(fame_label_, label);
  if (pworld_ != nullptr) pworld_->PlayDisplayLabel(1, label);
}

void AdvUiManager::ShowPWorldZoom(const char* label) {
  if (_Serves(kKind2)) Keep(zoom_label_, label);
  if (pworld_ != nullptr) pworld_->PlayDisplayLabel(2, label);
}

void AdvUiManager::ShowDrink(const char* label) {
  if (_Serves(kKind1)) Keep(drink_label_, label);
  if (vodeza_ui_ != nullptr) vodeza_ui_->hud().PlayPart(VodezaHud::kDrink, label);
}
