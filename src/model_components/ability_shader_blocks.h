#pragma once
// The ability effects' shaders' resource images, compiled into the program:
// written at build time by tools/shader_pack from the HLSL of shaders/ (see
// its README).
#include "resource/builtin_shader_blocks.h"

enum : int32_t {
  kAbilityVsIce = 0,  // "vertex_shader_ability_ice.vcg"
  kAbilityVertexShaderCount = 1,
  kAbilityPsIce = 0,  // "pixel_shader_ability_ice.pcg"
  kAbilityPixelShaderCount = 1,
};

extern const KtBuiltinShaderBlock kAbilityVertexShaderBlocks[kAbilityVertexShaderCount];
extern const KtBuiltinShaderBlock kAbilityPixelShaderBlocks[kAbilityPixelShaderCount];
