#pragma once
// BgModelLightTask: the stage settings' ambient-light ("環境光") and
// parallel-light ("平行光源") records as lights of a scene-light manager, up
// to five of each kind. Each light object keeps its own light in the manager
// up to date every frame and, while its key is enabled and the stage is
// visible, drives the manager's first active ambient (or directional) light
// with its colour, intensity (and direction); when it lets go, that light
// returns to white at intensity 1. The story switches the lights by key
// (the record's id) from the logic thread: those calls only post their
// change to the window thread, where Rebuild deletes and remakes the light
// objects, so a key change never meets a rebuild half done.
#include <cstdint>

#include "kernel/engine_math.h"
#include "kernel/task.h"

class RenderCommandQueue;
class StageSettings;
class Kt2Light;
namespace Op {
namespace Light {
class Manager;
struct LightRecord;
}  // namespace Light
}  // namespace Op

struct BgModelAmbientLight {
  int32_t enabled = 0;
  int32_t applied = 0;
  int32_t id = -1;
  int32_t index = 0;
  float colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  float intensity = 1.0f;
  int32_t light_handle = 0;  // the manager's node id; 0: no light
};

struct BgModelParallelLight {
  int32_t enabled = 0;
  int32_t applied = 0;
  int32_t id = -1;
  int32_t index = 0;
  float colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  float yaw = 0.0f;    // degrees
  float pitch = 0.0f;  // degrees
  float intensity = 1.0f;
  int32_t light_handle = 0;
};

class BgModelLightTask : public KtTask {
 public:
  static constexpr int32_t kSlotCount = 5;
  static constexpr int32_t kKindAmbient = 0;
  static constexpr int32_t kKindParallel = 1;

  // `lights`: the scene-light manager the records' lights join and whose
  // first lights they drive (null: none, the objects are kept all the same).
  // `queue` carries the key operations to the window thread.
  BgModelLightTask(KtTask* parent, Op::Light::Manager* lights, RenderCommandQueue& queue);
  // Removes and deletes every light object.
  ~BgModelLightTask() override;

  // Window thread: the light objects again from `settings` (null: none); the
  // active keys keep their values. Records past the fifth of a kind are
  // ignored (logged).
  void Rebuild(const StageSettings* settings);
  // Window thread, by the stage's visibility command.
  void SetStageVisible(int32_t visible) { stage_visible_ = visible; }

  // Logic thread (story commands, the concentration view): posted to the
  // window thread, where they write the objects' enabled flags and the
  // active keys. Kind 0 ambient, 1 parallel; other kinds do nothing.
  void EnableKey(int32_t kind, int32_t key);
  void DisableKey(int32_t kind, int32_t key);
  void SuspendActiveLights();
  void RestoreActiveLights();

  // Once a frame: every ambient object's update in slot order, then every
  // parallel object's.
  using KtTask::PrePhase1;
  void PrePhase1() override;

  int32_t GetAmbientCount() const { return ambient_count_; }
  int32_t GetParallelCount() const { return parallel_count_; }
  const BgModelAmbientLight* GetAmbientLight(int32_t i) const {
    return i >= 0 && i < kSlotCount ? ambient_[i] : nullptr;
  }
  const BgModelParallelLight* GetParallelLight(int32_t i) const {
    return i >= 0 && i < kSlotCount ? parallel_[i] : nullptr;
  }
  int32_t GetActiveKey(int32_t kind) const;

  // The direction of a parallel light of `yaw` and `pitch` degrees (w 0).
  static KtVector ParallelDirection(float yaw, float pitch);
  // The scene-light manager's default ambient and directional records.
  static Op::Light::LightRecord DefaultAmbientRecord();
  static Op::Light::LightRecord DefaultDirectionalRecord();

 private:
  enum KeyOp : int32_t { kEnable = 0, kDisable = 1, kSuspend = 2, kRestore = 3 };
  struct KeyPost {
    BgModelLightTask* task;
    int32_t op;
    int32_t kind;
    int32_t key;
  };
  static void _RunKeyPost(void* payload);  // window thread
  void _Post(int32_t op, int32_t kind, int32_t key);
  void _ApplyKey(int32_t op, int32_t kind, int32_t key);
  void _Clear();
  void _UpdateAmbient(BgModelAmbientLight& light);
  void _UpdateParallel(BgModelParallelLight& light);
  Kt2Light* _GetLight(int32_t handle) const;

  BgModelAmbientLight* ambient_[kSlotCount] = {};
  BgModelParallelLight* parallel_[kSlotCount] = {};
  int32_t ambient_count_ = 0;
  int32_t parallel_count_ = 0;
  int32_t active_ambient_key_ = -1;
  int32_t active_parallel_key_ = -1;
  int32_t stage_visible_ = 0;
  Op::Light::Manager* lights_;
  RenderCommandQueue& queue_;
};
