#include "model_components/model_projection_map.h"

#include "graphics/camera_block.h"
#include "graphics/env.h"
#include "kernel/matrix_functions.h"
#include "model/kt2_model_items.h"
#include "model_components/model.h"
#include "model_components/model_component_env.h"
#include "resource/resource_item.h"

namespace Op {

ModelProjectionMap::ModelProjectionMap(Model* model) : ModelPassComponent(model, kComponentProjectionMap) {
  MatrixIdentity(&matrix);
  MatrixIdentity(&texture_matrix);
}

ModelMaterial* ModelProjectionMap::PrepareMaterial(ModelMaterial* material, const ModelNodeRecord* node,
                                                   const ModelShader* shaders) {
  return MakeComponentCopy(*model_, index_, material, node, shaders);
}

void ModelProjectionMap::SetPassFlag(ModelDrawParams* params, bool on) {
  if (params == nullptr) return;
  params->pass_flags = on ? params->pass_flags | ModelDrawParams::kProjectionMap
                          : params->pass_flags & ~uint32_t(ModelDrawParams::kProjectionMap);
}

void ModelProjectionMap::BeginPass(ModelDrawParams* params) {
  model_->SetComponentPass(int32_t(kComponentProjectionMap));
  model_->SetNormalPass(0);
  model_->SetProjectionMapFilter(true);
  drawing = 1;
  SetPassFlag(params, true);
  params->pass_kind = int32_t(kComponentProjectionMap);
}

void ModelProjectionMap::EndPass() {
  drawing = 0;
  model_->SetProjectionMapFilter(false);
  model_->SetNormalPass(1);
  model_->SetComponentPass(0);
}

void ModelProjectionMap::DrawPass(KtEnv* env, const KtMatrix* world) {
  if (enabled == 0 || texture == nullptr || env == nullptr) return;
  const uint32_t previous_slot = model_->GetCurrentDrawSlot();
  if (!SelectDrawSlot()) return;
  // Laid over what is drawn: the default alpha blend.
  model_->SetBlendOverride(1, ModelBlendOverride{});
  ModelDrawParams params;
  model_->FillDrawParams(&params, false, nullptr);
  BeginPass(&params);
  env->PushState();
  SetConstantFloat(env, "_kt_alpha", alpha);
  SetConstantFloat(env, "alpha_test", alpha_test);
  SetConstantMatrix(env, "texture_matrix", texture_matrix);
  env->SetTexture(0, texture);
  env->SetTextureAddress(0, address);
  env->SetTextureFilter(0, filter);
  model_->DrawMaskSet1(world, reinterpret_cast<const uint8_t*>(&params), Model::kParamsSize);
  model_->WaitJobs();
  env->PopState();
  EndPass();
  model_->SetDrawSlot(previous_slot);
  model_->SetBlendOverride(0, ModelBlendOverride{});
}

void ModelProjectionMap::SetNodeMatrix(KtEnv* env, const KtMatrix* node) const {
  if (env == nullptr) return;
  env->UpdateViewProjection();
  const KtCameraBlock* camera = env->camera();
  if (camera == nullptr) return;
  const KtMatrix& view_projection = camera->matrices[kKtCameraViewProjection];
  if (node == nullptr) {
    SetConstantMatrix(env, "_kt_world_view_projection_matrix", view_projection);
    return;
  }
  KtMatrix value;
  MatrixMultiply(&value, node, &view_projection);
  SetConstantMatrix(env, "_kt_world_view_projection_matrix", value);
}

void ModelProjectionMap::BindTexture(KtEnv* env, const ModelMaterial& material) const {
  if (env == nullptr || !material.HasFlag(kCopyProjectionMap) || material.GetTextureCount() == 0) return;
  const Kt2ModelTexture* first = material.GetTexture(0);
  const void* block = first != nullptr ? static_cast<const void*>(first->GetResource()) : nullptr;
  if (block != nullptr) env->SetTexture(1, block);
}

}  // namespace Op
