// The program-world camera's moves to a character or an object.
#include "world/prog_world/prog_world_manager.h"

void ProgWorldManager::SetCameraTargetChara(int32_t chara, int32_t frames, int32_t follow) {
  camera_target_set_ = false;
  camera_follow_ = CameraFollow{0, chara, frames, follow != 0 ? 1 : 0};
}

void ProgWorldManager::SetCameraTargetObject(int32_t object, int32_t frames) {
  if (FindObject(object) == nullptr) return;
  camera_target_set_ = false;
  camera_follow_ = CameraFollow{1, object, frames, 0};
}
