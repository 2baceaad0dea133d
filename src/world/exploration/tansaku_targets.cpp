// What exploration's pointing aims at: the objects' markers seen through the
// exploration camera.
#include <cmath>

#include "world/characters/camera_manager.h"
#include "world/exploration/tansaku_manager.h"

namespace {

// The virtual screen the HUD draws on; the view's height over its width
// makes the field of view the one across the screen.
constexpr float kScreenWidth = 1920.0f;
constexpr float kScreenHeight = 1080.0f;

}  // namespace

bool TansakuManager::ProjectObject(int32_t id, const GameCamera& camera, float* x, float* y) const {
  StageObject entry;
  if (x == nullptr || y == nullptr || !settings_->GetObject(id, &entry)) return false;
  // A copy: the camera's own matrices are rebuilt by their readers.
  KtCameraLookAt look = *camera.GetLookAt();
  look.Update();
  const KtMatrix& m = look.GetViewMatrix();
  const float* p = entry.position;
  float v[3];
  for (int32_t j = 0; j < 3; ++j) v[j] = p[0] * m.m[0][j] + p[1] * m.m[1][j] + p[2] * m.m[2][j] + m.m[3][j];
  // In front of the eye (views look along +z).
  if (!(v[2] > 1e-3f)) return false;
  const float fov = camera.GetFov() > 0.0f ? camera.GetFov() : GameCamera::kDefaultFieldOfView;
  const float c = 1.0f / std::tan(fov * 3.1415927f / 360.0f);
  const float nx = c * v[0] / v[2];
  const float ny = c * v[1] / (v[2] * (kScreenHeight / kScreenWidth));
  const float sx = (0.5f + 0.5f * nx) * kScreenWidth;
  const float sy = (0.5f - 0.5f * ny) * kScreenHeight;
  if (!(sx > 0.0f && sx <= kScreenWidth && sy > 0.0f && sy <= kScreenHeight)) return false;
  *x = sx;
  *y = sy;
  return true;
}
