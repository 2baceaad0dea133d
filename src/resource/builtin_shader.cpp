#include "resource/builtin_shader.h"

#include <new>

#include "kernel/log.h"
#include "resource/builtin_shader_blocks.h"
#include "resource/pixel_shader.h"
#include "resource/shader.h"

namespace {

Kt2VertexShader* g_vertex[kKtBuiltinVertexShaderCount] = {};
Kt2PixelShader* g_pixel[kKtBuiltinPixelShaderCount] = {};

template <class T>
T* Build(const KtBuiltinShaderBlock& block, const char* stage, int32_t n) {
  T* shader = new (std::nothrow) T;
  if (shader != nullptr && shader->Setup(block.image, block.size)) return shader;
  KtLog(KtLogLevel::kError, "built-in %s shader %d could not be made", stage, n);
  delete shader;
  return nullptr;
}

}  // namespace

Kt2VertexShader* GetBuiltinVertexShader(int32_t n) {
  return n >= 0 && n < kKtBuiltinVertexShaderCount ? g_vertex[n] : nullptr;
}

Kt2PixelShader* GetBuiltinPixelShader(int32_t n) {
  return n >= 0 && n < kKtBuiltinPixelShaderCount ? g_pixel[n] : nullptr;
}

void BuildBuiltinShaders() {
  ReleaseBuiltinShaders();
  for (int32_t n = 0; n < kKtBuiltinVertexShaderCount; ++n)
    g_vertex[n] = Build<Kt2VertexShader>(kKtBuiltinVertexShaderBlocks[n], "vertex", n);
  for (int32_t n = 0; n < kKtBuiltinPixelShaderCount; ++n)
    g_pixel[n] = Build<Kt2PixelShader>(kKtBuiltinPixelShaderBlocks[n], "pixel", n);
}

void ReleaseBuiltinShaders() {
  for (Kt2VertexShader*& shader : g_vertex) {
    delete shader;
    shader = nullptr;
  }
  for (Kt2PixelShader*& shader : g_pixel) {
    delete shader;
    shader = nullptr;
  }
}
