#include "flash/sfl_file_cap.h"

GX_RUNTIME_CLASS_DEFINE(SflFileCap, "SflFileCap", ::GX::FileCap::StaticRuntimeClass());

::GX::GxRuntimeClass* SflFileCap::GetRuntimeClass() const { return StaticRuntimeClass(); }
