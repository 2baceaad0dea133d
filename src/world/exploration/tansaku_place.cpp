// The player's placement: a start point of the stage with the stage's control
// record and look-at point, and the exploration camera of the control mode
// handed to a game camera.
#include <algorithm>

#include "kernel/degree_math.h"
#include "world/characters/camera_manager.h"
#include "world/exploration/tansaku_manager.h"

namespace {

constexpr float kWalkEyeHeight = 1.5f;
constexpr float kLookEyeHeight = 1.5f;
// Without a look-at entry the camera stands this far behind the stage's middle.
constexpr float kDefaultLookDistance = -5.0f;

}  // namespace

const TansakuManager::StageSettings TansakuManager::kNoStageSettings;

void TansakuManager::PlacePlayer(int32_t start_point, int32_t camera, int32_t frames, float distance,
                                 float height_offset, float fov, int32_t mode) {
  if (start_point >= 0) {
    start_point_ = start_point;
    _ApplyControlRecord();
    _ApplyStartPoint(start_point);
    _ApplyLookAtPoint(start_point);
  }
  player_.tween_frames = frames;
  player_.tween_mode = mode;
  ++place_count_;
  if (player_.control_mode == kWalkControl) {
    _UpdateWalkCamera(camera, height_offset, fov);
  } else {
    _UpdateLookCamera(camera, distance, height_offset, fov);
  }
}

void TansakuManager::_ApplyControlRecord() {
  player_.control_mode = kWalkControl;
  player_.yaw_limited = 0;
  ControlRecord record;
  if (!settings_->GetControlRecord(&record)) return;
  player_.control_mode = record.control_mode == kWalkControl ? kWalkControl : kLookControl;
  if (record.fov > 0.0f) player_.default_fov = record.fov;
}

void TansakuManager::_ApplyStartPoint(int32_t id) {
  StartPoint point;
  const bool found = settings_->GetStartPoint(id, &point);
  for (int32_t i = 0; i < 3; ++i) player_.position[i] = point.position[i];
  // w 0 marks a player the stage gave no place.
  player_.position[3] = found ? 1.0f : 0.0f;
  player_.yaw = WrapDegrees(point.yaw);
  player_.pitch = point.pitch;
  if (found && point.fov > 0.0f) player_.default_fov = point.fov;
}

void TansakuManager::_ApplyLookAtPoint(int32_t id) {
  LookAtPoint point;
  const bool found = settings_->GetLookAtPoint(id, &point) || settings_->GetLookAtPoint(0, &point);
  if (!found) {
    // The turn range stays as it was, unlimited.
    point = LookAtPoint{};
    point.distance = kDefaultLookDistance;
  }
  player_.look_at[0] = point.position[0];
  player_.look_at[1] = point.position[1] + kLookEyeHeight;
  player_.look_at[2] = point.position[2];
  player_.look_distance = point.distance;
  if (!found) {
    player_.yaw_limited = 0;
    return;
  }
  player_.yaw_minimum = std::min(point.yaw_minimum, point.yaw_maximum);
  player_.yaw_maximum = std::max(point.yaw_minimum, point.yaw_maximum);
  player_.yaw_limited = player_.yaw_maximum - player_.yaw_minimum < 360.0f ? 1 : 0;
}

void TansakuManager::_UpdateWalkCamera(int32_t camera, float height_offset, float fov) {
  const float eye[3] = {player_.position[0], player_.position[1] + kWalkEyeHeight + height_offset,
                        player_.position[2]};
  _SendCamera(camera, eye, player_.yaw, player_.pitch, fov);
}

void TansakuManager::_UpdateLookCamera(int32_t camera, float distance, float height_offset, float fov) {
  const float d = distance + player_.look_distance;
  player_.position[0] = player_.look_at[0] - SinDeg(player_.yaw) * d;
  player_.position[1] = player_.look_at[1] + height_offset;
  player_.position[2] = player_.look_at[2] - CosDeg(player_.yaw) * d;
  const float eye[3] = {player_.position[0], player_.position[1], player_.position[2]};
  _SendCamera(camera, eye, player_.yaw, player_.pitch, fov);
}

// Camera 0 is the one the HUD's minimap follows.
void TansakuManager::_SendCamera(int32_t camera, const float (&position)[3], float yaw, float pitch, float fov) {
  if (camera == 0) camera_pose_ = CameraPose{position[0], position[1], position[2], yaw};
  CameraManager* cameras = CameraManager::GetInstance();
  GameCamera* target = cameras != nullptr ? cameras->GetCamera(camera) : nullptr;
  if (target == nullptr) return;
  // Yaw 0 looks along +z, 90 along +x; a positive pitch looks down.
  KtCameraLookAt* look = target->GetLookAt();
  look->SetEye(position[0], position[1], position[2]);
  look->SetTarget(position[0] + SinDeg(yaw), position[1] - TanDeg(pitch), position[2] + CosDeg(yaw));
  target->TweenFov(fov > 0.0f ? fov : player_.default_fov, 0, 0);
}
