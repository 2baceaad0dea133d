#pragma once
// ProgWorldManager: the program world, the flat top-down field of scene kind
// 4, as far as the story reaches it: its map list; the areas, collisions and
// move points of the field; 10 characters (ProgWorldChara), 25 objects
// (ProgWorldObject) and a 40-entry icon list; the field's position points;
// the camera's scroll limits and target. Made with the world managers,
// stepped once per logic frame, logic thread only.
//
// The program world's data tables (objects, move points, collisions) and
// sprites come with the field itself; until then an entry is set up with
// nothing from them, everything added counts as loaded, and the actions and
// moves the story starts end on the world's next frame.
#include <cstdint>

#include "world/prog_world/prog_world_chara.h"
#include "world/prog_world/prog_world_object.h"

class ProgWorldManager {
 public:
  static constexpr int32_t kMapCount = 10;
  static constexpr int32_t kAreaCount = 20;
  static constexpr int32_t kCollisionCount = 20;
  static constexpr int32_t kMovePointCount = 20;
  static constexpr int32_t kMovePointPositions = 10;
  static constexpr int32_t kCharaCount = 10;
  static constexpr int32_t kObjectCount = 25;
  static constexpr int32_t kIconCount = 40;
  static constexpr int32_t kPointCount = 64;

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
  struct Icon {
    int32_t kind;  // 0: free
    int32_t chara;
    float value;
  };

  static ProgWorldManager* Create();
  // Null until Create.
  static ProgWorldManager* GetInstance();
  static void Destroy();

  // --- Maps
  // Adds a world map to the list (the field's set-up): its index (the
  // existing one when listed), -1 when full.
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

  // --- Characters: the character's slot (its existing one when present);
  // -1 when all 10 are taken.
  int32_t AddChara(int32_t id);
  ProgWorldChara* FindChara(int32_t id);
  bool AreCharasReady() const;

  // --- Objects: the new entry's index; -1 when the list is full or holds it.
  int32_t AddObject(int32_t id);
  ProgWorldObject* FindObject(int32_t id);
  // Sets the object up from its row of the object table (none yet: it only loads).
  void InitObject(ProgWorldObject* object, int32_t id);
  // Starts the animation row of that name on the object, looped or once.
  void SetObjectParam(ProgWorldObject* object, const char* row_name, int32_t loop);
  bool AreObjectsReady() const;

  // --- Icons: the icon's index; -1 when the list is full, holds an icon of
  // the same kind for the character, or the kind is 0.
  int32_t SetCharaIcon(int32_t kind, int32_t chara, float value);
  void RemoveCharaIcon(int32_t kind, int32_t chara);
  const Icon* FindCharaIcon(int32_t kind, int32_t chara) const;

  // --- The field's position points (the field's loader fills them).
  void SetPositionPoint(int32_t point, float x, float y);
  bool GetPositionPoint(int32_t point, float* x, float* y) const;

  // --- Camera: its scroll limits, and its target: nothing to follow, or a
  // point it moves to from where it is over the frames.
  void SetCameraLimits(float left, float top, float right, float bottom);
  bool AreCameraLimitsSet() const { return limits_set_; }
  const float* GetCameraLimits() const { return limits_; }
  void SetCameraTargetPoint(float x, float y, int32_t frames);
  void ClearCameraTarget();
  bool HasCameraTarget() const { return camera_target_set_; }
  const float* GetCameraTarget() const { return camera_target_; }
  int32_t GetCameraFrames() const { return camera_frames_; }
  // ===== Camera following and pad movement (prog_world_camera.cpp)
  // The camera moves from where it is to a character (and follows it when
  // asked) or to an object's position over the frames (nothing when the
  // object is missing); ClearCameraTarget ends either. The pad-driven camera
  // movement is on while the value is not 0.
  struct CameraFollow {
    int32_t kind = -1;  // -1 nothing, 0 a character, 1 an object
    int32_t id = -1, frames = 0, follow = 0;
  };
  void SetCameraTargetChara(int32_t chara, int32_t frames, int32_t follow);
  void SetCameraTargetObject(int32_t object, int32_t frames);
  const CameraFollow& GetCameraFollow() const { return camera_follow_; }
  void SetCameraMove(int32_t value) { camera_move_ = value; }
  int32_t GetCameraMove() const { return camera_move_; }
  // ===== end camera following

  // --- What a continued game's restore asks of the world
  // (prog_world_field.cpp): the world has set itself up; the camera's move
  // started again; the field's two values.
  bool IsReady() const { return true; }
  void StartCameraMove() { ++camera_move_starts_; }
  int32_t GetCameraMoveStarts() const { return camera_move_starts_; }
  void ApplyField(int32_t a, int32_t b);
  const int32_t* GetFieldValues() const { return field_; }
  // --- end of the restore's block

  // ===== What the program-world scene's controller asks of the field
  // (prog_world_turn.cpp): ready once its flash players and its resident
  // package "prog_world/prog_world_resident.KTC" are in (the field's loader
  // says so; until it comes, at once); busy while the field runs something
  // of its own (a menu, a transition); the current selection (-1 none).
  bool IsFieldReady() const { return field_ready_; }
  void SetFieldReady(bool ready) { field_ready_ = ready; }
  bool IsBusy() const { return busy_; }
  void SetBusy(bool busy) { busy_ = busy; }
  int32_t GetSelection() const { return selection_; }
  void SetSelection(int32_t selection) { selection_ = selection; }
  // ===== end of the controller's block

  // ===== The player's walk and turn on the field (prog_world_player.cpp)
  // One frame of the player's own character (id 0) while it has control:
  // the stick or pad walks it (kWalkSpeed a frame), decide ends its turn
  // at the nearest character within reach (kind kTurnTalk with the
  // character's id), else the nearest object (kTurnExamine with the
  // object's id), and the menu button ends it with kTurnMenu. Nothing
  // without a player character or while it has no control.
  struct PlayerPad {
    float x = 0.0f, y = 0.0f;  // -1 to 1, y down the field
    bool decide = false;
    bool menu = false;
  };
  enum TurnKind : int32_t { kTurnExamine = 2, kTurnTalk = 3, kTurnMenu = 4 };
  static constexpr float kWalkSpeed = 4.0f;
  static constexpr float kReach = 160.0f;
  void StepPlayer(const PlayerPad& pad);
  // What decide would reach now: true with the turn's kind and id, false
  // when nothing is within reach or there is no player's character.
  bool FindInReach(int32_t* kind, int32_t* id) const;
  // ===== end of the player's block

  // Clears the camera target, the characters, objects, areas, collisions,
  // move points and the map list (the map's tear-down).
  void Clear();

  // One logic frame: the characters' actions end and the objects' moves arrive.
  void Update();

 private:
  ProgWorldManager() = default;
  ~ProgWorldManager();
  void _ClearCharas();

  int32_t maps_[kMapCount] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  int32_t map_enabled_ = 0;
  Area areas_[kAreaCount];
  Collision collisions_[kCollisionCount];
  MovePoint move_points_[kMovePointCount];
  ProgWorldChara* charas_[kCharaCount] = {};
  ProgWorldObject objects_[kObjectCount];
  Icon icons_[kIconCount] = {};
  bool point_set_[kPointCount] = {};
  float points_[kPointCount][2] = {};
  bool limits_set_ = false;
  float limits_[4] = {};
  bool camera_target_set_ = false;
  float camera_target_[2] = {};
  int32_t camera_frames_ = 0;
  CameraFollow camera_follow_;
  int32_t camera_move_ = 0;
  int32_t camera_move_starts_ = 0;
  int32_t field_[2] = {};
  bool field_ready_ = true;
  bool busy_ = false;
  int32_t selection_ = -1;
};
