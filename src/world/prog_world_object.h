#pragma once
// ProgWorldObject: an object of the program world that the story can move.
// Until its sprite comes, a move arrives on the world's next frame.
#include <cstdint>

class ProgWorldObject {
 public:
  explicit ProgWorldObject(int32_t id) : id_(id) {}

  int32_t GetId() const { return id_; }
  bool IsIdle() const { return !moving_; }
  void MoveTo(float tx, float ty, float speed) {
    target_[0] = tx;
    target_[1] = ty;
    speed_ = speed;
    moving_ = true;
  }
  float GetSpeed() const { return speed_; }
  // One world frame: a move arrives.
  void Frame() {
    if (!moving_) return;
    x = target_[0];
    y = target_[1];
    moving_ = false;
  }

  float x = 0.0f;
  float y = 0.0f;
  int32_t select = 1;
  int32_t draw = 1;
  int32_t collision = 1;
  int32_t loaded = 1;

 private:
  int32_t id_;
  bool moving_ = false;
  float target_[2] = {};
  float speed_ = 0.0f;
};
