#include "world/camera_manager.h"

#include <cmath>
#include <new>

#include "kernel/log.h"

namespace {

CameraManager* g_camera_manager = nullptr;

}  // namespace

CameraManager* CameraManager::Create() {
  if (g_camera_manager == nullptr) {
    g_camera_manager = new (std::nothrow) CameraManager;
    if (g_camera_manager == nullptr) KtLog(KtLogLevel::kError, "CameraManager: no memory");
  }
  return g_camera_manager;
}

CameraManager* CameraManager::GetInstance() { return g_camera_manager; }

void CameraManager::Destroy() {
  delete g_camera_manager;
  g_camera_manager = nullptr;
}

GameCamera* CameraManager::GetCamera(int32_t slot) {
  return slot >= 0 && slot < kCameraCount ? &cameras_[slot] : nullptr;
}

void CameraManager::SetAllCamerasEnabled(bool enabled) {
  for (GameCamera& camera : cameras_) camera.SetEnabled(enabled);
}

float GameCamera::GetYaw() const {
  const KtVector& eye = look_at_.GetEye();
  const KtVector& target = look_at_.GetTarget();
  const float dx = target.x - eye.x, dz = target.z - eye.z;
  if (dx == 0.0f && dz == 0.0f) return 0.0f;
  return std::atan2(dx, dz) * (180.0f / 3.1415927f);
}

void GameCamera::StartShake(float amplitude, int32_t frames) {
  shake_amplitude_ = amplitude;
  shake_frames_ = frames;
}

void GameCamera::StopShake(int32_t frames) {
  // The fade-out of a shake comes with the views' shake; a stop over frames
  // keeps the amplitude for them, at once it ends.
  shake_frames_ = frames;
  if (frames == 0) shake_amplitude_ = 0.0f;
}
