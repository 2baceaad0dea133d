// The adventure facade's calls from the world's story commands: what the
// screens will show of them (the music title, the kinema layer's shake, the
// map and its field markers) is kept here until those screens exist; a kind
// without the screen ignores the call.
#include "adventure/adv_ui_manager.h"

void AdvUiManager::NoteBgm(int32_t id) { world_.bgm = id; }

void AdvUiManager::ShakeKinema(int32_t target, int32_t amplitude, int32_t duration) {
  if (target < 0 || target >= 7 || !_Serves(kKinds0To1)) return;
  world_.shake_amplitude[target] = amplitude;
  world_.shake_duration[target] = duration;
  cutin_.SetShake(target, amplitude, duration);  // the screen has slots 0-5
}

void AdvUiManager::SetMap(int32_t map) {
  if (!_Serves(kKinds0To1)) return;
  world_.map = map;
  field_hud_.SetMap(map);
}

void AdvUiManager::SetFieldMarker(int32_t i, int32_t point, int32_t /*kind*/, float /*value*/) {
  if (i >= 0 && i < 4 && _Serves(kKind0)) world_.marker[i] = point;
}
