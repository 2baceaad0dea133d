#include "world/bg_stage_model.h"

#include <cmath>
#include <new>

#include "files/package_index.h"
#include "graphics/env.h"
#include "kernel/log.h"
#include "model/kt2_model.h"
#include "model/kt2_model_animation.h"
#include "model/kt2_model_foot_floor.h"
#include "model/kt2_model_item_factory.h"
#include "model/kt2_model_scene.h"
#include "model/kt2_model_scene_tree.h"
#include "model/kt2_model_skeleton_manager.h"
#include "model/kt2_light.h"
#include "model/light_shader_blocks.h"
#include "resource/resource_file.h"
#include "resource/shader_parameter_manager.h"

namespace {

// The stage's animation: one track, room for every animated node and value of
// the sample's stages.
constexpr int32_t kAnimationTracks = 1;
constexpr int32_t kAnimatedNodes = 128;
constexpr int32_t kAnimatedValues = 32;
constexpr int32_t kLessEqual = 3;
// A character's animation: idle on frames 0-59 of its one motion (its walk
// follows), played as a loop; the cloth steps at the engine's 60 frames a second.
constexpr uint32_t kIdleFrames = 60;
constexpr float kFrameRate = 60.0f;
constexpr int32_t kCharacterNodes = 256;
constexpr int32_t kCharacterValues = 16;
constexpr float kDegrees = 3.14159265f / 180.0f;
constexpr int32_t kCullFrontFaces = 1;

void DropModel(Kt2Model* model) {
  model->WaitJobs();
  model->FinishSkeleton();
  model->DeleteAnimation();
  delete model;
}

// An engine model of every resource file of a loaded package (null when it
// cannot be made); whether any of them carries an animation.
Kt2Model* ModelOfPackage(const PackageIndex& package, bool* has_animation) {
  Kt2Model* model = new (std::nothrow) Kt2Model(Kt2ModelItemFactory::GetDefault(), 0);
  if (model == nullptr) return nullptr;
  for (uint32_t i = 0; i < package.GetCount(); ++i) {
    const PackageEntry* entry = package.GetEntry(i);
    if (entry == nullptr || entry->kind != kPackageKindResource || entry->resource_file == nullptr) continue;
    model->AddResourceFile(entry->resource_file, nullptr, 0);
    *has_animation = *has_animation || entry->resource_file->GetModelAnimation(0) != nullptr;
  }
  return model;
}

// The default shaders take the world x view x projection matrix; the trees
// cull against the drawing view's frustum.
void SetUpDrawing(Kt2Model* model) {
  if (KtShaderParameterManager* parameters = KtShaderParameterManager::GetInstance()) {
    model->GetModelScene()->SetDrawWord(2, uint32_t(parameters->GetIndex("_kt_world_view_projection_matrix")));
  }
  for (uint32_t i = 0; i < model->GetSceneTreeCount(); ++i) {
    model->GetSceneTree(i)->SetCulling(1);
    model->GetSceneTree(i)->SetCullMode(1);
  }
}

}  // namespace

bool BgStageModel::Make(const PackageIndex& package) {
  Release();
  bool has_animation = false;
  Kt2Model* model = ModelOfPackage(package, &has_animation);
  if (model == nullptr) return false;
  if (model->GetMeshCount() == 0 && model->GetSceneTreeCount() == 0) {
    delete model;
    return false;
  }
  model->Rebuild();
  SetUpDrawing(model);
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
  std::vector<Character> characters;
  {
    std::lock_guard<std::mutex> hold(lock_);
    model = model_;
    model_ = nullptr;
    characters.swap(characters_);
  }
  for (Character& c : characters) DropModel(c.model);
  if (model == nullptr) return;
  model->WaitJobs();
  model->DeleteAnimation();
  delete model;
}

bool BgStageModel::AddCharacter(const PackageIndex& package, int32_t id, const float (&position)[3], float yaw,
                                float scale) {
  bool has_animation = false;
  Kt2Model* model = ModelOfPackage(package, &has_animation);
  if (model == nullptr) return false;
  if (model->GetMeshCount() == 0 || model->GetSkeletonCount() == 0) {
    KtLog(KtLogLevel::kWarning, "stage model: character %d has no skinned model; not shown", id);
    delete model;
    return false;
  }
  // Where it stands: scaled, turned about the vertical, moved (row vectors).
  const float c = std::cos(yaw * kDegrees), s = std::sin(yaw * kDegrees);
  const KtMatrix world = {{{c * scale, 0, -s * scale, 0},
                           {0, scale, 0, 0},
                           {s * scale, 0, c * scale, 0},
                           {position[0], position[1], position[2], 1}}};
  model->Rebuild();
  model->GetModelScene()->SetWorldMatrix(world);
  // The trees' roots take the new parent at the next world-matrix update.
  for (uint32_t i = 0; i < model->GetSceneTreeCount(); ++i) {
    if (Kt2ModelSceneTreeNode* root = model->GetSceneTree(i)->GetNode(0)) {
      root->state |= Kt2ModelSceneTreeNode::kLocalChanged;
      root->MarkChanged();
    }
  }
  model->UpdateWorldMatrices();
  SetUpDrawing(model);
  if (has_animation) model->CreateAnimation(kAnimationTracks, kCharacterNodes, kCharacterValues);
  const uint32_t joints = model->GetModelScene()->GetSkeletonManager() != nullptr
                              ? model->GetModelScene()->GetSkeletonManager()->GetJointCount()
                              : 0;
  auto feet = std::make_shared<Kt2ModelFootFloor>();
  if (feet->SetUp(model) == 0) feet.reset();
  {
    std::lock_guard<std::mutex> hold(lock_);
    model->SetMeshDrawer(drawer_);
    characters_.push_back({model, id, 0, {position[0], position[1], position[2]}, yaw, scale, std::move(feet)});
  }
  KtLog(KtLogLevel::kInfo, "stage model: character %d with %u joints", id, joints);
  return true;
}

uint32_t BgStageModel::GetCharacterCount() {
  std::lock_guard<std::mutex> hold(lock_);
  return uint32_t(characters_.size());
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
  for (Character& c : characters_) c.model->SetMeshDrawer(drawer);
}

void BgStageModel::Step() {
  std::lock_guard<std::mutex> hold(lock_);
  for (Character& c : characters_) {
    Kt2Model* m = c.model;
    if (Kt2ModelAnimation* animation = m->GetAnimation(); animation != nullptr && animation->GetTrack(0) != nullptr) {
      animation->GetTrack(0)->time = float(c.frame % kIdleFrames);
      m->StartAnimation();
      m->ApplyAnimation(0);
    }
    ++c.frame;
    m->UpdateSkeleton(0);
    m->FinishSkeleton();
    StandOnFloor(c);
    m->UpdateCloth(kFrameRate);
    m->FinishCloth();
    m->FinishSkinning();
    m->UpdateWorldMatrices();
  }
  if (model_ == nullptr) return;
  if (model_->GetAnimation() != nullptr) {
    model_->UpdateAnimation();
    model_->StartAnimation();
    model_->ApplyAnimation(0);
  }
  model_->UpdateWorldMatrices();
}

void BgStageModel::StandOnFloor(Character& c) {
  if (c.feet == nullptr || model_ == nullptr || model_->GetCollisionMeshCount() == 0) return;
  if (!c.feet->Place(*c.model, *model_, c.position[0], c.position[1], c.position[2], c.yaw, c.scale)) return;
  // The solved legs' model matrices, for the cloth's capsules and the skinning.
  c.model->UpdateSkeleton(0);
  c.model->FinishSkeleton();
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
  for (Character& c : characters_) c.model->DrawMaskSet1(nullptr, nullptr, 0);
  model_->WaitJobs();
  for (Character& c : characters_) c.model->WaitJobs();
  if (env != nullptr) env->PopState();
}

bool BgStageMeshDraw::PrepareDraw(KtEnv* env, Kt2ModelMesh*, Kt2ModelMaterial*, const Kt2ModelSceneTreeNode&,
                                  const Kt2ModelDrawMatrices&, const Kt2ModelSceneTreeDrawRecord&) {
  if (touch_fields_ != nullptr) return env != nullptr && _PrepareTouchFilter(env);
  if (!depth_only_ || env == nullptr) return true;
  Kt2VertexShader* depth = GetLightVertexShader(kKt2LightVsShadowDepth);
  if (depth == nullptr) return false;
  // The material's declaration feeds the position from the same location.
  env->SetVertexShader(depth);
  env->SetPixelShader(nullptr);
  env->SetCullMode(kCullFrontFaces);
  return true;
}

void BgStageModel::DrawShadowDepth() {
  if (!shown_.load(std::memory_order_relaxed)) return;
  std::lock_guard<std::mutex> hold(lock_);
  if (model_ == nullptr || drawer_ != &own_drawer_) return;
  // Whole trees: the view's culling would keep out casters beside the view
  // whose shadows fall into it.
  auto culling = [this](uint32_t on) {
    for (uint32_t i = 0; i < model_->GetSceneTreeCount(); ++i) model_->GetSceneTree(i)->SetCulling(on);
    for (Character& c : characters_)
      for (uint32_t i = 0; i < c.model->GetSceneTreeCount(); ++i) c.model->GetSceneTree(i)->SetCulling(on);
  };
  own_drawer_.SetDepthOnly(true);
  culling(0);
  model_->DrawMaskSet1(nullptr, nullptr, 0);
  for (Character& c : characters_) c.model->DrawMaskSet1(nullptr, nullptr, 0);
  model_->WaitJobs();
  for (Character& c : characters_) c.model->WaitJobs();
  culling(1);
  own_drawer_.SetDepthOnly(false);
}
