#pragma once
// The sea shaders' resource images, compiled into the program: written at
// build time by tools/shader_pack from the HLSL of shaders/ (see its README).
#include "resource/builtin_shader_blocks.h"

enum : int32_t {
  kSeaVsSurface = 0,  // "vertex_shader_sea.vcg"
  kSeaVertexShaderCount = 1,
  kSeaPsSurface = 0,  // "pixel_shader_sea.pcg"
  kSeaPsCopy = 1,     // "pixel_shader_sea_copy.pcg"
  kSeaPixelShaderCount = 2,
};

extern const KtBuiltinShaderBlock kSeaVertexShaderBlocks[kSeaVertexShaderCount];
extern const KtBuiltinShaderBlock kSeaPixelShaderBlocks[kSeaPixelShaderCount];
