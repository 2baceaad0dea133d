#pragma once
// SaibanRingModelTask: the window thread's end of the courtroom ring. It
// owns the model object and its resource, gets the ring's values through the
// ring's commands, and applies them to the model once a frame (task phase 1,
// after the frame's cameras are set up). Window thread only.
#include <cstdint>

#include "kernel/task.h"
#include "trial/saiban_ring_host.h"

class GameModelObject;
class GameModelResource;

class SaibanRingModelTask final : public KtTask {
 public:
  static constexpr const char* kName = "SaibanRingModelTask";

  explicit SaibanRingModelTask(KtTask* parent) : KtTask(parent, kName) {}
  ~SaibanRingModelTask() override;

  // Drops the current model; with a model file, builds the resource (the
  // model, and the shader when given) and a hidden model object over it.
  void SetModel(Kt2ResourceFile* model, Kt2ResourceFile* shader);
  void SetParams(const SaibanRingParams& params) { params_ = params; }

  using KtTask::PrePhase1;
  // Visibility (off while the colour's alpha or the scale is 0), the
  // position (0, height, 0), the turn about the vertical axis, the scale and
  // the scenes' colour.
  void PrePhase1() override;

  GameModelObject* GetModel() const { return model_; }
  const GameModelResource* GetResource() const { return resource_; }
  const SaibanRingParams& GetParams() const { return params_; }

 private:
  void _DropModel();

  GameModelObject* model_ = nullptr;
  GameModelResource* resource_ = nullptr;
  SaibanRingParams params_{0, 0.0f, 0.0f, 0.0f, {1.0f, 1.0f, 1.0f, 1.0f}};
};
