#pragma once
// GameModelManager: the singleton task ("GameModelManager", a child of
// TaskRoot) that owns what every GameModelObject shares: the model updater
// that runs the frame's model updates, the light probe, the scene-light
// manager (a child task, with three default lights), the sea surface and its
// renderer. Objects are, as a rule, its children, so one phase-2 walk empties
// the sea queue, lets each object register its model and queue its sea, and
// then runs the updater's stages over the models registered that frame.
// Window thread only.
#include <cstdint>

#include "kernel/engine_math.h"
#include "kernel/task.h"

class GameModelDraw;
class GameModelViews;
class KtLightProbe;
class MapSea;
struct KtEnv;

namespace Op {
class ModelUpdater;
class ModelSeaRenderer;
namespace Light {
class Manager;
}  // namespace Light
}  // namespace Op

class GameModelManager : public KtTask {
 public:
  // The resident file both normal-map slots of the sea take.
  static constexpr const char* kSeaFile = "sea.srd";
  // The light world of the scene lights: a box of one cell, one level.
  static constexpr float kLightWorldHalfWidth = 55.0f;
  static constexpr float kLightWorldHalfHeight = 20.0f;
  // Passes of the frame the manager works in.
  static constexpr int32_t kSeaPass = 3;

  // Builds the instance as a child of `task_root` ("TaskRoot") when none
  // exists; a second call (or a null root) does nothing. The instance.
  static GameModelManager* Create(KtTask* task_root);
  static GameModelManager* GetInstance();
  // Deletes the instance (its children with it) and clears the pointer.
  static void Destroy();

  explicit GameModelManager(KtTask* parent);
  ~GameModelManager() override;

  Op::ModelUpdater* GetUpdater() const { return updater_; }
  Op::Light::Manager* GetLightManager() const { return light_manager_; }
  KtLightProbe* GetLightProbe() const { return light_probe_; }
  MapSea* GetSeaSurface() const { return sea_; }
  Op::ModelSeaRenderer* GetSeaRenderer() const { return sea_renderer_; }

  // What the objects made after this draw with and ask the views (null: the
  // component draws, the game's views). Not owned.
  void SetDraw(GameModelDraw* draw) { draw_ = draw; }
  GameModelDraw* GetDraw() const { return draw_; }
  void SetViews(GameModelViews* views) { views_ = views; }
  GameModelViews* GetViews() const { return views_; }

  using KtTask::PostPhase2;
  using KtTask::PostPhase3;
  using KtTask::PrePhase2;
  using KtTask::PrePhase3;
  // Empties the sea queue.
  void PrePhase2() override;
  // The updater's stages, the sea's animation after the first.
  void PostPhase2() override;
  // Pass 3: the sea's nodes, its preparation and clears.
  void PrePhase3(int32_t pass) override;
  // Pass 3: the sea's reflection and refraction, then the queued models into its final node.
  void PostPhase3(int32_t pass) override;

  // Frames whose pass 3 ran the sea (tests).
  uint32_t GetSeaPassCount() const { return sea_passes_; }

 private:
  void _AddDefaultLights();

  Op::ModelUpdater* updater_ = nullptr;
  Op::Light::Manager* light_manager_ = nullptr;
  KtLightProbe* light_probe_ = nullptr;
  MapSea* sea_ = nullptr;
  Op::ModelSeaRenderer* sea_renderer_ = nullptr;
  GameModelDraw* draw_ = nullptr;
  GameModelViews* views_ = nullptr;
  uint32_t sea_passes_ = 0;
};
