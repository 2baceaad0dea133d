#pragma once
// ProgWorldManager: the program world of scene kind 4 as far as its
// characters, objects, icons and camera go: 10 characters, 25 objects, a
// 40-entry icon list, the field's position points, and the camera's scroll
// limits and target. Made with the world managers, stepped once per logic
// frame, logic thread only. Entries count as loaded once added (the
// program world's sprites come later).
#include <cstdint>

#include "world/prog_world_chara.h"
#include "world/prog_world_object.h"

class ProgWorldManager {
 public:
  static constexpr int32_t kCharaCount = 10;
  static constexpr int32_t kObjectCount = 25;
  static constexpr int32_t kIconCount = 40;
  static constexpr int32_t kPointCount = 64;

  struct Icon {
    int32_t kind;  // 0: free
    int32_t chara;
    float value;
  };

  static ProgWorldManager* Create();
  static ProgWorldManager* GetInstance();
  static void Destroy();

  // The character's slot (its existing one when present); -1 when all 10 are taken.
  int32_t AddChara(int32_t id);
  ProgWorldChara* FindChara(int32_t id);
  // The object's slot unless the list is full (-1) or already holds it (its slot).
  int32_t AddObject(int32_t id);
  ProgWorldObject* FindObject(int32_t id);

  bool AreMapsReady() const { return true; }
  bool AreObjectsReady() const;
  bool AreCharasReady() const;

  // The icon's index; -1 when the list is full, holds an icon of the same
  // kind for the character, or the kind is 0.
  int32_t SetCharaIcon(int32_t kind, int32_t chara, float value);
  void RemoveCharaIcon(int32_t kind, int32_t chara);
  const Icon* FindCharaIcon(int32_t kind, int32_t chara) const;

  // The field's position points (the field's loader fills them).
  void SetPositionPoint(int32_t point, float x, float y);
  bool GetPositionPoint(int32_t point, float* x, float* y) const;

  // The camera.
  void SetCameraLimits(float left, float top, float right, float bottom);
  void SetCameraTargetPoint(float x, float y, int32_t frames);
  bool AreCameraLimitsSet() const { return limits_set_; }
  const float* GetCameraLimits() const { return limits_; }
  const float* GetCameraTarget() const { return camera_target_; }
  int32_t GetCameraFrames() const { return camera_frames_; }

  // One logic frame: the actions and moves run on.
  void Update();

 private:
  ProgWorldManager() = default;
  ~ProgWorldManager();

  ProgWorldChara* charas_[kCharaCount] = {};
  ProgWorldObject* objects_[kObjectCount] = {};
  Icon icons_[kIconCount] = {};
  bool point_set_[kPointCount] = {};
  float points_[kPointCount][2] = {};
  bool limits_set_ = false;
  float limits_[4] = {};
  float camera_target_[2] = {};
  int32_t camera_frames_ = 0;
};
