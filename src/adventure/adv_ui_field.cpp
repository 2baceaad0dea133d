// The exploration display's side of the facade: what the exploration code
// asks of it is kept until its screen exists; a kind without it ignores the call.
#include <algorithm>

#include "adventure/adv_ui_manager.h"

void AdvUiManager::SetCameraArrows(int32_t shown, int32_t up, int32_t down, int32_t left, int32_t right) {
  if (!_Serves(kKinds0To1)) return;
  field_.arrows_shown = shown;
  const int32_t arrows[4] = {up, down, left, right};
  std::copy(arrows, arrows + 4, field_.arrows);
}

void AdvUiManager::SetDamageEffect(int32_t on) {
  if (_Serves(kKind0)) field_.damage_effect = on;
}

void AdvUiManager::AddDamageLevel(int32_t delta) {
  if (_Serves(kKind0)) field_.damage_level = std::clamp(field_.damage_level + delta, 0, 3);
}

void AdvUiManager::ShowGuide(int32_t on) {
  if (_Serves(kKind0)) field_.guide = on;
}

void AdvUiManager::SetTargetInfo(int32_t mode, float x, float y, int32_t focus, int32_t kind, int32_t id) {
  if (_Serves(kKinds0To1)) field_.target = {mode, focus, kind, id, x, y};
}

void AdvUiManager::SetActionSpeed(float speed) {
  if (_Serves(kKinds0To1)) field_.action_speed = speed;
}

void AdvUiManager::ShowMedalTotal(int32_t total) {
  if (_Serves(kKinds0To1)) field_.medal_total = total;
}

void AdvUiManager::SetGunGauge(float value) {
  if (_Serves(kKind0)) field_.gun_gauge = value;
}

void AdvUiManager::ShowMedalGet(int32_t object, float x, float y) {
  if (!_Serves(kKinds0To1)) return;
  field_.medal_get = object;
  field_.medal_get_x = x;
  field_.medal_get_y = y;
}
