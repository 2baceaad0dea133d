#include "model/model_install.h"

#include <cstdint>

#include "kernel/engine_bridge.h"
#include "kernel/module.h"
#include "model/light_module.h"
#include "model/model_shaders.h"
#include "model/sh_basis.h"

namespace {

void SetModelSwitch(int32_t value) { Kt2ModelShaders::SetStreamOutSkinning(static_cast<uint32_t>(value)); }

}  // namespace

void KtModelInstall() {
  KtEngineBridge& bridge = KtGetEngineBridge();
  bridge.model_begin_frame = &Kt2ModelShaders::CountFrame;
  bridge.model_end_frame = &Kt2ModelShaders::EndFrame;
  bridge.set_model_switch = &SetModelSwitch;
  KtModuleSetHooks("Light", nullptr, nullptr, &LightModuleSoftInit, &LightModuleSoftFinal);
  KtModuleSetHooks("Model2", nullptr, nullptr, &Kt2ModelShaders::Create, &Kt2ModelShaders::Destroy);
  KtModuleSetHooks("Light Probe", nullptr, nullptr, &BuildShBasisTable, nullptr);
}
