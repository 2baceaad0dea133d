#include "resource/gx_shader_capsules.h"

namespace Op {

GX_RUNTIME_CLASS_DEFINE(FpoResCap, "FpoResCap", ::GX::ResCap::StaticRuntimeClass());
GX_RUNTIME_CLASS_DEFINE(VpoResCap, "VpoResCap", ::GX::ResCap::StaticRuntimeClass());
GX_RUNTIME_CLASS_DEFINE(ShaderNPackFileCap, "ShaderNPackFileCap", ::GX::NPackFileCap::StaticRuntimeClass());
GX_RUNTIME_CLASS_DEFINE(ShaderResourceManager, "ShaderResourceManager", ::GX::ResRep::StaticRuntimeClass());

::GX::GxRuntimeClass* FpoResCap::GetRuntimeClass() const { return StaticRuntimeClass(); }
::GX::GxRuntimeClass* VpoResCap::GetRuntimeClass() const { return StaticRuntimeClass(); }
::GX::GxRuntimeClass* ShaderNPackFileCap::GetRuntimeClass() const { return StaticRuntimeClass(); }
::GX::GxRuntimeClass* ShaderResourceManager::GetRuntimeClass() const { return StaticRuntimeClass(); }

void RegisterShaderCapsuleClasses() {
  FpoResCap::StaticRuntimeClass();
  VpoResCap::StaticRuntimeClass();
  ShaderNPackFileCap::StaticRuntimeClass();
  ShaderResourceManager::StaticRuntimeClass();
}

}  // namespace Op
