#include "flash/sfl_res_cap.h"

GX_RUNTIME_CLASS_DEFINE(SflResCap, "SflResCap", ::GX::ResCap::StaticRuntimeClass());

::GX::GxRuntimeClass* SflResCap::GetRuntimeClass() const { return StaticRuntimeClass(); }
