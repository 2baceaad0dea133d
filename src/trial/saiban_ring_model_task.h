#pragma once
// SaibanRingModelTask: the window thread's end of the courtroom ring. It
// owns the model object and its resource, gets the ring's values through the
// ring's commands, and applies them to the model once a frame (task phase 1,
// after the frame's cameras are set up). The stage model it is given draws
// the model with the stage (its guest), so the ring is lit and shadowed as the
// courtroom is and shows only while the stage does. Window thread only.
#include <cstdint>

#include "kernel/task.h"
#include "trial/saiban_ring_host.h"

class BgStageModel;
class GameModelObject;
class GameModelResource;

class SaibanRingModelTask final : public KtTask {
 public:
  static constexpr const char* kName = "SaibanRingModelTask";

  // `stage`: the stage model that draws the ring (null: nothing draws it).
  explicit SaibanRingModelTask(KtTask* parent, BgStageModel* stage = nullptr) : KtTask(parent, kName), stage_(stage) {}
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

  BgStageModel* stage_;
  GameModelObject* model_ = nullptr;
  GameModelResource* resource_ = nullptr;
  SaibanRingParams params_{0, 0.0f, 0.0f, 0.0f, {1.0f, 1.0f, 1.0f, 1.0f}};
};
