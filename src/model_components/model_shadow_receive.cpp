#include "model_components/model_shadow_receive.h"

#include "graphics/env.h"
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

}  // namespace Op
