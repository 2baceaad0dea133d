#include "model_components/model_screen_passes.h"

#include "graphics/env.h"
#include "kernel/log.h"
#include "model/kt2_model_scene.h"
#include "model_components/model.h"
#include "model_components/model_component_env.h"
#include "model_components/model_scene_tree.h"

namespace Op {

namespace {
// The mask group `name` of the model's own scene, or -1.
int32_t FindGroup(Kt2ModelScene* scene, const char* name) {
  int32_t found = 0;
  const int32_t group = scene != nullptr ? scene->FindNode(name, &found) : -1;
  return found != 0 ? group : -1;
}
}  // namespace


// --- Sea ---

void ModelSea::SetUp() {
  node_ = -1;
  Kt2ModelScene* scene = model_->GetModelScene();
  if (scene == nullptr) return;
  node_ = FindGroup(scene, "sea");
  if (node_ < 0) return;
  scene->SetNodeMask(uint32_t(node_), 0, 0);
  scene->SetNodeMask(uint32_t(node_), 1, 0);
}

int32_t ModelSea::BeginPass(ModelDrawParams* params) {
  if (node_ < 0 || enabled == 0) return 0;
  if ((params->pass_flags & ModelDrawParams::kSea) != 0) return 1;
  Kt2ModelScene* scene = model_->GetModelScene();
  if (scene == nullptr) return 0;
  if (layer_ != nullptr && layer_->HasNode()) {
    saved_visibility_ = layer_->IsVisible(scene, 1);
    layer_->SetVisible(scene, 1, 0);
  }
  scene->SetNodeMask(uint32_t(node_), 1, 1);
  scene->SetDrawWord(0, uint32_t(ConstantId("_kt_world_matrix")));
  params->pass_flags |= ModelDrawParams::kSea;
  return 1;
}

void ModelSea::EndPass() {
  Kt2ModelScene* scene = model_->GetModelScene();
  if (node_ < 0 || enabled == 0 || scene == nullptr) return;
  if (layer_ != nullptr) layer_->SetVisible(scene, 1, saved_visibility_);
  scene->SetNodeMask(uint32_t(node_), 1, 0);
  scene->SetDrawWord(0, 0);
}

void ModelSea::DrawPass(KtEnv*, const KtMatrix* world, ModelDrawParams* params) {
  ModelDrawParams own;
  if (params == nullptr) {
    model_->FillDrawParams(&own, false, nullptr);
    params = &own;
  }
  const uint32_t saved = params->pass_flags & ModelDrawParams::kSea;
  if (BeginPass(params) != 0) {
    model_->Kt2Model::DrawMaskSet1(world, reinterpret_cast<const uint8_t*>(params), Model::kParamsSize);
    EndPass();
  }
  params->pass_flags = (params->pass_flags & ~ModelDrawParams::kSea) | saved;
}

// --- Monitor ---

void ModelMonitor::SetUp() {
  Kt2ModelScene* scene = model_->GetModelScene();
  node_ = FindGroup(scene, "Monitor");
  if (node_ >= 0) scene->SetNodeMask(uint32_t(node_), 1, 0);
}

int32_t ModelMonitor::BeginPass(ModelDrawParams* params) {
  Kt2ModelScene* scene = model_->GetModelScene();
  if (node_ < 0 || scene == nullptr) return 0;
  if (layer_ != nullptr && layer_->HasNode()) {
    saved_visibility_ = layer_->IsVisible(scene, 1);
    layer_->SetVisible(scene, 1, 0);
  }
  scene->SetNodeMask(uint32_t(node_), 1, 1);
  params->pass_flags |= ModelDrawParams::kMonitor;
  return 1;
}

void ModelMonitor::EndPass() {
  Kt2ModelScene* scene = model_->GetModelScene();
  if (node_ < 0 || scene == nullptr) return;
  scene->SetNodeMask(uint32_t(node_), 1, 0);
  if (layer_ != nullptr) layer_->SetVisible(scene, 1, saved_visibility_);
}

void ModelMonitor::DrawPass(KtEnv*, const KtMatrix* world, ModelDrawParams* params) {
  ModelDrawParams own;
  if (params == nullptr) {
    model_->FillDrawParams(&own, true, nullptr);
    params = &own;
  }
  const uint32_t saved = params->pass_flags & ModelDrawParams::kMonitor;
  if (BeginPass(params) != 0) {
    model_->Kt2Model::DrawMaskSet1(world, reinterpret_cast<const uint8_t*>(params), Model::kParamsSize);
    EndPass();
  }
  params->pass_flags = (params->pass_flags & ~ModelDrawParams::kMonitor) | saved;
}

bool ModelMonitor::BindTexture(KtEnv* env) {
  ModelMonitorManager* manager = ModelMonitorManager::GetInstance();
  if (manager == nullptr) {
    // The monitor draws untextured rather than binding from a manager that is not there.
    if (!missing_manager_logged_.exchange(true)) {
      KtLog(KtLogLevel::kWarning, "model: a monitor pass without a monitor manager; its screen stays untextured");
    }
    return false;
  }
  if (env != nullptr && manager->GetTargetInUse() != nullptr) env->SetTexture(0, manager->GetTargetInUse());
  return true;
}

// --- Offscreen ---

ModelMaterial* ModelOffscreen::PrepareMaterial(ModelMaterial* material, const ModelNodeRecord* node,
                                               const ModelShader* shaders) {
  return MakeComponentCopy(*model_, index_, material, node, shaders);
}

void ModelOffscreen::DrawPass(KtEnv* env, const KtMatrix* world) {
  if (enabled == 0 || env == nullptr) return;
  ModelDrawParams params;
  model_->FillDrawParams(&params, false, nullptr);
  const uint32_t previous_slot = model_->GetCurrentDrawSlot();
  if (!SelectDrawSlot()) return;
  model_->SetComponentPass(5);
  model_->SetBlendOverride(1, ModelBlendOverride{});
  model_->SetNormalPass(0);
  model_->SetOffscreenFilter(true);
  drawing = 1;
  params.pass_flags |= ModelDrawParams::kOffscreen;
  params.pass_kind = 5;
  params.blend_override_enabled = 1;
  env->PushState();
  CreateChildNode(env, "DrawOffscreen");
  model_->Kt2Model::DrawMaskSet1(world, reinterpret_cast<const uint8_t*>(&params), Model::kParamsSize);
  env->PopState();
  drawing = 0;
  model_->SetOffscreenFilter(false);
  model_->SetNormalPass(1);
  model_->SetBlendOverride(0, ModelBlendOverride{});
  model_->SetComponentPass(0);
  model_->SetDrawSlot(previous_slot);
}

void ModelOffscreen::SetConstants(KtEnv* env, const ModelNodeRecord* node) const {
  const bool own_colour = node != nullptr && (node->flags & 0x800) != 0;
  SetConstantFloat4(env, "offecreenColor", own_colour ? node->colour_scale : colour);
  const bool offset = (node != nullptr && node->reserved != 0) || offset_on != 0;
  SetConstantFloat(env, "offecreenOffset", offset ? offset_value : 0.0f);
}

void ModelOffscreen::BindTexture(KtEnv* env, const ModelMaterial& material) const {
  if (!material.HasFlag(kCopyOffscreen)) return;
  if (Kt2ModelTexture* texture = material.GetTexture(0)) env->SetTexture(0, texture->GetResource());
}

void ModelSea::BindReflectionTextures(KtEnv* env) const {
  if (env == nullptr) return;
  for (int32_t i = 0; i < 2; ++i) {
    if (reflection_[i] == nullptr) continue;
    env->SetTexture(5 + i, reflection_[i]);
    env->SetTextureFilter(5 + i, 1);
    env->SetTextureAddress(5 + i, 2);
  }
}

}  // namespace Op
