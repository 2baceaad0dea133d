#include "world/characters/camera_manager.h"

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
  return static_cast<uint32_t>(slot) < static_cast<uint32_t>(kCameraCount) ? &cameras_[slot] : nullptr;
}

const GameCamera* CameraManager::GetCamera(int32_t slot) const {
  return static_cast<uint32_t>(slot) < static_cast<uint32_t>(kCameraCount) ? &cameras_[slot] : nullptr;
}

void CameraManager::SetAllCamerasEnabled(bool enabled) {
  for (GameCamera& camera : cameras_) camera.SetEnabled(enabled);
}

float LookAtYawDegrees(const KtCameraLookAt& look_at) {
  const KtVector& eye = look_at.GetEye();
  const KtVector& target = look_at.GetTarget();
  const float dx = target.x - eye.x, dz = target.z - eye.z;
  if (dx == 0.0f && dz == 0.0f) return 0.0f;
  return std::atan2(dx, dz) * (180.0f / 3.1415927f);
}

namespace {

float Cross(float ax, float ay, float bx, float by, float px, float py) {
  return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
}

// Inside or on the edges of triangle abc (either winding); a degenerate one holds nothing.
bool InTriangle(const float* a, const float* b, const float* c, float px, float py) {
  const float d1 = Cross(a[0], a[1], b[0], b[1], px, py);
  const float d2 = Cross(b[0], b[1], c[0], c[1], px, py);
  const float d3 = Cross(c[0], c[1], a[0], a[1], px, py);
  if (d1 == 0.0f && d2 == 0.0f && d3 == 0.0f) return false;
  const bool negative = d1 < 0.0f || d2 < 0.0f || d3 < 0.0f;
  const bool positive = d1 > 0.0f || d2 > 0.0f || d3 > 0.0f;
  return !(negative && positive);
}

// The quad's corners on the virtual screen (shifted by 960, 540).
void Shifted(const float* quad, float (&out)[8]) {
  for (int32_t i = 0; i < 4; ++i) {
    out[2 * i] = quad[2 * i] + 960.0f;
    out[2 * i + 1] = quad[2 * i + 1] + 540.0f;
  }
}

bool QuadHolds(const float* quad, const float* point) {
  float q[8];
  Shifted(quad, q);
  return InTriangle(&q[0], &q[2], &q[4], point[0], point[1]) || InTriangle(&q[4], &q[2], &q[6], point[0], point[1]);
}

float Diagonal(const float* quad) { return std::hypot(quad[6] - quad[0], quad[7] - quad[1]); }

// from's top-left corner to `to`'s, scaled by the ratio of their diagonals.
void MapBetween(const float* from, const float* to, const float* point, float* out) {
  const float from_diagonal = Diagonal(from);
  const float k = from_diagonal > 0.0f ? Diagonal(to) / from_diagonal : 0.0f;
  out[0] = to[0] + 960.0f + k * (point[0] - (from[0] + 960.0f));
  out[1] = to[1] + 540.0f + k * (point[1] - (from[1] + 540.0f));
}

}  // namespace

bool CameraManager::MapSourceToScreen(float* out_point, int32_t camera, const float* point) {
  if (point == nullptr) return false;
  if (static_cast<uint32_t>(camera) > 2u) {
    // Cameras past the views have no picture of their own to map through.
    if (out_point != nullptr) out_point[0] = point[0], out_point[1] = point[1];
    return true;
  }
  const GameCamera& c = cameras_[camera];
  if (!c.IsEnabled()) return false;
  if (out_point != nullptr) MapBetween(c.GetSourceQuad(), c.GetScreenQuad(), point, out_point);
  return QuadHolds(c.GetSourceQuad(), point);
}

bool CameraManager::FindCameraAtScreenPoint(int32_t* out_camera, float* out_point, const float* point) {
  if (point == nullptr) return false;
  for (int32_t c = 0; c < GameCamera::kViewCount; ++c) {
    const GameCamera& camera = cameras_[c];
    if (!camera.IsEnabled() || !QuadHolds(camera.GetScreenQuad(), point)) continue;
    if (out_camera != nullptr) *out_camera = c;
    if (out_point != nullptr) MapBetween(camera.GetScreenQuad(), camera.GetSourceQuad(), point, out_point);
    return true;
  }
  return false;
}

bool CameraManager::MapScreenToSource(float* out_point, int32_t camera, const float* point) {
  GameCamera* c = GetCamera(camera);
  if (c == nullptr || !c->IsEnabled() || point == nullptr) return false;
  if (out_point != nullptr) MapBetween(c->GetScreenQuad(), c->GetSourceQuad(), point, out_point);
  return true;
}
