#pragma once
// The light-probe shaders' resource images, compiled into the program:
// written at build time by tools/shader_pack from the HLSL of shaders/ (see
// its README).
#include "resource/builtin_shader_blocks.h"

enum : int32_t {
  kLightProbeVs = 0,  // "vertex_shader_light_probe.vcg"
  kLightProbeVertexShaderCount = 1,
  kLightProbePs = 0,  // "pixel_shader_light_probe.pcg"
  kLightProbePixelShaderCount = 1,
};

extern const KtBuiltinShaderBlock kLightProbeVertexShaderBlocks[kLightProbeVertexShaderCount];
extern const KtBuiltinShaderBlock kLightProbePixelShaderBlocks[kLightProbePixelShaderCount];
