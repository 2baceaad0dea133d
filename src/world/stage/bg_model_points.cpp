// The stage's position points: a small table by key, read by the character
// models through the lookup CreateWorldManagers installs.
#include "world/stage/bg_model.h"

bool BgModel::SetPositionPoint(int32_t key, const CharaPoint& point) {
  for (int32_t i = 0; i < point_count_; ++i) {
    if (points_[i].key == key) {
      points_[i].point = point;
      return true;
    }
  }
  if (point_count_ >= kPositionPointCount) return false;
  points_[point_count_++] = PositionPoint{key, point};
  return true;
}

bool BgModel::FindPositionPoint(int32_t key, CharaPoint* out) {
  if (out == nullptr || IsLoadFinished() == 0 || load_state_ != kLoadLoaded || current_name_[0] == '\0') return false;
  for (int32_t i = 0; i < point_count_; ++i) {
    if (points_[i].key != key) continue;
    *out = points_[i].point;
    return true;
  }
  return false;
}

bool BgModel::LookupPositionPoint(int32_t key, CharaPoint* out) {
  BgModel* stage = GetInstance();
  return stage != nullptr && stage->FindPositionPoint(key, out);
}
