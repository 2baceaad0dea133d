#pragma once
// The ability effects' shaders' resource images, compiled into the program:
// written at build time by tools/shader_pack from the HLSL of shaders/ (see
// its README).
#include "resource/builtin_shader_blocks.h"

enum : int32_t {
  kAbilityVsIce = 0,       // "vertex_shader_ability_ice.vcg"
  kAbilityVsMagma = 1,     // "vertex_shader_ability_magma.vcg"
  kAbilityVsHoleOpen = 2,  // "vertex_shader_ability_hole_open.vcg"
  kAbilityVertexShaderCount = 3,
  kAbilityPsIce = 0,       // "pixel_shader_ability_ice.pcg"
  kAbilityPsMagma = 1,     // "pixel_shader_ability_magma.pcg"
  kAbilityPsHoleOpen = 2,  // "pixel_shader_ability_hole_open.pcg"
  kAbilityPixelShaderCount = 3,
};

extern const KtBuiltinShaderBlock kAbilityVertexShaderBlocks[kAbilityVertexShaderCount];
extern const KtBuiltinShaderBlock kAbilityPixelShaderBlocks[kAbilityPixelShaderCount];
