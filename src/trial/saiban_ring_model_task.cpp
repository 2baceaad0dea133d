#include "trial/saiban_ring_model_task.h"

#include <new>

#include "world/managers/game_model_object.h"
#include "world/managers/game_model_resource.h"
#include "trial/saiban_ring.h"
#include "world/stage/bg_stage_model.h"

namespace {

// The ring plays no motion.
constexpr int32_t kAnimationSize = 0;
constexpr float kDegreesToRadians = 3.1415927f / 180.0f;

}  // namespace

SaibanRingModelTask::~SaibanRingModelTask() { _DropModel(); }

void SaibanRingModelTask::_DropModel() {
  // The deletion pass may have freed the model object already (it is our
  // child): only one still under us is destroyed here.
  bool alive = false;
  for (KtTask* child = GetFirstChild(); child != nullptr && model_ != nullptr; child = child->GetNext()) {
    if (child == model_) alive = true;
  }
  if (stage_ != nullptr && model_ != nullptr) stage_->RemoveGuest(model_, alive);
  if (alive) model_->DestroyNow();
  model_ = nullptr;
  delete resource_;
  resource_ = nullptr;
}

void SaibanRingModelTask::SetModel(Kt2ResourceFile* model, Kt2ResourceFile* shader) {
  _DropModel();
  if (model == nullptr) return;
  resource_ = new (std::nothrow) GameModelResource();
  if (resource_ == nullptr) return;
  resource_->SetResource(GameModelResource::kModelSlot, model);
  if (shader != nullptr) resource_->SetResource(GameModelResource::kShaderSlot, shader);
  model_ = new (std::nothrow) GameModelObject(this, resource_, nullptr, nullptr, kAnimationSize, 0);
  if (model_ == nullptr) return;
  model_->ClearFlags(GameModelObject::kFlagShown);
  if (stage_ != nullptr) stage_->AddGuest(model_);
}

void SaibanRingModelTask::PrePhase1() {
  if (model_ == nullptr) return;
  const bool shown = params_.visible != 0 && params_.colour[3] != 0.0f && params_.scale != 0.0f;
  if (shown) {
    model_->SetFlags(GameModelObject::kFlagShown);
  } else {
    model_->ClearFlags(GameModelObject::kFlagShown);
  }
  GameModelObject::Transform& t = model_->GetTransform();
  t.position[0] = 0.0f;
  t.position[1] = params_.height;
  t.position[2] = 0.0f;
  t.position[3] = 1.0f;
  t.rotation[0] = 0.0f;
  t.rotation[1] = params_.angle * kDegreesToRadians;
  t.rotation[2] = 0.0f;
  t.rotation[3] = 1.0f;
  for (int32_t i = 0; i < 3; ++i) t.scale[i] = params_.scale;
  t.scale[3] = 1.0f;
  model_->SetSceneColor(params_.colour);
}

void RunSaibanRingCommand(const SaibanRingCommand& command, KtTask* root, BgStageModel* stage) {
  SaibanRing* ring = command.ring;
  if (ring == nullptr) return;
  switch (command.kind) {
    case SaibanRingCommand::kCreateTask:
      if (root != nullptr && ring->GetTask() == nullptr) ring->SetTask(new (std::nothrow) SaibanRingModelTask(root, stage));
      return;
    case SaibanRingCommand::kSetModel:
      if (SaibanRingModelTask* task = ring->GetTask()) task->SetModel(command.files.model, command.files.shader);
      return;
    case SaibanRingCommand::kParams:
      if (SaibanRingModelTask* task = ring->GetTask()) task->SetParams(command.params);
      return;
    case SaibanRingCommand::kRelease:
      if (SaibanRingModelTask* task = ring->TakeTaskForRelease()) {
        task->SetModel(nullptr, nullptr);
        task->Kill();  // the task server frees it
      }
      return;
  }
}
