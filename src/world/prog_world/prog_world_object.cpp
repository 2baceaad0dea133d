#include "world/prog_world/prog_world_object.h"

void ProgWorldObject::MoveTo(float tx, float ty, float speed) {
  move_kind_ = kMoveToPoint;
  target_[0] = tx;
  target_[1] = ty;
  target_point_ = -1;
  speed_ = speed;
}

void ProgWorldObject::MoveToPoint(int32_t move_point, float speed) {
  move_kind_ = kMoveToMovePoint;
  target_point_ = move_point;
  speed_ = speed;
}
