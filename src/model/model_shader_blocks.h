#pragma once
// The model renderer's resource images, compiled into the program: the shader
// set of shaders/ (packed by tools/shader_pack --model) and the dummy texture
// (tools/model_dummy_texture). Each shader image is "$CFH", one "$VSD",
// "$PSD" or "$CSD" item with its "$RSI", "$CT0".
#include <cstdint>

#include "resource/builtin_shader_blocks.h"

constexpr int32_t kKt2ModelDefaultShaderCount = 3;
constexpr int32_t kKt2ModelSkinningShaderCount = 28;

extern const KtBuiltinShaderBlock kKt2ModelVertexShaderBlocks[kKt2ModelDefaultShaderCount];
extern const KtBuiltinShaderBlock kKt2ModelPixelShaderBlocks[kKt2ModelDefaultShaderCount];
// 7 x (influences - 1) + (skinned elements - 1).
extern const KtBuiltinShaderBlock kKt2ModelSkinningComputeShaderBlocks[kKt2ModelSkinningShaderCount];
// 7 x (influences - 1) + layout number ("p" 0 to "pnttbb" 6).
extern const KtBuiltinShaderBlock kKt2ModelSkinningVertexShaderBlocks[kKt2ModelSkinningShaderCount];

// "$CFH", the "$TXR" item "dummytexture.bmp", "$CT0"; and its level data as a
// "$CMP" container (1,032 bytes expanded).
extern uint8_t kKt2ModelDummyTextureImage[];
extern const uint32_t kKt2ModelDummyTextureImageSize;
extern uint8_t kKt2ModelDummyTextureData[];
extern const uint32_t kKt2ModelDummyTextureDataSize;
