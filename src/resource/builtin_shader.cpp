#include "resource/builtin_shader.h"

#include <cstdio>

#include "resource/pixel_shader.h"
#include "resource/shader.h"

namespace {

Kt2VertexShader* g_vertex[kKtBuiltinVertexShaderCount] = {};
Kt2PixelShader* g_pixel[kKtBuiltinPixelShaderCount] = {};

template <class T>
T* Build(const KtBuiltinShaderBlock& block, const char* stage, int32_t n) {
  char what[48];
  std::snprintf(what, sizeof(what), "built-in %s shader %d", stage, static_cast<int>(n));
  return KtMakeShaderFromBlock<T>(block, what);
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
