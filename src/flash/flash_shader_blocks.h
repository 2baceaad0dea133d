#pragma once
// The flash shaders' resource images, compiled into the program: written at
// build time by tools/shader_pack from the HLSL of shaders/ (see its README).
#include "flash/flash_shader_set.h"
#include "resource/builtin_shader_blocks.h"

extern const KtBuiltinShaderBlock kFlashVertexShaderBlocks[kFlashVertexShaderCount];
extern const KtBuiltinShaderBlock kFlashPixelShaderBlocks[kFlashPixelShaderCount];
