// The exploration camera's aims: kept per view, and the character and object
// cameras put where they show their target.
#include <cmath>

#include "kernel/degree_math.h"
#include "world/exploration/tansaku_manager.h"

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
  _LookAtCharacter(target, view, distance, height_offset, height, point_mode);
}

void TansakuManager::SetCameraModeObj(int32_t object, int32_t view, int32_t frames, float distance,
                                      float height_offset, float /*a*/, int32_t /*b*/) {
  if (CameraAim* aim = Aim(aims_, view, kCameraObj, object, frames)) {
    aim->distance = distance;
    aim->height_offset = height_offset;
  }
  _LookAtObject(object, view, distance, height_offset, 0.0f);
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

void TansakuManager::_LookAtCharacter(int32_t id, int32_t camera, float distance, float height_offset, float fov,
                                      int32_t point) {
  if (camera < 0 || camera >= kCameraViews) return;
  float target[3] = {};
  float facing = 0.0f, height = kFixedTalkHeight;
  if (point != 0) {
    CharaPoint entry;
    if (!settings_->GetCharaPoint(id, &entry)) return;
    for (int32_t i = 0; i < 3; ++i) target[i] = entry.position[i];
    facing = entry.yaw;
  } else {
    float scale = 1.0f;
    if (!links_->GetCharacterPlace(id, target, &facing, &scale)) return;
    height = kTalkHeight * scale + height_offset;
  }
  // The characters' packages face -z when unturned: the camera stands in
  // front of them and looks back along their turn.
  const float yaw = WrapDegrees(facing);
  const float d = distance + kTalkDistance;
  const float eye[3] = {target[0] - SinDeg(yaw) * d, target[1] + height, target[2] - CosDeg(yaw) * d};
  _SendCamera(camera, eye, yaw, 0.0f, fov > 0.0f ? fov : kTalkFov);
}

void TansakuManager::_LookAtObject(int32_t id, int32_t camera, float distance, float height_offset, float fov) {
  if (camera < 0 || camera >= kCameraViews) return;
  StageObject object;
  if (!settings_->GetObject(id, &object)) return;
  ObjectCamera entry;
  const bool has_entry = settings_->GetObjectCamera(id, &entry);
  float eye[3], yaw, pitch;
  if (has_entry && entry.fixed != 0) {
    const float d = entry.distance + distance;
    eye[0] = object.position[0] - SinDeg(entry.yaw) * d;
    eye[1] = object.position[1] + entry.height + height_offset;
    eye[2] = object.position[2] - CosDeg(entry.yaw) * d;
    yaw = entry.yaw;
    pitch = entry.pitch;
    if (fov <= 0.0f) fov = entry.fov;
  } else {
    // From the player's side of the object, level with the player's eye.
    const float dx = object.position[0] - player_.position[0], dz = object.position[2] - player_.position[2];
    const float across = std::sqrt(dx * dx + dz * dz);
    yaw = across > 0.01f ? WrapDegrees(std::atan2(dx, dz) * 57.29578f) : player_.yaw;
    const float d = std::fmin(kObjectCameraDistance, std::fmax(across - 0.1f, 0.0f)) + distance;
    const ObjectCamera offsets = has_entry ? entry : ObjectCamera{};
    const float turned = WrapDegrees(yaw + offsets.yaw);
    const float reach = d + offsets.distance;
    const float eye_height = player_.position[1] + (player_.control_mode == kWalkControl ? 1.5f : 0.0f);
    eye[0] = object.position[0] - SinDeg(turned) * reach;
    eye[1] = eye_height + offsets.height + height_offset;
    eye[2] = object.position[2] - CosDeg(turned) * reach;
    // Down (positive) towards the object from the eye.
    pitch = std::atan2(eye[1] - object.position[1], reach) * 57.29578f + offsets.pitch;
    yaw = turned;
  }
  _SendCamera(camera, eye, yaw, pitch, fov);
}

