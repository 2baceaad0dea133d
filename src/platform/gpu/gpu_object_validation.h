#pragma once
// What Direct3D 11 refuses when the drawing objects are made or written, in
// one place for every backend: each check gives null when the request is
// fine, else a few words saying why not (for the refusal's log line).
// Not for code outside the GPU layer.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gpu/gpu_descs.h"
#include "platform/gpu/gpu_shader_module.h"

namespace platform {

// Viewports and scissor rectangles a context keeps (Direct3D 11's count).
constexpr uint32_t kGpuViewportSlots = 16;
// Elements of one input layout (Direct3D 11's limit).
constexpr uint32_t kGpuInputElementLimit = 32;
// Bytes of one constant buffer (4096 sixteen-byte registers).
constexpr uint32_t kGpuConstantBufferMaxBytes = 65536;

const char* GpuValidateBufferDesc(const GpuBufferDesc& desc, uint32_t max_size);
// A view of `buffer` as `desc` asks for it; `*first` and `*count` get the
// elements it covers and `*element_bytes` their size.
// A shader-resource view of a structured or raw buffer, the same way.
const char* GpuValidateBufferShaderResourceViewDesc(const GpuBufferDesc& buffer, const GpuBufferViewDesc& desc,
                                                    uint32_t* first, uint32_t* count, uint32_t* element_bytes);
// Stream-output entries: a semantic, components inside 0-3, a slot below
// kGpuStreamOutputSlots, stream 0 (the one stream there is), and no slot
// that overlaps another entry's components of the same output.
const char* GpuValidateStreamOutputEntries(const GpuStreamOutputEntry* entries, uint32_t count);
const char* GpuValidateUnorderedAccessViewDesc(const GpuBufferDesc& buffer, const GpuUnorderedAccessViewDesc& desc,
                                               uint32_t* first, uint32_t* count, uint32_t* element_bytes);
// One element on its own: components 1-4 (3 only for 32-bit types), bgra only
// for four unorm8, slot below 16, an offset aligned to its component size (at
// most 4), a per-vertex element with no instance step.
const char* GpuValidateInputElement(const GpuInputElementDesc& element);
// Every element, and no semantic given twice; `*bad` gets the index of the
// element at fault.
const char* GpuValidateInputElements(const GpuInputElementDesc* elements, uint32_t count, uint32_t* bad);
// Semantic names compare without case, as in Direct3D.
bool GpuSemanticEquals(const std::string& a, const std::string& b);
// The first input the vertex shader reads that no element gives (matched by
// semantic and index, as Direct3D matches a layout against its shader); null
// when every input has one.
const GpuShaderInput* GpuFindUnmatchedInput(const GpuInputElementDesc* elements, uint32_t count,
                                            const std::vector<GpuShaderInput>& inputs);
const char* GpuValidateBlendDesc(const GpuBlendDesc& desc);
const char* GpuValidateDepthStencilDesc(const GpuDepthStencilDesc& desc);
const char* GpuValidateRasterizerDesc(const GpuRasterizerDesc& desc);

// The part of a texture subresource an UpdateTexture call rewrites: `rows` rows
// (block rows for compressed formats) of `row_bytes`, starting at byte
// `offset` of the packed subresource whose rows are `pitch` apart.
struct GpuTextureRegion {
  uint32_t rows = 0;
  uint32_t row_bytes = 0;
  uint32_t pitch = 0;
  uint64_t offset = 0;
};
// Default-usage, non-depth textures only; the rectangle (null: the whole
// subresource) inside it and on block edges for compressed formats.
const char* GpuResolveTextureRegion(const GpuTextureDesc& texture, uint32_t subresource, const GpuRect* rect,
                                    GpuTextureRegion* region);

}  // namespace platform
