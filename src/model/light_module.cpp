#include "model/light_module.h"

// The light kinds and their shaders and meshes are not built yet; nothing to
// create or release.
void LightModuleSoftInit() {}

void LightModuleSoftFinal() {}
