#include "model/model_shaders.h"

void Kt2ModelShaders::Create() {}

void Kt2ModelShaders::Destroy() {}

void Kt2ModelShaders::EndFrame() {}
