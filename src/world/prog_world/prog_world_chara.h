#pragma once
// ProgWorldChara: a character of the program world (the flat top-down world
// of scene kind 4): its three display flags, its position on the field, its
// board value and the one action it runs (an animation facing a direction,
// a point, an object or another character, a walk or a route move). A new
// action may start only while it is idle. Until the program world's sprites
// and routes come, an action ends on the world's next frame (a walk or a
// move arrives there) and the state stays for a later renderer and tests.
#include <cstdint>

class ProgWorldManager;

class ProgWorldChara {
 public:
  enum Action : int32_t {
    kActionNone = 0,
    kActionFacePoint = 1,
    kActionDirection = 2,
    kActionFaceObject = 3,
    kActionFaceChara = 4,
    kActionWalk = 5,
    kActionRoute = 6,
  };

  ProgWorldChara(ProgWorldManager* world, int32_t id) : world_(world), id_(id) {}

  int32_t GetId() const { return id_; }
  bool IsIdle() const { return !busy_; }

  // Without force, the animation already playing in the same direction is
  // not restarted.
  void PlayAnimDir(int32_t animation, int32_t direction, int32_t force);
  // Facing another character (nothing when it is this one or missing).
  void PlayAnimFaceChara(int32_t animation, int32_t chara, int32_t force);
  // Facing a program-world object (nothing when missing).
  void PlayAnimFaceObject(int32_t animation, int32_t object, int32_t force);
  void PlayAnimFacePoint(int32_t animation, float x, float y, int32_t force);
  // To the field's position point (nothing when missing).
  void SetTablePosition(int32_t point);
  void WalkTo(float x, float y, float walk, int32_t animate);
  void StartRouteMove(int32_t route, float speed, int32_t animate);

  // One world frame: the running action ends.
  void Frame();

  // ===== The player's turn (the player's own character, id 0)
  // The player walks the character until a talk, an examination or a menu
  // ends the turn with a result kind and an id (the field's input reports
  // it through EndPlayerTurn). TakeTurnResult gives 0 while the player
  // still has control, else 1 once with the result, which it then clears.
  void StartPlayerControl();
  bool IsPlayerControlled() const { return player_control_; }
  void EndPlayerTurn(int32_t kind, int32_t id);
  int32_t TakeTurnResult(int32_t* kind, int32_t* id);
  int32_t GetPlayerControlStarts() const { return control_starts_; }
  // ===== end of the player's turn

  int32_t GetAction() const { return action_; }
  int32_t GetAnimation() const { return animation_; }
  int32_t GetDirection() const { return direction_; }
  int32_t GetActionTarget() const { return target_; }
  const float* GetActionPoint() const { return point_; }
  int32_t GetRoute() const { return route_; }
  float GetActionSpeed() const { return speed_; }
  int32_t IsAnimated() const { return animate_; }

  // Fields written directly.
  int32_t display[3] = {};
  float x = 0.0f;
  float y = 0.0f;
  int32_t board = 0;
  int32_t loaded = 1;

 private:
  void _Start(int32_t action, int32_t animation);
  // The direction (0-7, eight-way, 0 = up) from the character to a point.
  int32_t _DirectionTo(float tx, float ty) const;

  ProgWorldManager* world_;
  int32_t id_;
  bool busy_ = false;
  int32_t action_ = kActionNone;
  int32_t animation_ = -1;
  int32_t direction_ = 0;
  int32_t target_ = -1;
  float point_[2] = {};
  int32_t route_ = -1;
  float speed_ = 0.0f;
  int32_t animate_ = 0;
  bool player_control_ = false;
  bool turn_ended_ = false;
  int32_t turn_kind_ = 0;
  int32_t turn_id_ = 0;
  int32_t control_starts_ = 0;
};
