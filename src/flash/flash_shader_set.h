#pragma once
// The flash shader set: 3 vertex and 12 pixel shaders that flash shapes, 2D
// sprites and the bonus modes' screens share. Written in HLSL under shaders/,
// compiled to SPIR-V and packed into resource images at build time like the
// built-in set, made once at start-up and chosen by number.
#include <cstdint>

class Kt2VertexShader;
class Kt2PixelShader;

enum : int32_t {
  // Vertex shaders.
  kFlashVsBinaryAa = 0,    // position, colour; texture coordinate and its eight neighbours at +-"_kt_offset"
  kFlashVsAtMask = 1,      // second coordinate = (position - "mask_position_ex0") / (ex3 - ex0)
  kFlashVsParticle = 2,    // one instance record a particle expanded into its camera-facing quad
  kFlashVertexShaderCount = 3,
  // Pixel shaders ("_kt_color" is the colour add term).
  kFlashPsColor = 0,              // vertex colour + add
  kFlashPsTexture = 1,            // texture x vertex colour + add
  kFlashPsGrayScale = 2,
  kFlashPsAlphaTest = 3,          // discards below "_kt_alpha"
  kFlashPsGrayScaleAlphaTest = 4,
  kFlashPsAlphaReplace = 5,       // texture alpha ignored
  kFlashPsGrayScaleAlphaReplace = 6,
  kFlashPsAtMask = 7,             // alpha x mask texture, screen-rectangle clip, alpha test
  kFlashPsBinaryAa = 8,           // shaders 8-11: level-quantised edge filter for sprites and bonus screens
  kFlashPsBinaryAaAlphaReplace = 9,
  kFlashPsBinaryAaMul = 10,
  kFlashPsBinaryAaAlphaReplaceMul = 11,
  kFlashPixelShaderCount = 12,
};

// Makes the set (again: an earlier set is released first). A shader whose
// image does not read stays null and is logged; returns whether all were made.
bool CreateFlashShaders();
void ReleaseFlashShaders();
// Null before CreateFlashShaders and outside the range.
Kt2VertexShader* GetFlashVertexShader(int32_t n);
Kt2PixelShader* GetFlashPixelShader(int32_t n);
// The shader's name ("game_flash_pixel_shader_n_c_ct_1.pcg"...); null outside the range.
const char* GetFlashVertexShaderName(int32_t n);
const char* GetFlashPixelShaderName(int32_t n);

// The particles' two streams: stream 0 the four corners of a quad (direction
// x, y, z and texture coordinate, 20 bytes), stream 1 one record a particle
// (position x, y, z, size, packed colour; 20 bytes) stepping per instance.
// Made and released with the set; null before CreateFlashShaders.
class Kt2VertexDeclaration;
Kt2VertexDeclaration* GetFlashParticleDeclaration();
