#include "model_components/model_shadow_depth.h"

#include "graphics/env.h"
#include "model/kt2_model_scene.h"
#include "model/kt2_model_scene_tree.h"
#include "model_components/model.h"
#include "model_components/model_component_env.h"

namespace Op {

ModelMaterial* ModelShadowDepth::PrepareMaterial(ModelMaterial* material, const ModelNodeRecord* node,
                                                 const ModelShader* shaders) {
  ModelMaterial* copy = MakeComponentCopy(*model_, index_, material, node, shaders);
  if (copy == nullptr || copy->GetVertexShader(1) != nullptr) return copy;
  // No depth shader in the files: the material's own shaders stay on the
  // copy (its meshes' declarations are made for them) and the draw swaps in
  // the built-in one.
  const ModelMaterial* base = copy->GetBaseMaterial() != nullptr ? copy->GetBaseMaterial() : material;
  for (int32_t set = 0; set < 2; ++set) copy->SetShaders(set, base->GetVertexShader(set), base->GetPixelShader(set));
  copy->Finish();
  return copy;
}

bool ModelShadowDepth::UsesBuiltinDepthShader(const ModelMaterial& copy) {
  const ModelMaterial* base = copy.GetBaseMaterial();
  return base != nullptr && copy.GetVertexShader(1) != nullptr && copy.GetVertexShader(1) == base->GetVertexShader(1);
}

void ModelShadowDepth::BeginPass(KtEnv*, ModelDrawParams* params) {
  params->pass_flags |= ModelDrawParams::kShadowDepth;
  params->pass_kind = 1;
  drawing = 1;
  model_->SetShadowDepthFilter(true);
  // The depth shaders take the world-view-projection alone.
  if (Kt2ModelScene* scene = model_->GetModelScene()) scene->SetDrawWord(1, 0);
  model_->SetDrawWord(ModelAbstract::kPassKindWord, 1);
  model_->SetNormalPass(0);
}

void ModelShadowDepth::EndPass(KtEnv*) {
  model_->SetDrawWord(ModelAbstract::kPassKindWord, 0);
  model_->SetNormalPass(1);
  if (Kt2ModelScene* scene = model_->GetModelScene())
    scene->SetDrawWord(1, uint32_t(ConstantId("_kt_world_view_matrix")));
  model_->SetShadowDepthFilter(false);
  drawing = 0;
}

void ModelShadowDepth::DrawPass(KtEnv* env, const KtMatrix* world, ModelDrawParams* params) {
  if (env == nullptr) return;
  ModelDrawParams own;
  if (params == nullptr) {
    model_->FillDrawParams(&own, false, nullptr);
    params = &own;
  }
  const uint32_t saved_flags = params->pass_flags;
  const int32_t saved_kind = params->pass_kind;
  const uint32_t previous_slot = model_->GetCurrentDrawSlot();
  if (!SelectDrawSlot()) return;
  env->PushState();
  BeginPass(env, params);
  model_->DrawBothSets(world, reinterpret_cast<const uint8_t*>(params), Model::kParamsSize);
  model_->WaitJobs();
  EndPass(env);
  env->PopState();
  model_->SetDrawSlot(previous_slot);
  params->pass_flags = saved_flags;
  params->pass_kind = saved_kind;
}

void ModelShadowDepth::DrawShadowDepth(const KtFrustum&, int32_t, int32_t) {
  // Whole trees: the view's culling would keep out casters beside the view
  // whose shadows fall into it (each tree's switch put back as it was).
  uint64_t culled = 0;
  const uint32_t trees = model_->GetSceneTreeCount();
  for (uint32_t i = 0; i < trees; ++i) {
    if (model_->GetSceneTree(i)->GetCulling() != 0 && i < 64) culled |= uint64_t(1) << i;
    model_->GetSceneTree(i)->SetCulling(0);
  }
  DrawPass(Model::CurrentEnv(), nullptr, nullptr);
  for (uint32_t i = 0; i < trees; ++i) model_->GetSceneTree(i)->SetCulling(i >= 64 || ((culled >> i) & 1) != 0 ? 1 : 0);
}

}  // namespace Op
