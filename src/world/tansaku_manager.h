#pragma once
// TansakuManager: exploration, the player walking a 3D stage. So far the
// calls the story's map commands make: placing the player at a start point of
// the stage and showing the stage with its character models; exploration
// itself (the free movement, its camera and events) comes with its own work,
// and until then the manager is idle.
//
// Logic thread only.
#include <cstdint>

class TansakuManager {
 public:
  static TansakuManager* GetInstance();  // made on first use
  static void Destroy();                 // tests

  // Places the player at that start point of the stage with that camera.
  void PlacePlayer(int32_t start_point, int32_t view, int32_t frames, float distance, float height_offset, float a,
                   int32_t b);
  int32_t GetStartPoint() const { return start_point_; }
  int32_t GetPlaceCount() const { return place_count_; }
  // Shows (1) or hides (0) the stage and the character models for exploration.
  void ShowStage(int32_t on) { stage_shown_ = on; }
  int32_t IsStageShown() const { return stage_shown_; }
  // 1 when exploration is not running.
  int32_t IsIdle() const { return 1; }
  // -1 while the player explores (never yet).
  int32_t GetEvent() const { return -1; }

  // The exploration camera of view 0-2 (tansaku_camera.cpp). Until exploration
  // drives a camera the last aim of each view is kept (and counted).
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
  // At a character (point_mode 0) or a stage position point (1).
  void SetCameraModeChara(int32_t target, int32_t view, int32_t frames, float distance, float height_offset,
                          float height, int32_t point_mode, int32_t e);
  void SetCameraModeObj(int32_t object, int32_t view, int32_t frames, float distance, float height_offset, float a,
                        int32_t b);
  void SetCameraModeDoor(int32_t door, int32_t view, int32_t frames, float distance, float height_offset, float a);
  // The automatic move of view 0's camera to the target over the frames.
  void StartCameraAutoMove(int32_t target, int32_t frames, int32_t flag);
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

 private:
  ExploreStart explore_start_;
  TansakuManager() = default;
  int32_t start_point_ = -1;
  int32_t place_count_ = 0;
  int32_t stage_shown_ = 0;
  CameraAim aims_[kCameraViews];
  int32_t restore_count_ = 0;
  int32_t apply_count_ = 0;
};
