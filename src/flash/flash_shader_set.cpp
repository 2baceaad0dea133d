#include "flash/flash_shader_set.h"

bool CreateFlashShaders() { return false; }
void ReleaseFlashShaders() {}
Kt2VertexShader* GetFlashVertexShader(int32_t) { return nullptr; }
Kt2PixelShader* GetFlashPixelShader(int32_t) { return nullptr; }
const char* GetFlashVertexShaderName(int32_t) { return nullptr; }
const char* GetFlashPixelShaderName(int32_t) { return nullptr; }
