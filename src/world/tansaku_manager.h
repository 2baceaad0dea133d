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

 private:
  TansakuManager() = default;
  int32_t start_point_ = -1;
  int32_t place_count_ = 0;
  int32_t stage_shown_ = 0;
};
