#include "trial/camera_board_host.h"

#include "world/characters/camera_manager.h"

CameraManager* CameraBoardHost::_Cameras() const {
  CameraManager* cameras = cameras_ != nullptr ? cameras_ : CameraManager::GetInstance();
  if (cameras == nullptr) return nullptr;
  const GameCamera* first = cameras->GetCamera(0);
  return first != nullptr && first->IsEnabled() ? cameras : nullptr;
}

int32_t CameraBoardHost::GetViewAt(const float* point) {
  CameraManager* cameras = _Cameras();
  if (cameras == nullptr) return DebateBoardHost::GetViewAt(point);
  int32_t camera = -1;
  if (point == nullptr || !IsOnVirtualScreen(point[0], point[1])) return -1;
  return cameras->FindCameraAtScreenPoint(&camera, nullptr, point) ? camera : -1;
}

bool CameraBoardHost::ScreenToView(int32_t camera, const float* point, float* out) {
  CameraManager* cameras = _Cameras();
  if (cameras == nullptr) return DebateBoardHost::ScreenToView(camera, point, out);
  if (camera < 0 || camera >= GameCamera::kViewCount || point == nullptr || out == nullptr) return false;
  return cameras->MapScreenToSource(out, camera, point);
}
