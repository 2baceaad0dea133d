#pragma once
// The postprocess shaders' resource images, compiled into the program: written
// at build time by tools/shader_pack from the HLSL of shaders/ (see its README).
#include "resource/builtin_shader_blocks.h"

enum : int32_t {
  kPostprocessVsScreen = 0,  // "vertex_shader_postprocess_screen.vcg"
  kPostprocessVertexShaderCount = 1,
  kPostprocessPsFxaa = 0,  // "pixel_shader_postprocess_fxaa.pcg"
  kPostprocessPixelShaderCount = 1,
};

extern const KtBuiltinShaderBlock kPostprocessVertexShaderBlocks[kPostprocessVertexShaderCount];
extern const KtBuiltinShaderBlock kPostprocessPixelShaderBlocks[kPostprocessPixelShaderCount];
