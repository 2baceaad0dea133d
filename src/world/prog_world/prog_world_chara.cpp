#include "world/prog_world/prog_world_chara.h"

#include <cmath>

#include "world/prog_world/prog_world_manager.h"

void ProgWorldChara::_Start(int32_t action, int32_t animation) {
  action_ = action;
  animation_ = animation;
  busy_ = true;
}

int32_t ProgWorldChara::_DirectionTo(float tx, float ty) const {
  const float dx = tx - x, dy = ty - y;
  if (dx == 0.0f && dy == 0.0f) return direction_;
  // 0 = up on the y-down field, clockwise in eighths.
  float degrees = std::atan2(dx, -dy) * (180.0f / 3.1415927f);
  if (degrees < 0.0f) degrees += 360.0f;
  return static_cast<int32_t>((degrees + 22.5f) / 45.0f) % 8;
}

void ProgWorldChara::PlayAnimDir(int32_t animation, int32_t direction, int32_t force) {
  if (force == 0 && busy_ && animation_ == animation && direction_ == direction) return;
  direction_ = direction;
  target_ = direction;
  _Start(kActionDirection, animation);
}

void ProgWorldChara::PlayAnimFaceChara(int32_t animation, int32_t chara, int32_t force) {
  if (chara == id_ || world_ == nullptr) return;
  const ProgWorldChara* other = world_->FindChara(chara);
  if (other == nullptr) return;
  const int32_t direction = _DirectionTo(other->x, other->y);
  if (force == 0 && busy_ && animation_ == animation && direction_ == direction) return;
  direction_ = direction;
  target_ = chara;
  _Start(kActionFaceChara, animation);
}

void ProgWorldChara::PlayAnimFaceObject(int32_t animation, int32_t object, int32_t force) {
  if (world_ == nullptr) return;
  const ProgWorldObject* other = world_->FindObject(object);
  if (other == nullptr) return;
  const int32_t direction = _DirectionTo(other->x, other->y);
  if (force == 0 && busy_ && animation_ == animation && direction_ == direction) return;
  direction_ = direction;
  target_ = object;
  _Start(kActionFaceObject, animation);
}

void ProgWorldChara::PlayAnimFacePoint(int32_t animation, float px, float py, int32_t force) {
  const int32_t direction = _DirectionTo(px, py);
  if (force == 0 && busy_ && animation_ == animation && direction_ == direction) return;
  direction_ = direction;
  point_[0] = px;
  point_[1] = py;
  _Start(kActionFacePoint, animation);
}

void ProgWorldChara::SetTablePosition(int32_t point) {
  float px = 0.0f, py = 0.0f;
  if (world_ == nullptr || !world_->GetPositionPoint(point, &px, &py)) return;
  x = px;
  y = py;
}

void ProgWorldChara::WalkTo(float px, float py, float walk, int32_t animate) {
  point_[0] = px;
  point_[1] = py;
  speed_ = walk;
  animate_ = animate;
  direction_ = _DirectionTo(px, py);
  _Start(kActionWalk, static_cast<int32_t>(walk));
}

void ProgWorldChara::StartRouteMove(int32_t route, float speed, int32_t animate) {
  route_ = route;
  speed_ = speed;
  animate_ = animate;
  float px = 0.0f, py = 0.0f;
  if (world_ != nullptr && world_->GetPositionPoint(route, &px, &py)) {
    point_[0] = px;
    point_[1] = py;
  } else {
    point_[0] = x;
    point_[1] = y;
  }
  _Start(kActionRoute, animation_);
}

void ProgWorldChara::Frame() {
  if (!busy_) return;
  if (action_ == kActionWalk || action_ == kActionRoute) {
    x = point_[0];
    y = point_[1];
  }
  busy_ = false;
}
