// The exploration camera's aims: kept per view until exploration drives the
// cameras itself.
#include "world/tansaku_manager.h"

namespace {

TansakuManager::CameraAim* Aim(TansakuManager::CameraAim* aims, int32_t view, int32_t mode, int32_t target,
                               int32_t frames) {
  if (view < 0 || view >= TansakuManager::kCameraViews) return nullptr;
  TansakuManager::CameraAim* aim = &aims[view];
  const int32_t count = aim->count + 1;
  *aim = TansakuManager::CameraAim{};
  aim->mode = mode;
  aim->target = target;
  aim->frames = frames;
  aim->count = count;
  return aim;
}

}  // namespace

void TansakuManager::SetCameraModeChara(int32_t target, int32_t view, int32_t frames, float distance,
                                        float height_offset, float height, int32_t point_mode, int32_t /*e*/) {
  if (CameraAim* aim = Aim(aims_, view, kCameraChara, target, frames)) {
    aim->distance = distance;
    aim->height_offset = height_offset;
    aim->height = height;
    aim->point_mode = point_mode;
  }
}

void TansakuManager::SetCameraModeObj(int32_t object, int32_t view, int32_t frames, float distance,
                                      float height_offset, float /*a*/, int32_t /*b*/) {
  if (CameraAim* aim = Aim(aims_, view, kCameraObj, object, frames)) {
    aim->distance = distance;
    aim->height_offset = height_offset;
  }
}

void TansakuManager::SetCameraModeDoor(int32_t door, int32_t view, int32_t frames, float distance,
                                       float height_offset, float /*a*/) {
  if (CameraAim* aim = Aim(aims_, view, kCameraDoor, door, frames)) {
    aim->distance = distance;
    aim->height_offset = height_offset;
  }
}

void TansakuManager::StartCameraAutoMove(int32_t target, int32_t frames, int32_t flag) {
  if (CameraAim* aim = Aim(aims_, 0, kCameraAutoMove, target, frames)) aim->point_mode = flag;
  // Until exploration drives the camera the move is its frames; Update ends it.
  auto_move_frames_ = frames > 0 ? frames : 0;
}

void TansakuManager::SetCameraFree(const float (&position)[3], float a, float b, int32_t view, int32_t frames,
                                   float /*d*/, int32_t mode) {
  if (CameraAim* aim = Aim(aims_, view, kCameraFree, -1, frames)) {
    aim->position[0] = position[0] * -0.01f;
    aim->position[1] = position[1] * 0.01f;
    aim->position[2] = position[2] * 0.01f;
    aim->distance = a;
    aim->height_offset = b;
    aim->point_mode = mode;
  }
}

const TansakuManager::CameraAim& TansakuManager::GetCameraAim(int32_t view) const {
  static const CameraAim kNone;
  return view >= 0 && view < kCameraViews ? aims_[view] : kNone;
}
