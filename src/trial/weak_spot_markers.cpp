#include "trial/weak_spot_markers.h"

WeakSpotMarkers::WeakSpotMarkers(StatementBoard* statements) : board(statements) {
  for (int32_t i = 0; i < kMarkers; ++i) markers[i].index = i;
}

void WeakSpotMarkers::SetEnabled(int32_t flag) {
  if (flag == enabled) return;
  enabled = flag;
  for (Marker& marker : markers) marker.enabled = flag;
}

bool WeakSpotMarkers::_Held(int32_t slot) const {
  for (const Marker& marker : markers) {
    if (marker.slot == slot) return true;
  }
  return false;
}

void WeakSpotMarkers::_Report(Marker& marker, int32_t type) {
  const float position[2] = {marker.x, marker.y};
  board->Host().PlayDebateEffect(type, position, marker.index);
  marker.reportedX = marker.x;
  marker.reportedY = marker.y;
}

void WeakSpotMarkers::Update() {
  if (board == nullptr) return;
  if (enabled != 0) {
    int32_t slots[StatementBoard::kSpotCapacity];
    float positions[StatementBoard::kSpotCapacity][2];
    const int32_t count = board->ListWeakSpots(slots, positions);
    for (int32_t k = 0; k < count; ++k) {
      if (!IsOnVirtualScreen(positions[k][0], positions[k][1]) || _Held(slots[k])) continue;
      for (Marker& marker : markers) {
        if (marker.slot != -1) continue;
        marker.slot = slots[k];
        break;
      }
    }
  }
  for (Marker& marker : markers) {
    if (marker.slot < 0) continue;
    bool valid = false;
    float position[2];
    const DebateStatement* statement = board->Get(marker.slot);
    if (marker.enabled != 0 && statement != nullptr && statement->GetWeakSpotPosition(position)) {
      marker.camera = statement->camera;
      marker.x = position[0];
      marker.y = position[1];
      valid = IsOnVirtualScreen(position[0], position[1]);
    }
    if (marker.shown == 0) {
      _Report(marker, kShow);
      marker.shown = 1;
    } else if (valid) {
      _Report(marker, kMove);
    } else {
      _Report(marker, kHide);
      marker.shown = 0;
      marker.slot = -1;
    }
  }
}
