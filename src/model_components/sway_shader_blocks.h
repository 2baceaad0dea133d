#pragma once
// The swaying plants' shaders' resource images, compiled into the program:
// written at build time by tools/shader_pack from the HLSL of shaders/ (see
// its README).
#include "resource/builtin_shader_blocks.h"

enum : int32_t {
  kSwayVs = 0,       // "vertex_shader_sway.vcg"
  kSwayTouchVs = 1,   // "vertex_shader_sway_touch.vcg"
  kSwayShadowVs = 2,  // "vertex_shader_sway_shadow.vcg"
  kSwayVertexShaderCount = 3,
  kSwayPs = 0,  // "pixel_shader_sway.pcg"
  kSwayPixelShaderCount = 1,
};

extern const KtBuiltinShaderBlock kSwayVertexShaderBlocks[kSwayVertexShaderCount];
extern const KtBuiltinShaderBlock kSwayPixelShaderBlocks[kSwayPixelShaderCount];
