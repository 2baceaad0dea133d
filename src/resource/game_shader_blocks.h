#pragma once
// The game shader set's resource images, compiled into the program: written at
// build time by tools/shader_pack from the HLSL of game_shaders/ (see its README).
#include "resource/builtin_shader_blocks.h"
#include "resource/game_shader_set.h"

extern const KtBuiltinShaderBlock kGameShaderSetVertexBlocks[GameShaderSet::kVertexShaderCount];
extern const KtBuiltinShaderBlock kGameShaderSetPixelBlocks[GameShaderSet::kPixelShaderCount];
