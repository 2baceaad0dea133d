#pragma once
// The text layer's own vertex shaders, compiled into the program: written at
// build time by tools/shader_pack from shaders/text_shader_list.txt.
#include <cstdint>

#include "resource/builtin_shader_blocks.h"

inline constexpr int32_t kTextVertexShaderCount = 1;
extern const KtBuiltinShaderBlock kTextVertexShaderBlocks[kTextVertexShaderCount];
