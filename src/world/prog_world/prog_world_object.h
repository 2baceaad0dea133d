#pragma once
// ProgWorldObject: one of the 25 objects of the program world, an entry of
// ProgWorldManager's object list. The story moves it (to a point or to a
// move point), starts animation rows on it and writes its flags. Until its
// sprite comes, a move arrives on the world's next frame (a move point
// without positions leaves it where it is) and the state stays for a later
// renderer and tests.
#include <cstdint>

class ProgWorldObject {
 public:
  static constexpr int32_t kRowNameSize = 32;

  // -1 while the entry is free.
  int32_t GetId() const { return id_; }
  bool IsLoaded() const { return loaded != 0; }
  // True when the object is not moving.
  bool IsIdle() const { return move_kind_ == kMoveNone; }
  // Starts moving to the point (x, y) / to a move point at the speed.
  void MoveTo(float x, float y, float speed);
  void MoveToPoint(int32_t move_point, float speed);
  int32_t GetTargetMovePoint() const { return target_point_; }
  const float* GetTargetPoint() const { return target_; }
  float GetMoveSpeed() const { return speed_; }
  void StopMove() { move_kind_ = kMoveNone; }
  // The animation row started last and whether it loops (empty: none).
  const char* GetAnimRow() const { return anim_row_; }
  int32_t IsAnimLooping() const { return anim_loop_; }

  // Fields the story writes directly: the position on the field, the
  // select, draw and collision flags, and the loaded flag.
  float x = 0.0f;
  float y = 0.0f;
  int32_t select = 0;
  int32_t draw = 0;
  int32_t collision = 0;
  int32_t loaded = 0;

 private:
  friend class ProgWorldManager;
  enum : int32_t { kMoveNone = 0, kMoveToPoint = 1, kMoveToMovePoint = 2 };

  int32_t id_ = -1;
  int32_t move_kind_ = kMoveNone;
  int32_t target_point_ = -1;
  float target_[2] = {};
  float speed_ = 0.0f;
  char anim_row_[kRowNameSize] = {};
  int32_t anim_loop_ = 0;
};
