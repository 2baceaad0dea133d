#pragma once
// ProgWorldManager: the program world, the 2D field of scene kind 4, as far
// as the story's map, stage and object commands reach it: its map list, the
// areas, collisions and move points of the field, its objects (ProgWorldObject,
// 25) and the camera's target. Each list refuses a number it already holds
// and a new entry when it is full. The program world's data tables (objects,
// move points, collisions) come with the field itself; until then an entry is
// set up with nothing from them and everything added counts as loaded.
//
// Logic thread only.
#include <cstdint>

class ProgWorldObject {
 public:
  static constexpr int32_t kRowNameSize = 32;

  int32_t GetId() const { return id_; }
  bool IsLoaded() const { return loaded_; }
  // True when the object is not moving.
  bool IsIdle() const { return move_kind_ == 0; }
  // Starts moving to the point (x, y) / to a move point at the speed.
  void MoveTo(float x, float y, float speed);
  void MoveToPoint(int32_t move_point, float speed);
  int32_t GetTargetMovePoint() const { return target_point_; }
  float GetMoveSpeed() const { return speed_; }
  void StopMove() { move_kind_ = 0; }
  // The animation row started last and whether it loops (empty: none).
  const char* GetAnimRow() const { return anim_row_; }
  int32_t IsAnimLooping() const { return anim_loop_; }

  // Flags the story writes directly.
  int32_t select = 0;
  int32_t draw = 0;
  int32_t collision = 0;

 private:
  friend class ProgWorldManager;
  int32_t id_ = -1;
  bool loaded_ = false;
  int32_t move_kind_ = 0;  // 0 idle, 1 to a point, 2 to a move point
  int32_t target_point_ = -1;
  float target_[2] = {};
  float speed_ = 0.0f;
  char anim_row_[kRowNameSize] = {};
  int32_t anim_loop_ = 0;
};

class ProgWorldManager {
 public:
  static constexpr int32_t kMapCount = 10;
  static constexpr int32_t kAreaCount = 20;
  static constexpr int32_t kCollisionCount = 20;
  static constexpr int32_t kMovePointCount = 20;
  static constexpr int32_t kMovePointPositions = 10;
  static constexpr int32_t kObjectCount = 25;

  struct Area {
    int32_t number = -1;
    bool active = false;
  };
  struct Collision {
    int32_t number = -1;
    bool enabled = false;
  };
  struct MovePoint {
    int32_t number = -1;
    int32_t position_count = 0;
    float positions[kMovePointPositions][2] = {};
  };

  static ProgWorldManager* GetInstance();  // made on first use
  static void Destroy();                   // tests

  // --- Maps
  // Adds a world map to the list (the field's set-up): its index, -1 when full.
  int32_t AddMap(int32_t map_id);
  bool HasMap(int32_t map_id) const;
  void EnableMap(int32_t on) { map_enabled_ = on; }
  int32_t IsMapEnabled() const { return map_enabled_; }
  bool AreMapsReady() const { return true; }  // every map of the list loads at once
  int32_t GetMapCount() const;

  // --- Areas, collisions, move points: add gives the entry's index, -1 when
  // the list is full or holds the number.
  int32_t AddArea(int32_t n);
  Area* FindArea(int32_t n);
  void InitArea(Area* area, int32_t n);
  void RemoveArea(int32_t n);
  int32_t AddCollision(int32_t n);
  Collision* FindCollision(int32_t n);
  void InitCollision(Collision* collision, int32_t n);
  void RemoveCollision(int32_t n);
  int32_t AddMovePoint(int32_t n);
  MovePoint* FindMovePoint(int32_t n);
  // Fills the entry with up to 10 positions of the move-point table (none yet).
  void InitMovePoint(MovePoint* point, int32_t n);
  void RemoveMovePoint(int32_t n);

  // --- Objects
  int32_t AddObject(int32_t id);
  ProgWorldObject* FindObject(int32_t id);
  // Sets the object up from its row of the object table (none yet: it only loads).
  void InitObject(ProgWorldObject* object, int32_t id);
  // Starts the animation row of that name on the object, looped or once.
  void SetObjectParam(ProgWorldObject* object, const char* row_name, int32_t loop);
  bool AreObjectsReady() const;

  // --- Camera
  void ClearCameraTarget() { camera_target_ = -1; }
  int32_t GetCameraTarget() const { return camera_target_; }

  // Clears the camera target, objects, areas, collisions, move points and the
  // map list (the characters go with their own part of the world).
  void Clear();

 private:
  ProgWorldManager() = default;

  int32_t maps_[kMapCount] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  int32_t map_enabled_ = 0;
  Area areas_[kAreaCount];
  Collision collisions_[kCollisionCount];
  MovePoint move_points_[kMovePointCount];
  ProgWorldObject objects_[kObjectCount];
  int32_t camera_target_ = -1;
};
