#include "world/exploration/tansaku_manager.h"

void TansakuManager::Update() {
  if (active_ != 0 && mode_ == kModeAppearance) _AppearanceStep();
  if (auto_move_frames_ < 0) return;
  if (auto_move_frames_ > 0) --auto_move_frames_;
  if (auto_move_frames_ > 0) return;
  auto_move_frames_ = -1;
  PostEvent(kEventOther, -1, kCameraMoveEnded);
}
