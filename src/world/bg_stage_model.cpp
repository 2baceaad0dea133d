#include "world/bg_stage_model.h"

#include <new>

#include "files/package_index.h"
#include "graphics/env.h"
#include "kernel/log.h"
#include "model/kt2_model.h"
#include "model/kt2_model_animation.h"
#include "model/kt2_model_item_factory.h"
#include "model/kt2_model_scene.h"
#include "model/kt2_model_scene_tree.h"
#include "resource/resource_file.h"
#include "resource/shader_parameter_manager.h"

namespace {

// The stage's animation: one track, room for every animated node and value of
// the sample's stages.
constexpr int32_t kAnimationTracks = 1;
constexpr int32_t kAnimatedNodes = 128;
constexpr int32_t kAnimatedValues = 32;
constexpr int32_t kLessEqual = 3;

}  // namespace

bool BgStageModel::Make(const PackageIndex& package) {
  Release();
  Kt2Model* model = new (std::nothrow) Kt2Model(Kt2ModelItemFactory::GetDefault(), 0);
  if (model == nullptr) return false;
  bool has_animation = false;
  for (uint32_t i = 0; i < package.GetCount(); ++i) {
    const PackageEntry* entry = package.GetEntry(i);
    if (entry == nullptr || entry->kind != kPackageKindResource || entry->resource_file == nullptr) continue;
    model->AddResourceFile(entry->resource_file, nullptr, 0);
    has_animation = has_animation || entry->resource_file->GetModelAnimation(0) != nullptr;
  }
  if (model->GetMeshCount() == 0 && model->GetSceneTreeCount() == 0) {
    delete model;
    return false;
  }
  model->Rebuild();
  // The default shaders take the world x view x projection matrix; the trees
  // cull against the drawing view's frustum.
  if (KtShaderParameterManager* parameters = KtShaderParameterManager::GetInstance()) {
    model->GetModelScene()->SetDrawWord(2, uint32_t(parameters->GetIndex("_kt_world_view_projection_matrix")));
  }
  for (uint32_t i = 0; i < model->GetSceneTreeCount(); ++i) {
    model->GetSceneTree(i)->SetCulling(1);
    model->GetSceneTree(i)->SetCullMode(1);
  }
  if (has_animation) model->CreateAnimation(kAnimationTracks, kAnimatedNodes, kAnimatedValues);
  const uint32_t meshes = model->GetMeshCount();
  {
    std::lock_guard<std::mutex> hold(lock_);
    model->SetMeshDrawer(drawer_);
    model_ = model;
  }
  KtLog(KtLogLevel::kInfo, "stage model: %u meshes", meshes);
  return true;
}

void BgStageModel::Release() {
  Kt2Model* model;
  {
    std::lock_guard<std::mutex> hold(lock_);
    model = model_;
    model_ = nullptr;
  }
  if (model == nullptr) return;
  model->WaitJobs();
  model->DeleteAnimation();
  delete model;
}

bool BgStageModel::HasModel() {
  std::lock_guard<std::mutex> hold(lock_);
  return model_ != nullptr;
}

uint32_t BgStageModel::GetMeshCount() {
  std::lock_guard<std::mutex> hold(lock_);
  return model_ != nullptr ? model_->GetMeshCount() : 0;
}

void BgStageModel::SetMeshDrawer(Kt2IModelMeshDrawer* drawer) {
  std::lock_guard<std::mutex> hold(lock_);
  drawer_ = drawer;
  if (model_ != nullptr) model_->SetMeshDrawer(drawer);
}

void BgStageModel::Step() {
  std::lock_guard<std::mutex> hold(lock_);
  if (model_ == nullptr) return;
  if (model_->GetAnimation() != nullptr) {
    model_->UpdateAnimation();
    model_->StartAnimation();
    model_->ApplyAnimation(0);
  }
  model_->UpdateWorldMatrices();
}

void BgStageModel::Draw() {
  if (!shown_.load(std::memory_order_relaxed)) return;
  std::lock_guard<std::mutex> hold(lock_);
  if (model_ == nullptr) return;
  // The pass leaves the depth test off; the stage's solids need it.
  KtEnv* env = KtEnv::GetCurrent();
  if (env != nullptr) {
    env->PushState();
    env->SetDepthTest(1, kLessEqual);
    env->SetDepthWrite(1);
  }
  model_->DrawMaskSet1(nullptr, nullptr, 0);
  model_->WaitJobs();
  if (env != nullptr) env->PopState();
}
