#pragma once
// The engine's built-in shaders: 66 vertex and 56 pixel shaders for what it
// draws without model resources (2D primitives, transformed primitives, point
// sprites, light passes, debug models, text, movies, cube-map views), made at
// start-up from the images in builtin_shader_blocks.h by the "ShaderEmbedded"
// module and chosen by number.
#include <cstdint>
#include <new>

#include "kernel/log.h"
#include "resource/builtin_shader_blocks.h"

class Kt2VertexShader;
class Kt2PixelShader;

// A shader item (Kt2VertexShader or Kt2PixelShader) set up from a packed
// block; null and one log line "<what> could not be made" when it does not
// read. Setting up relocates the block in place, so callers that may race
// hold KtResourceBuildLock.
template <class T>
T* KtMakeShaderFromBlock(const KtBuiltinShaderBlock& block, const char* what) {
  T* shader = new (std::nothrow) T;
  if (shader != nullptr && shader->Setup(block.image, block.size)) return shader;
  KtLog(KtLogLevel::kError, "%s could not be made", what);
  delete shader;
  return nullptr;
}

// Entry n of the tables (0 to 65, 0 to 55); null before BuildBuiltinShaders and outside the range.
Kt2VertexShader* GetBuiltinVertexShader(int32_t n);
Kt2PixelShader* GetBuiltinPixelShader(int32_t n);

// The "ShaderEmbedded" module's SoftInit and SoftFinal. Building again first
// releases what an earlier build made. A shader whose image does not read is
// left null and logged.
void BuildBuiltinShaders();
void ReleaseBuiltinShaders();
