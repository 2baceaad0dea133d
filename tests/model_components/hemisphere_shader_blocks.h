#pragma once
// The hemisphere-light test's shader images (shaders/), packed at build time.
#include "resource/builtin_shader_blocks.h"

extern const KtBuiltinShaderBlock kTestHemisphereVertexShaderBlocks[1];
extern const KtBuiltinShaderBlock kTestHemispherePixelShaderBlocks[1];
