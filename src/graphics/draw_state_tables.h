#pragma once
// The render state's packed codes (render_state.h: fixed state, sampler
// description, primitive types, vertex element formats) turned into the GPU
// layer's descriptions. Codes outside a table take the field's default.
#include <cstdint>

#include "platform/gpu/gpu_descs.h"
#include "graphics/render_state.h"

platform::GpuComparison KtDrawCompare(uint32_t code);        // 0 never .. 7 always
platform::GpuBlend KtDrawBlendFactor(uint32_t code);         // 0-14; 12 and 13 are one
platform::GpuBlendOp KtDrawBlendOp(uint32_t code);           // add, subtract, min, max, reverse subtract
platform::GpuStencilOp KtDrawStencilOp(uint32_t code);       // keep .. decrement with wrap
platform::GpuCullMode KtDrawCullMode(uint32_t code);         // none, front, back
platform::GpuAddressMode KtDrawAddressMode(uint32_t code);   // wrap, border, clamp, mirror
platform::GpuTopology KtDrawTopology(uint32_t primitive);     // 1-5; fans, quads and rectangles are triangle lists
// Filter index: minification + 2 x magnification + 4 x mip, plus 8 when the
// anisotropy is above 1; the index gives the three filters (8-15 anisotropic).
int32_t KtDrawFilterIndex(const KtSamplerDesc& desc);

// The three fixed-function descriptions of a fixed state. The blend factor
// colour is (byte 11, byte 8, byte 9, byte 10) / 255; the stencil reference is byte 20.
platform::GpuRasterizerDesc KtDrawRasterizerDesc(const KtFixedState& fixed);
platform::GpuBlendDesc KtDrawBlendDesc(const KtFixedState& fixed);
void KtDrawBlendFactorColor(const KtFixedState& fixed, float rgba[4]);
platform::GpuDepthStencilDesc KtDrawDepthStencilDesc(const KtFixedState& fixed);
inline uint32_t KtDrawStencilRef(const KtFixedState& fixed) { return fixed.bytes[20]; }

// Content keys of the three parts (the bytes each description reads; the blend
// factor and stencil reference are set with the state, not part of it).
uint64_t KtDrawRasterizerKey(const KtFixedState& fixed);
uint64_t KtDrawBlendKey(const KtFixedState& fixed);
uint64_t KtDrawDepthStencilKey(const KtFixedState& fixed);

// A sampler description for a texture of `levels` mip levels: LOD bias clamped
// to -16 .. 15.96875, minimum and maximum LOD limited to levels - 1, comparison
// never, border (0,0,0,0) or (1,1,1,1).
platform::GpuSamplerDesc KtDrawSamplerDesc(const KtSamplerDesc& desc, uint32_t levels);

// An engine vertex element format code (vertex_format.h) as a GPU element type
// and component count; false for codes the GPU layer has no type for (the
// 32-bit normalised families, three-component half floats, unknown codes).
bool KtDrawVertexFormat(int32_t format, platform::GpuVertexType* type, uint8_t* components);
