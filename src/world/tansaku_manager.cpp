#include "world/tansaku_manager.h"


#include "kernel/log.h"

void TansakuManager::Update() {
  if (auto_move_frames_ < 0) return;
  if (auto_move_frames_ > 0) --auto_move_frames_;
  if (auto_move_frames_ > 0) return;
  auto_move_frames_ = -1;
  PostEvent(kEventOther, -1, kCameraMoveEnded);
}

void TansakuManager::PlacePlayer(int32_t start_point, int32_t /*view*/, int32_t /*frames*/, float /*distance*/,
                                 float /*height_offset*/, float /*a*/, int32_t /*b*/) {
  start_point_ = start_point;
  ++place_count_;
}
