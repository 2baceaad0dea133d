#pragma once
// The built-in shaders' resource images, compiled into the program: written at
// build time by tools/shader_pack from the HLSL of builtin_shaders/ (see its
// README). Each is "$CFH", one "$VSD" or "$PSD" item with its "$RSI", "$CT0".
#include <cstdint>

struct KtBuiltinShaderBlock {
  uint8_t* image;  // writable: items relocate their "$RSI" in place when read
  uint32_t size;
};

constexpr int32_t kKtBuiltinVertexShaderCount = 66;
constexpr int32_t kKtBuiltinPixelShaderCount = 56;

extern const KtBuiltinShaderBlock kKtBuiltinVertexShaderBlocks[kKtBuiltinVertexShaderCount];
extern const KtBuiltinShaderBlock kKtBuiltinPixelShaderBlocks[kKtBuiltinPixelShaderCount];
