#include "flash/sfl_res_cap.h"

#include "flash/sfl_file_cap.h"

GX_RUNTIME_CLASS_DEFINE(SflResCap, "SflResCap", ::GX::ResCap::StaticRuntimeClass());

::GX::GxRuntimeClass* SflResCap::GetRuntimeClass() const { return StaticRuntimeClass(); }

void RegisterSflCapsuleClasses() {
  SflFileCap::StaticRuntimeClass();
  SflResCap::StaticRuntimeClass();
}
