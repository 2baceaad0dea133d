// The exploration display's side of the facade: what the exploration code
// asks of it goes to the display (adv_field_hud.h) and is kept in the view;
// a kind without it ignores the call.
#include <algorithm>

#include "adventure/adv_ui_manager.h"

void AdvUiManager::SetCameraArrows(int32_t shown, int32_t up, int32_t down, int32_t left, int32_t right) {
  if (!_Serves(kKinds0To1)) return;
  field_.arrows_shown = shown;
  const int32_t arrows[4] = {up, down, left, right};
  std::copy(arrows, arrows + 4, field_.arrows);
  field_hud_.SetCameraArrows(shown, up, down, left, right);
}

void AdvUiManager::SetDamageEffect(int32_t on) {
  if (!_Serves(kKind0)) return;
  field_.damage_effect = on;
  field_hud_.SetDamageEffect(on);
}

void AdvUiManager::AddDamageLevel(int32_t delta) {
  if (!_Serves(kKind0)) return;
  field_.damage_level = std::clamp(field_.damage_level + delta, 0, 3);
  field_hud_.AddDamageLevel(delta);
}

void AdvUiManager::ShowGuide(int32_t on) {
  if (!_Serves(kKind0)) return;
  field_.guide = on;
  field_hud_.ShowGuide(on);
}

void AdvUiManager::SetTargetInfo(int32_t mode, float x, float y, int32_t focus, int32_t kind, int32_t id) {
  if (!_Serves(kKinds0To1)) return;
  field_.target = {mode, focus, kind, id, x, y};
  field_hud_.SetTargetInfo(mode, x, y, focus, kind, id);
}

void AdvUiManager::SetActionSpeed(float speed) {
  if (!_Serves(kKinds0To1)) return;
  field_.action_speed = speed;
  field_hud_.SetActionSpeed(speed);
}

void AdvUiManager::ShowMedalTotal(int32_t total) {
  if (!_Serves(kKinds0To1)) return;
  field_.medal_total = total;
  field_hud_.ShowMedalTotal(total);
}

void AdvUiManager::SetGunGauge(float value) {
  if (!_Serves(kKind0)) return;
  field_.gun_gauge = value;
  field_hud_.SetGunGauge(value);
}

int32_t AdvUiManager::ShowMedalGet(int32_t object, float x, float y) {
  if (!_Serves(kKinds0To1)) return 0;
  field_.medal_get = object;
  field_.medal_get_x = x;
  field_.medal_get_y = y;
  return field_hud_.ShowMedalGet(object, x, y);
}

void AdvUiManager::Chapter6Command(int32_t command) {
  if (_Serves(kKind0)) field_hud_.Chapter6Command(command);
}

void AdvUiManager::SetFieldHudMarker(int32_t index, int32_t kind, float x, float y) {
  if (_Serves(kKind0)) field_hud_.SetFieldMarker(index, kind, x, y);
}

void AdvUiManager::_UpdateFieldHud() {
  if (_Serves(kKinds0To1)) field_hud_.Update();
}
