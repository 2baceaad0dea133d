#pragma once
// The postprocess shaders' resource images, compiled into the program: written
// at build time by tools/shader_pack from the HLSL of shaders/ (see its README).
#include "resource/builtin_shader_blocks.h"

enum : int32_t {
  kPostprocessVsScreen = 0,       // "vertex_shader_postprocess_screen.vcg"
  kPostprocessVsScreenParam = 1,  // "vertex_shader_postprocess_screen_param.vcg"
  kPostprocessVsScreenWide = 2,   // "vertex_shader_postprocess_screen_wide.vcg"
  kPostprocessVertexShaderCount = 3,
  kPostprocessPsFxaa = 0,       // "pixel_shader_postprocess_fxaa.pcg"
  kPostprocessPsGaussBlur = 1,  // "pixel_shader_postprocess_gauss_blur.pcg"
  kPostprocessPsTouchFilter = 2,  // "pixel_shader_postprocess_touch_filter.pcg"
  kPostprocessPsFade = 3,         // "pixel_shader_postprocess_fade.pcg"
  kPostprocessPsColorFilter = 4,  // "pixel_shader_postprocess_color_filter.pcg"
  kPostprocessPsColorFilterMono = 5,      // "pixel_shader_postprocess_color_filter_mono.pcg"
  kPostprocessPsColorFilterNegative = 6,  // "pixel_shader_postprocess_color_filter_negative.pcg"
  kPostprocessPsBlendColorFilter = 7,          // "pixel_shader_postprocess_blend_color_filter.pcg"
  kPostprocessPsBlendColorFilterMono = 8,      // "pixel_shader_postprocess_blend_color_filter_mono.pcg"
  kPostprocessPsBlendColorFilterNegative = 9,  // "pixel_shader_postprocess_blend_color_filter_negative.pcg"
  kPostprocessPsDofBlur = 10,                  // "pixel_shader_postprocess_dof_blur.pcg"
  kPostprocessPsDof = 11,                      // "pixel_shader_postprocess_dof.pcg"
  kPostprocessPixelShaderCount = 12,
};

extern const KtBuiltinShaderBlock kPostprocessVertexShaderBlocks[kPostprocessVertexShaderCount];
extern const KtBuiltinShaderBlock kPostprocessPixelShaderBlocks[kPostprocessPixelShaderCount];
