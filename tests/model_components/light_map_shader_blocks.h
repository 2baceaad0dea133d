#pragma once
// The light-map test's shader images (shaders/), packed at build time.
#include "resource/builtin_shader_blocks.h"

extern const KtBuiltinShaderBlock kTestLightMapVertexShaderBlocks[1];
extern const KtBuiltinShaderBlock kTestLightMapPixelShaderBlocks[1];
