#pragma once
// The engine lights' shader images, compiled into the program: written at
// build time by tools/shader_pack from the HLSL of light_shaders/ (see its
// README). Pixel shaders in the order of the light resources' own shaders.
#include "resource/builtin_shader_blocks.h"

enum : int32_t {
  kKt2LightVsShadowDepth = 0,  // "kt2_vertex_shader_shadow_depth.vcg"
  kKt2LightVertexShaderCount = 1,
  kKt2LightPsAmbient = 0,
  kKt2LightPsDirectional = 1,
  kKt2LightPsPoint = 2,           // normal, smooth
  kKt2LightPsSpot = 4,            // normal, smooth
  kKt2LightPsCylinder = 6,        // normal, smooth, edge normal, edge smooth
  kKt2LightPsSpotProjector = 10,  // normal, smooth
  kKt2LightPsDirectionalRadial = 12,  // normal, smooth
  kKt2LightPsDepthCopy = 14,      // "kt2_pixel_shader_light_depth_copy.pcg"
  kKt2LightPsShadowReceive = 15,  // "kt2_pixel_shader_shadow_receive.pcg"
  kKt2LightPsGbufferFromDepth = 16,  // "kt2_pixel_shader_light_gbuffer_from_depth.pcg"
  kKt2LightPsApplyDiffuse = 17,      // "kt2_pixel_shader_light_apply_diffuse.pcg"
  kKt2LightPsApplySpecular = 18,     // "kt2_pixel_shader_light_apply_specular.pcg"
  kKt2LightPsApplyDiffuseUnshadowed = 19,   // "kt2_pixel_shader_light_apply_diffuse_unshadowed.pcg"
  kKt2LightPsApplySpecularUnshadowed = 20,  // "kt2_pixel_shader_light_apply_specular_unshadowed.pcg"
  kKt2LightPsSun = 21,                      // "kt2_pixel_shader_light_sun.pcg"
  kKt2LightPixelShaderCount = 22,
};

extern const KtBuiltinShaderBlock kKt2LightVertexShaderBlocks[kKt2LightVertexShaderCount];
extern const KtBuiltinShaderBlock kKt2LightPixelShaderBlocks[kKt2LightPixelShaderCount];
