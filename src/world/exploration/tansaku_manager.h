#pragma once
// TansakuManager: exploration, the player walking a 3D stage. So far the
// calls the story's map commands make: placing the player at a start point of
// the stage with its camera and showing the stage with its character models,
// and the automatic camera move's frames; exploration itself (the free
// movement and its events) comes with its own work, and until then the
// manager is idle.
//
// Logic thread only.
#include <cstdint>

#include "kernel/lazy_singleton.h"

class GameCamera;

class TansakuManager : public KtLazySingleton<TansakuManager> {
 public:
  static constexpr const char* kSingletonName = "TansakuManager";

  // Once a logic frame with the world managers: the appearance steps while
  // it runs (tansaku_appearance.cpp), and the automatic camera move counts
  // down its frames and posts its end as an event.
  void Update();

  // ---- The stage's appearance (tansaku_appearance.cpp). What it works on
  // comes through these links, installed by the world's set-up (the stage
  // model, the character models, the pads); the defaults show no stage and
  // count everything as ready and finished.
  class AppearanceLinks {
   public:
    virtual ~AppearanceLinks() = default;
    // Every character model has loaded (or been released).
    virtual bool AreCharactersReady() { return true; }
    // BgModel: shown, SelectAnimation, IsAnimationFinished, the stage animation speed.
    virtual void ShowStage() {}
    virtual int32_t SelectStageAnimation(int32_t /*kind*/) { return 0; }
    virtual int32_t IsStageAnimationFinished() { return 1; }
    virtual void SetStageAnimationSpeed(float /*speed*/) {}
    // The stage model's animation length: the end frame of the animation
    // just selected.
    virtual float GetStageAnimationLength() { return 0.0f; }
    // The cancel action is held: the appearance runs at twice the speed.
    virtual bool IsCancelHeld() { return false; }
    // CharaModelManager: reactions and fades of every shown character model
    // (kind, speed, delay, random delay), the reactions' speed, their end.
    virtual void StartAllReactions(int32_t /*kind*/, float /*speed*/, float /*delay*/, float /*random_delay*/) {}
    virtual void StartAllFades(int32_t /*kind*/, float /*speed*/, float /*delay*/, float /*random_delay*/) {}
    virtual void SetAllReactionSpeeds(float /*speed*/) {}
    virtual bool AreReactionsDone() { return true; }
    // Where the world shows the character (its model, else the stage's
    // standing point for it): position in world units, turn about the
    // vertical in degrees, scale; false when it is not on the stage.
    virtual bool GetCharacterPlace(int32_t /*chara*/, float (&/*position*/)[3], float* /*yaw*/, float* /*scale*/) {
      return false;
    }
  };
  // Kept by reference until set again (the do-nothing links by default).
  void SetAppearanceLinks(AppearanceLinks& links) { links_ = &links; }
  void ClearAppearanceLinks(const AppearanceLinks& links) {
    if (links_ == &links) links_ = &kNoAppearanceLinks;
  }
  enum Mode : int32_t { kModeExplore = 0, kModeObjectCamera = 2, kModeAppearance = 3, kModeAutoMove = 5 };
  // Flag 0: the appearance runs (mode 3): once every character model is
  // ready the stage is shown with its entry animation and the characters
  // bounce in after it; the camera follows the stage's appearance keys, or
  // without keys turns across the look-at point's yaw range; once the entry
  // animation has finished the loop follows, and once every character's
  // bounce is done the run ends. Flag 1: the stage is shown at once with its
  // loop animation and every character faded in, the mode unchanged.
  void StartAppearance(int32_t flag);
  // Puts the look camera at appearance key k for the frame (counted from the
  // start of the appearance): key 0 as it is, key k > 0 on the way from key
  // k - 1, reached at key k's frame. 1 once the frame has reached the key's
  // (also when the stage has no key k).
  int32_t ApplyAppearanceKey(int32_t k, int32_t frame);
  // Ends a run: inactive, end code 0.
  void End();
  int32_t IsActive() const { return active_; }
  int32_t GetMode() const { return mode_; }
  int32_t GetStep() const { return step_; }
  // -1 while a run is active, else the end code (0 after an end).
  int32_t GetEndCode() const { return active_ != 0 ? -1 : end_code_; }

  // Places the player at that start point of the stage (-1: where it
  // stands) and puts the exploration camera of the control mode into camera
  // `camera` (tansaku_place.cpp): walk control at eye height over the
  // player, look control at the look distance from the look-at point. The
  // tween frames and mode are kept for the camera tweens to come; the camera
  // is set at once.
  void PlacePlayer(int32_t start_point, int32_t camera, int32_t frames, float distance, float height_offset, float fov,
                   int32_t mode);
  int32_t GetStartPoint() const { return start_point_; }
  int32_t GetPlaceCount() const { return place_count_; }

  // The stage's setting entries placement reads (start points, look-at
  // points, the control record); none until a stage's settings are read.
  struct StartPoint {
    float position[3] = {};
    float yaw = 0.0f, pitch = 0.0f, fov = 0.0f;
  };
  struct LookAtPoint {
    float position[3] = {};
    float distance = 0.0f;
    float yaw_minimum = 0.0f, yaw_maximum = 0.0f;  // degrees; 0 and 360 turn freely
  };
  // One key of the appearance's camera path.
  struct AppearanceKey {
    float position[3] = {};  // the look-at point
    float distance = 0.0f, yaw = 0.0f, pitch = 0.0f, fov = 0.0f;
    int32_t frame = 0;
  };
  // An object's entry of the stage ("オブジェクト"): its marker kind and the
  // marker's place in world units.
  struct ControlRecord {
    int32_t control_mode = 1;
    float fov = 0.0f;
  };
  // A character's standing point ("キャラ"), an object of the stage
  // ("オブジェクト") and the camera kept for an object ("オブジェクトカメラ").
  struct CharaPoint {
    float position[3] = {};
    float yaw = 0.0f, scale = 1.0f;
  };
  struct StageObject {
    int32_t marker_kind = 0;
    float position[3] = {};
    float yaw = 0.0f;
  };
  struct ObjectCamera {
    float height = 0.0f, distance = 0.0f, yaw = 0.0f, pitch = 0.0f, fov = 0.0f;
    int32_t fixed = 0;  // 1: the camera stands where the entry says, whatever the player's place
  };
  class StageSettings {
   public:
    virtual ~StageSettings() = default;
    virtual bool GetStartPoint(int32_t /*id*/, StartPoint* /*out*/) const { return false; }
    virtual bool GetLookAtPoint(int32_t /*id*/, LookAtPoint* /*out*/) const { return false; }
    virtual bool GetControlRecord(ControlRecord* /*out*/) const { return false; }
    // Keys are looked up by id 0, 1, 2, ... up to their count.
    virtual int32_t GetAppearanceKeyCount() const { return 0; }
    virtual bool GetAppearanceKey(int32_t /*id*/, AppearanceKey* /*out*/) const { return false; }
    virtual bool GetCharaPoint(int32_t /*id*/, CharaPoint* /*out*/) const { return false; }
    // Object `id`'s row: where its marker stands (which pointing aims at), its
    // marker kind and its turn.
    virtual bool GetObject(int32_t /*id*/, StageObject* /*out*/) const { return false; }
    virtual bool GetObjectCamera(int32_t /*id*/, ObjectCamera* /*out*/) const { return false; }
  };
  // Where object `id`'s marker (its stage entry's place) stands on the 1920 x
  // 1080 virtual screen seen through `camera` (tansaku_targets.cpp), as the
  // view draws it (its field of view across the screen): false when the
  // stage has no entry for it, or it lies behind the camera or off the screen.
  bool ProjectObject(int32_t id, const GameCamera& camera, float* x, float* y) const;
  // Kept by reference until set again (the do-nothing settings by default).
  void SetStageSettings(const StageSettings& settings) { settings_ = &settings; }
  // Back to no settings (their owner goes).
  void ClearStageSettings(const StageSettings& settings) {
    if (settings_ == &settings) settings_ = &kNoStageSettings;
  }
  enum ControlMode : int32_t { kLookControl = 0, kWalkControl = 1 };
  struct Player {
    float position[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float yaw = 0.0f, pitch = 0.0f;
    int32_t control_mode = kLookControl;
    float look_at[3] = {0.0f, 0.0f, -30.0f};
    float look_distance = 0.0f;
    // The look control's turn range; yaw limited 0 when it is a full turn.
    float yaw_minimum = -40.0f, yaw_maximum = 40.0f;
    int32_t yaw_limited = 1;
    float default_fov = 60.0f;
    int32_t tween_frames = 0, tween_mode = 0;
  };
  const Player& GetPlayer() const { return player_; }
  // The story's stage start: 1 shows the stage and the character models for
  // exploration (its loop animation playing), 0 starts the stage's
  // appearance (StartAppearance).
  void ShowStage(int32_t on) {
    stage_shown_ = on;
    StartAppearance(on != 0 ? 1 : 0);
  }
  int32_t IsStageShown() const { return stage_shown_; }
  // 1 when exploration is not running.
  int32_t IsIdle() const { return running_ == 0 ? 1 : 0; }
  // -1 while the player explores, else the event code (see the block below).
  int32_t GetEvent() const { return event_code_; }

  // The exploration camera of view 0-2 (tansaku_camera.cpp): the last aim of
  // each view is kept (and counted), and the character and object aims put
  // camera `view` where it shows the target (set at once; the tween frames
  // are kept for the tweens to come).
  enum CameraMode : int32_t {
    kCameraNone = 0,
    kCameraChara = 1,
    kCameraObj = 2,
    kCameraDoor = 3,
    kCameraAutoMove = 4,
    kCameraFree = 5,
  };
  struct CameraAim {
    int32_t mode = kCameraNone;
    int32_t target = -1, frames = 0;
    float distance = 0.0f, height_offset = 0.0f, height = 0.0f;
    int32_t point_mode = 0;
    float position[3] = {};  // SetCameraFree, in the world's units
    int32_t count = 0;       // aims given to this view
  };
  static constexpr int32_t kCameraViews = 3;
  // At a character (point_mode 0: where the world shows it) or at the
  // stage's standing point of that id (1): from in front of it at the talk
  // distance (2.1 plus `distance`), level, at its talk height (the adventure
  // height 1.4 times its scale plus `height_offset`; 1.45 for a standing
  // point), with `height` as the field of view (0 or less: 35). Nothing
  // when the target is not there.
  static constexpr float kTalkDistance = 2.1f;
  static constexpr float kTalkHeight = 1.4f;
  static constexpr float kFixedTalkHeight = 1.45f;
  static constexpr float kTalkFov = 35.0f;
  // At an object of the stage: with a fixed object camera from where that
  // entry says; otherwise from the player's side at the object camera
  // distance (5.0), turned by the entry's offsets. Nothing without the
  // stage's object of that id.
  static constexpr float kObjectCameraDistance = 5.0f;
  void SetCameraModeChara(int32_t target, int32_t view, int32_t frames, float distance, float height_offset,
                          float height, int32_t point_mode, int32_t e);
  void SetCameraModeObj(int32_t object, int32_t view, int32_t frames, float distance, float height_offset, float a,
                        int32_t b);
  void SetCameraModeDoor(int32_t door, int32_t view, int32_t frames, float distance, float height_offset, float a);
  // The automatic move of view 0's camera to the target over the frames;
  // Update posts its end (kind kEventOther, id -1, code kCameraMoveEnded)
  // after that many frames, which ends the scene controller's wait on it.
  static constexpr int32_t kCameraMoveEnded = 0;
  void StartCameraAutoMove(int32_t target, int32_t frames, int32_t flag);
  int32_t IsCameraAutoMoving() const { return auto_move_frames_ >= 0 ? 1 : 0; }
  // To a position given in the script's units (x times -0.01, y and z times 0.01).
  void SetCameraFree(const float (&position)[3], float a, float b, int32_t view, int32_t frames, float d,
                     int32_t mode);
  const CameraAim& GetCameraAim(int32_t view) const;
  // The player and its camera back to the values the script state keeps,
  // and a placed player applied (counted until exploration runs).
  void RestorePlayer() { ++restore_count_; }
  void ApplyPlayer() { ++apply_count_; }
  int32_t GetRestoreCount() const { return restore_count_; }
  int32_t GetApplyCount() const { return apply_count_; }

  // ---- Free exploration as the story starts it (MOD's exploration mode, Chk):
  // the start point (-1 where the player is), the fade frames (-1 the
  // default) and the flag; counted until exploration runs.
  struct ExploreStart {
    int32_t start_point = -1, fade_frames = -1, flag = 0, count = 0;
  };
  void StartExplore(int32_t start_point, int32_t fade_frames, int32_t flag) {
    explore_start_ = ExploreStart{start_point, fade_frames, flag, explore_start_.count + 1};
  }
  const ExploreStart& GetExploreStart() const { return explore_start_; }

  // ---- Exploration events and state (the adventure-scene controller's side).
  // Until free movement exists, an event is posted here (by exploration or a
  // test): its kind (0 character, 1 and 2 object, 3 other), the id and the
  // code GetEvent answers. The pending kind and number are what the player
  // points at (kind 1: an object number).
  enum EventKind : int32_t { kEventChara = 0, kEventObject = 1, kEventObjectSecond = 2, kEventOther = 3 };
  void PostEvent(int32_t kind, int32_t id, int32_t code) {
    event_kind_ = kind;
    event_id_ = id;
    event_code_ = code;
  }
  void ClearEvent() { event_code_ = -1; }
  int32_t GetEventKind() const { return event_kind_; }
  int32_t GetEventId() const { return event_id_; }
  void SetPointed(int32_t kind, int32_t number) {
    pointed_kind_ = kind;
    pointed_number_ = number;
  }
  int32_t GetPendingKind() const { return pointed_kind_; }
  int32_t GetPendingNumber() const { return pointed_number_; }
  void SetRunning(int32_t running, int32_t free_move) {
    running_ = running;
    free_move_ = free_move;
  }
  int32_t IsFreeMove() const { return free_move_; }
  // The exploration camera's position (world units) and yaw in degrees, as
  // exploration leaves it each frame; the HUD's minimap reads it.
  struct CameraPose {
    float x = 0.0f, y = 0.0f, z = 0.0f, yaw = 0.0f;
  };
  const CameraPose& GetCameraPose() const { return camera_pose_; }
  void SetCameraPose(const CameraPose& pose) { camera_pose_ = pose; }
  // The button guard: the press that ended exploration does not go on to the story.
  void SetButtonGuard() { button_guard_ = 1; }
  int32_t GetButtonGuard() const { return button_guard_; }

 private:
  ExploreStart explore_start_;
  int32_t event_code_ = -1;
  int32_t event_kind_ = -1;
  int32_t event_id_ = -1;
  int32_t pointed_kind_ = -1;
  int32_t pointed_number_ = -1;
  int32_t running_ = 0;
  int32_t free_move_ = 0;
  int32_t button_guard_ = 0;
  CameraPose camera_pose_;

  friend class KtLazySingleton<TansakuManager>;
  TansakuManager() = default;
  void _ApplyControlRecord();
  void _ApplyStartPoint(int32_t id);
  void _ApplyLookAtPoint(int32_t id);
  void _UpdateWalkCamera(int32_t camera, float height_offset, float fov);
  void _UpdateLookCamera(int32_t camera, float distance, float height_offset, float fov);
  void _SendCamera(int32_t camera, const float (&position)[3], float yaw, float pitch, float fov);
  void _LookAtCharacter(int32_t id, int32_t camera, float distance, float height_offset, float fov, int32_t point);
  void _LookAtObject(int32_t id, int32_t camera, float distance, float height_offset, float fov);

  void _AppearanceStep();
  static AppearanceLinks kNoAppearanceLinks;
  AppearanceLinks* links_ = &kNoAppearanceLinks;
  int32_t active_ = 0;
  int32_t mode_ = kModeExplore;
  int32_t step_ = 0;
  int32_t end_code_ = -1;
  int32_t frame_counter_ = 0;
  int32_t frame_count_ = 0;
  int32_t direction_ = 0;
  int32_t key_index_ = -1;  // the appearance key being reached, -1 without keys
  // The speed factor of the frame before: 2 while the cancel action is held.
  float appearance_speed_ = 1.0f;
  static const StageSettings kNoStageSettings;
  const StageSettings* settings_ = &kNoStageSettings;
  Player player_;
  int32_t start_point_ = -1;
  int32_t place_count_ = 0;
  int32_t stage_shown_ = 0;
  CameraAim aims_[kCameraViews];
  int32_t auto_move_frames_ = -1;  // frames left of the automatic move, -1 none
  int32_t restore_count_ = 0;
  int32_t apply_count_ = 0;
};
