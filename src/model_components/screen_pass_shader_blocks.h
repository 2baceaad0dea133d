#pragma once
// The render manager's screen-pass shaders' resource images, compiled into the
// program: written at build time by tools/shader_pack from the HLSL of
// shaders/ (see its README).
#include "resource/builtin_shader_blocks.h"

enum : int32_t {
  kScreenPassVs = 0,  // "vertex_shader_screen.vcg"
  kScreenPassVertexShaderCount = 1,
  kScreenPassPsCopy = 0,     // "pixel_shader_screen_copy.pcg"
  kScreenPassPsCombine = 1,  // "pixel_shader_screen_combine.pcg"
  kScreenPassPixelShaderCount = 2,
};

extern const KtBuiltinShaderBlock kScreenPassVertexShaderBlocks[kScreenPassVertexShaderCount];
extern const KtBuiltinShaderBlock kScreenPassPixelShaderBlocks[kScreenPassPixelShaderCount];
