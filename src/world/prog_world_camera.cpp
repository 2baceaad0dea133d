// The program world's camera follow and field values as a continued game's
// restore puts them back: until the field scrolls, the world keeps what it was
// asked for (the target, the movement, the field's two values).
#include "world/prog_world_manager.h"

void ProgWorldManager::SetCameraTargetChara(int32_t chara, float /*offset*/, int32_t frames) {
  follow_kind_ = 1;
  follow_id_ = chara;
  camera_frames_ = frames;
}

void ProgWorldManager::SetCameraTargetObject(int32_t object, float /*offset*/, int32_t frames) {
  follow_kind_ = 2;
  follow_id_ = object;
  camera_frames_ = frames;
}

void ProgWorldManager::ApplyField(int32_t a, int32_t b) {
  field_[0] = a;
  field_[1] = b;
}
