#include "app/motion_model_task.h"

#include <new>

#include "files/package_index.h"
#include "files/package_manager.h"
#include "model/kt2_model_animation.h"
#include "world/managers/game_model_manager.h"
#include "world/managers/game_model_object.h"
#include "world/managers/game_model_resource.h"
#include "shell/wrapping_step.h"

namespace {

constexpr float kLightestWeight = 1.0f / 256.0f;
constexpr int32_t kAnimationSize = 256;

}  // namespace

const char* const kMotionList[kMotionListCount] = {
    "en00_dance_A.san",         "en00_dance_B.san",          "en00_dance_TVver.san",
    "mt_en00_dmg1.san",         "mt_en00_dmgfly1.san",       "mt_en00_dmgfly1_end.san",
    "mt_en00_dmgfly1_loop.san", "mt_en00_dmgfly1_start.san", "mt_en00_dmgfly2_end.san",
    "mt_en00_dmgfly2_loop.san", "mt_en00_dmgfly2_start.san", "mt_en00_down1.san",
    "mt_en00_down2.san",        "mt_en00_fall1.san",         "mt_en00_fall2.san",
    "mt_en00_getup1.san",       "mt_en00_getup2.san",        "mt_en00_intimidation.san",
    "mt_en00_mado_l_end.san",   "mt_en00_mado_l_loop.san",   "mt_en00_mado_l_start.san",
    "mt_en00_mado_r_end.san",   "mt_en00_mado_r_loop.san",   "mt_en00_mado_r_start.san",
    "mt_en00_run1.san",         "mt_en00_run2.san",          "mt_en00_shock.san",
    "mt_en00_shock_release.san", "mt_en00_wait1.san",        "mt_en00_wait2.san",
    "mt_en00_walk1.san",        "saketsuka_grimbaul_001_turn.san", "saketsuka_grimbaul_002_atk.san",
};

int32_t MotionListWrap(int32_t index, int32_t delta) {
  StepWrapping(&index, delta, 0, kMotionListCount - 1, /*fresh=*/true);
  return index;
}

void MotionPlay(Kt2ModelAnimation* animation, MotionBlendState* blend, const Kt2ModelAnimationData* motion,
                float blend_length) {
  if (animation == nullptr || blend == nullptr) return;
  const int32_t layer = animation->GetLayer(0)->weight > animation->GetLayer(1)->weight ? 1 : 0;
  const int32_t other = 1 - layer;
  animation->Start(layer, motion, Kt2ModelAnimation::kPlayLoop);
  blend->time_advance = 0.0f;
  blend->active_layer = layer;
  blend->blend_length = blend_length;
  if (blend_length > 0.0f) {
    animation->GetLayer(layer)->weight = 0.0f;
  } else {
    animation->Stop(other);
    animation->GetLayer(other)->weight = 0.0f;
    animation->GetLayer(layer)->weight = 1.0f;
  }
}

void MotionBlendStep(Kt2ModelAnimation* animation, MotionBlendState* blend) {
  if (animation == nullptr || blend == nullptr) return;
  animation->GetLayer(0)->time_step = blend->time_advance;
  animation->GetLayer(1)->time_step = blend->time_advance;
  Kt2ModelAnimation::Layer* active = animation->GetLayer(blend->active_layer);
  if (active != nullptr && blend->blend_length > 0.0f) {
    const int32_t other_index = 1 - blend->active_layer;
    Kt2ModelAnimation::Layer* other = animation->GetLayer(other_index);
    float w = blend->time_advance / blend->blend_length + active->weight;
    if (w >= 1.0f) {
      animation->Stop(other_index);
      other->weight = 0.0f;
      active->weight = 1.0f;
      blend->blend_length = 0.0f;
    } else {
      if (other->weight < kLightestWeight) {
        other->weight = 0.0f;
        w = 1.0f;
      } else {
        other->weight *= (1.0f - w) / other->weight;
      }
      active->weight = w;
    }
  }
  blend->time_advance = 0.0f;
  animation->Step();
}

MotionModelTask::MotionModelTask(KtTask* parent) : KtTask(parent, "") {}

MotionModelTask::~MotionModelTask() { delete resource_; }

bool MotionModelTask::LoadModel(int32_t motion_index) {
  if (model_ != nullptr) return true;
  PackageManager* packages = PackageManager::GetInstance();
  PackageIndex* package = packages != nullptr ? packages->Find(kMotionViewerPackage) : nullptr;
  if (package == nullptr) return false;
  delete resource_;
  resource_ = new (std::nothrow) GameModelResource();
  if (resource_ == nullptr) return false;
  resource_->SetResource(GameModelResource::kModelSlot, package->GetResourceFile("en00.srd"));
  resource_->SetResource(GameModelResource::kShaderSlot, package->GetResourceFile("en00_shader.srd"));
  resource_->SetLayerCount(Kt2ModelAnimation::kLayerCount);
  const GameModelManager* manager = GameModelManager::GetInstance();
  model_ = new (std::nothrow) GameModelObject(this, resource_, manager != nullptr ? manager->GetUpdater() : nullptr,
                                              manager != nullptr ? manager->GetSeaRenderer() : nullptr,
                                              kAnimationSize, 0);
  if (model_ == nullptr) return false;
  model_->SetFlags(GameModelObject::kFlagShown);
  Play(motion_index, 0.0f);
  return resource_->GetFile(GameModelResource::kModelSlot) != nullptr &&
         resource_->GetFile(GameModelResource::kShaderSlot) != nullptr;
}

void MotionModelTask::Play(int32_t motion_index, float blend_length) {
  if (model_ == nullptr) return;
  PackageManager* packages = PackageManager::GetInstance();
  PackageIndex* package = packages != nullptr ? packages->Find(kMotionViewerPackage) : nullptr;
  const Kt2ModelAnimationData* motion =
      package != nullptr && motion_index >= 0 && motion_index < kMotionListCount
          ? package->GetAnimation(kMotionList[motion_index])
          : nullptr;
  // The object's layer choice and blend step are MotionPlay's and MotionBlendStep's.
  model_->PlayAnimation(motion, Kt2ModelAnimation::kPlayLoop, blend_length, 0.0f);
}

void MotionModelTask::AddTimeAdvance(float frames) {
  if (model_ != nullptr) model_->AddAnimationTime(frames);
}

void MotionModelTask::ReleaseModel() {
  if (model_ == nullptr) return;
  model_->Kill();
  model_ = nullptr;
}
