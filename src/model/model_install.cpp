#include "model/model_install.h"

#include <cstdint>

#include "kernel/engine_services.h"
#include "kernel/module.h"
#include "model/light_module.h"
#include "model/model_shaders.h"
#include "model/model_vertex_declaration_manager.h"
#include "model/sh_basis.h"

namespace {

class ModelService final : public KtIModelService {
 public:
  void SetSkinningSwitch(int32_t value) override {
    Kt2ModelShaders::SetStreamOutSkinning(static_cast<uint32_t>(value));
  }
};

// The renderer's frame counter goes up at the start of every frame.
class ModelFrameHook final : public KtIFrameHook {
 public:
  void BeginFrame() override { Kt2ModelShaders::CountFrame(); }
  void EndFrame() override { Kt2ModelShaders::EndFrame(); }
};

ModelService g_model_service;
ModelFrameHook g_model_frame_hook;

}  // namespace

void KtModelInstall() {
  KtGetEngineServices().model = &g_model_service;
  KtGetFrameHooks().Add(&g_model_frame_hook);
  KtModuleSetHooks("Light", nullptr, nullptr, &LightModuleSoftInit, &LightModuleSoftFinal);
  KtModuleSetHooks("Model2", &Kt2ModelVertexDeclarationManager::Create, &Kt2ModelVertexDeclarationManager::Destroy,
                   &Kt2ModelShaders::Create, &Kt2ModelShaders::Destroy);
  KtModuleSetHooks("Light Probe", nullptr, nullptr, &BuildShBasisTable, nullptr);
}
