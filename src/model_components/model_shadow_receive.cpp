#include "model_components/model_shadow_receive.h"

#include <cstdio>

#include "graphics/env.h"
#include "model_components/model.h"
#include "resource/resource_item.h"
#include "model_components/model_scene_tree.h"
#include "model_components/shadow_server.h"
#include "resource/shader_parameter_manager.h"

namespace Op {

void ModelShadowReceive::SetNodeConstants(KtEnv& env, const ModelNodeRecord& node, const KtMatrix light_matrices[2],
                                          const KtMatrix* parent) const {
  if ((node.flags & ModelNodeRecord::kShadowReceiver) == 0) return;
  if (const ShadowServer* server = ShadowServer::GetInstance()) {
    const int32_t n = server->IsSingleMapMode() != 0 ? 1 : server->GetCascadeCount();
    // The draw block carries two cascades' matrices at most.
    for (int32_t i = 0; i < n && i < 2; ++i) {
      if (const ShadowMap* cascade = server->GetCascade(i)) {
        cascade->SetShadowMatrix(env, light_matrices[i], parent, -1);
        if (n == 1) cascade->SetShadowMatrix(env, light_matrices[i], parent, 1);
      }
    }
  }
  KtShaderParameterManager* parameters = KtShaderParameterManager::GetInstance();
  if (parameters != nullptr) env.SetShaderColor(parameters->GetIndex("shadowColor"), shadow_color_);
}

uint32_t ShadowServerCascades::GetCascadeCount() const {
  const ShadowServer* server = ShadowServer::GetInstance();
  if (server == nullptr) return 0;
  return server->IsSingleMapMode() != 0 ? 1u : uint32_t(server->GetCascadeCount() > 0 ? server->GetCascadeCount() : 0);
}

void ShadowServerCascades::GetLightMatrix(uint32_t i, KtMatrix* out) const {
  const ShadowServer* server = ShadowServer::GetInstance();
  const ShadowMap* cascade = server != nullptr ? server->GetCascade(int32_t(i)) : nullptr;
  if (cascade != nullptr) *out = cascade->GetLightViewProjection();
}

const ShadowServerCascades& ShadowServerCascades::Get() {
  static const ShadowServerCascades cascades;
  return cascades;
}

ModelMaterial* ModelShadowReceive::PrepareMaterial(Model& model, ModelMaterial* material, const ModelNodeRecord* node,
                                                   const ModelShader* shaders) {
  if (enabled_ == 0 || material == nullptr || node == nullptr ||
      (node->flags & ModelNodeRecord::kShadowReceiver) == 0)
    return nullptr;
  ModelMaterial* copy = material;
  if (!material->HasFlag(ModelMaterial::kShadowCopy)) {
    copy = material->GetShadowCopy();
    if (copy == nullptr) {
      const Kt2ResourceItem* block = material->GetResource();
      char name[1024];
      std::snprintf(name, sizeof(name), "%s(Shadow)",
                    block != nullptr && block->GetName() != nullptr ? block->GetName() : "(unattached)");
      copy = ModelMaterial::Duplicate(material, name);
      if (copy == nullptr) return nullptr;
      copy->SetShadowCopyMark(true);
      material->SetShadowCopy(copy);
    }
  }
  if (ModelDrawSlotRecord* record = material->GetDrawSlotLink()) {
    if (record->GetCount() > 0) record->table[0] = copy;
  }
  if (shaders != nullptr && copy != material) {
    constexpr uint32_t kReceivePair = 6;
    const Kt2ResourceItem* vs = shaders->FindShader(kKt2TypeVertexShader, material->GetVertexShaderHash(kReceivePair));
    const Kt2ResourceItem* ps = shaders->FindShader(kKt2TypePixelShader, material->GetPixelShaderHash(kReceivePair));
    Kt2ModelVertexShader* vs_item = vs != nullptr ? model.AddVertexShader(vs, 0) : nullptr;
    Kt2ModelPixelShader* ps_item = ps != nullptr ? model.AddPixelShader(ps, 0) : nullptr;
    // A shader missing from every file leaves the copy's as they were.
    if (vs_item != nullptr || ps_item != nullptr) {
      for (int32_t set = 0; set < 2; ++set) {
        copy->SetShaders(set, vs_item != nullptr ? vs_item : copy->GetVertexShader(set),
                         ps_item != nullptr ? ps_item : copy->GetPixelShader(set));
      }
      copy->Finish();
    }
  }
  return copy;
}

}  // namespace Op
