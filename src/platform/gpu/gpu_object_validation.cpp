// Direct3D 11's refusals for the drawing objects (see gpu_object_validation.h).
#include "platform/gpu/gpu_object_validation.h"

#include <cctype>
#include <cstring>

namespace platform {

namespace {

constexpr uint32_t kKnownBinds = kGpuBindShaderResource | kGpuBindVertexBuffer | kGpuBindIndexBuffer |
                                 kGpuBindConstantBuffer | kGpuBindUnorderedAccess | kGpuBindStreamOutput;
constexpr uint32_t kKnownBufferMisc = kGpuMiscBufferAllowRawViews | kGpuMiscBufferStructured;

bool ValidBlend(GpuBlend b) { return static_cast<uint32_t>(b) <= static_cast<uint32_t>(GpuBlend::kInvBlendFactor); }
bool ValidBlendOp(GpuBlendOp op) { return static_cast<uint32_t>(op) <= static_cast<uint32_t>(GpuBlendOp::kMax); }
// The alpha factors cannot name colour channels.
bool ColorFactor(GpuBlend b) {
  return b == GpuBlend::kSrcColor || b == GpuBlend::kInvSrcColor || b == GpuBlend::kDestColor ||
         b == GpuBlend::kInvDestColor;
}
bool ValidComparison(GpuComparison c) {
  return static_cast<uint32_t>(c) <= static_cast<uint32_t>(GpuComparison::kAlways);
}
bool ValidStencilFace(const GpuStencilFaceDesc& f) {
  auto op = [](GpuStencilOp o) { return static_cast<uint32_t>(o) <= static_cast<uint32_t>(GpuStencilOp::kDecr); };
  return op(f.fail) && op(f.depth_fail) && op(f.pass) && ValidComparison(f.func);
}

uint32_t ComponentBytes(GpuVertexType type) { return GpuVertexElementSize(type, 1); }

}  // namespace

const char* GpuValidateBufferDesc(const GpuBufferDesc& d, uint32_t max_size) {
  if (d.size == 0 || d.size > max_size) return "size";
  if (static_cast<uint32_t>(d.usage) > static_cast<uint32_t>(GpuUsage::kImmutable)) return "usage";
  if (d.bind & ~kKnownBinds) return "bind";
  if (d.misc & ~kKnownBufferMisc) return "misc";
  if (d.usage == GpuUsage::kStaging && d.bind != 0) return "staging buffers bind nothing";
  if ((d.usage == GpuUsage::kDynamic || d.usage == GpuUsage::kImmutable) &&
      (d.bind & (kGpuBindUnorderedAccess | kGpuBindStreamOutput)))
    return "the GPU cannot write a dynamic or immutable buffer";
  if (d.bind & kGpuBindConstantBuffer) {
    if (d.bind != kGpuBindConstantBuffer) return "a constant buffer binds nothing else";
    if (d.size % 16 != 0 || d.size > kGpuConstantBufferMaxBytes) return "constant buffer size";
    if (d.misc != 0) return "a constant buffer is neither raw nor structured";
  }
  const bool structured = (d.misc & kGpuMiscBufferStructured) != 0;
  const bool raw = (d.misc & kGpuMiscBufferAllowRawViews) != 0;
  if (structured && raw) return "structured and raw";
  if (structured) {
    if (d.stride == 0 || d.stride > 2048 || d.stride % 4 != 0 || d.size % d.stride != 0) return "structure stride";
    if (d.bind & (kGpuBindVertexBuffer | kGpuBindIndexBuffer)) return "a structured buffer as vertices or indices";
  }
  if (raw && !(d.bind & (kGpuBindShaderResource | kGpuBindUnorderedAccess))) return "raw views of an unviewed buffer";
  return nullptr;
}

namespace {

// The elements a raw or structured view of `buffer` covers.
const char* ResolveBufferView(const GpuBufferDesc& buffer, const GpuBufferViewDesc& desc, uint32_t* first,
                              uint32_t* count, uint32_t* element_bytes) {
  uint32_t bytes = 0;
  if (desc.raw) {
    if (!(buffer.misc & kGpuMiscBufferAllowRawViews)) return "the buffer allows no raw views";
    bytes = 4;
  } else if (buffer.misc & kGpuMiscBufferStructured) {
    bytes = buffer.stride;
  } else {
    return "neither raw nor structured";
  }
  const uint32_t total = buffer.size / bytes;
  if (desc.first_element >= total) return "first element";
  const uint32_t n = desc.element_count ? desc.element_count : total - desc.first_element;
  if (n > total - desc.first_element) return "element count";
  *first = desc.first_element;
  *count = n;
  *element_bytes = bytes;
  return nullptr;
}

}  // namespace

const char* GpuValidateUnorderedAccessViewDesc(const GpuBufferDesc& buffer, const GpuUnorderedAccessViewDesc& desc,
                                               uint32_t* first, uint32_t* count, uint32_t* element_bytes) {
  if (!(buffer.bind & kGpuBindUnorderedAccess)) return "not an unordered-access buffer";
  return ResolveBufferView(buffer, desc, first, count, element_bytes);
}

const char* GpuValidateBufferShaderResourceViewDesc(const GpuBufferDesc& buffer, const GpuBufferViewDesc& desc,
                                                    uint32_t* first, uint32_t* count, uint32_t* element_bytes) {
  if (!(buffer.bind & kGpuBindShaderResource)) return "not a shader-resource buffer";
  return ResolveBufferView(buffer, desc, first, count, element_bytes);
}

const char* GpuValidateStreamOutputEntries(const GpuStreamOutputEntry* entries, uint32_t count) {
  if (count == 0 || entries == nullptr) return "no entries";
  if (count > kGpuStreamOutputEntryLimit) return "too many entries";
  for (uint32_t i = 0; i < count; ++i) {
    const GpuStreamOutputEntry& e = entries[i];
    if (e.stream != 0) return "stream";
    if (e.semantic.empty()) return "no semantic";
    if (e.component_count < 1 || e.start_component + e.component_count > 4) return "components";
    if (e.slot >= kGpuStreamOutputSlots) return "slot";
    for (uint32_t j = 0; j < i; ++j) {
      if (entries[j].semantic_index == e.semantic_index && GpuSemanticEquals(entries[j].semantic, e.semantic) &&
          entries[j].start_component < e.start_component + e.component_count &&
          e.start_component < entries[j].start_component + entries[j].component_count)
        return "an output written twice";
    }
  }
  return nullptr;
}

const char* GpuValidateInputElement(const GpuInputElementDesc& e) {
  if (e.semantic.empty()) return "no semantic";
  for (char c : e.semantic) {
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return "semantic";
  }
  if (static_cast<uint32_t>(e.type) > static_cast<uint32_t>(GpuVertexType::kUnorm16)) return "type";
  if (e.components < 1 || e.components > 4) return "components";
  const uint32_t bytes = ComponentBytes(e.type);
  if (e.components == 3 && bytes != 4) return "three components of a type narrower than 32 bits";
  if (e.bgra && !(e.type == GpuVertexType::kUnorm8 && e.components == 4)) return "bgra takes four unorm8";
  if (e.slot >= kGpuVertexBufferSlots) return "slot";
  if (e.offset % (bytes < 4 ? bytes : 4) != 0) return "offset alignment";
  if (!e.per_instance && e.instance_step != 0) return "instance step of per-vertex data";
  return nullptr;
}

const char* GpuValidateInputElements(const GpuInputElementDesc* elements, uint32_t count, uint32_t* bad) {
  *bad = 0;
  if (count > kGpuInputElementLimit) return "too many elements";
  if (count != 0 && elements == nullptr) return "no elements";
  for (uint32_t i = 0; i < count; ++i) {
    *bad = i;
    if (const char* problem = GpuValidateInputElement(elements[i])) return problem;
    for (uint32_t j = 0; j < i; ++j) {
      if (elements[i].semantic_index == elements[j].semantic_index &&
          GpuSemanticEquals(elements[i].semantic, elements[j].semantic))
        return "semantic given twice";
    }
  }
  return nullptr;
}

bool GpuSemanticEquals(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

const GpuShaderInput* GpuFindUnmatchedInput(const GpuInputElementDesc* elements, uint32_t count,
                                            const std::vector<GpuShaderInput>& inputs) {
  for (const GpuShaderInput& input : inputs) {
    bool found = false;
    for (uint32_t i = 0; i < count && !found; ++i)
      found =
          elements[i].semantic_index == input.semantic_index && GpuSemanticEquals(elements[i].semantic, input.semantic);
    if (!found) return &input;
  }
  return nullptr;
}

const char* GpuValidateBlendDesc(const GpuBlendDesc& desc) {
  for (const GpuRenderTargetBlendDesc& t : desc.target) {
    if (!ValidBlend(t.src) || !ValidBlend(t.dest) || !ValidBlend(t.src_alpha) || !ValidBlend(t.dest_alpha) ||
        !ValidBlendOp(t.op) || !ValidBlendOp(t.op_alpha))
      return "blend factor or operation";
    if (ColorFactor(t.src_alpha) || ColorFactor(t.dest_alpha)) return "a colour factor for alpha";
    if (t.write_mask & ~kGpuColorWriteAll) return "write mask";
  }
  return nullptr;
}

const char* GpuValidateDepthStencilDesc(const GpuDepthStencilDesc& desc) {
  if (!ValidComparison(desc.depth_func)) return "depth comparison";
  if (!ValidStencilFace(desc.front) || !ValidStencilFace(desc.back)) return "stencil operation";
  return nullptr;
}

const char* GpuValidateRasterizerDesc(const GpuRasterizerDesc& desc) {
  if (static_cast<uint32_t>(desc.fill) > static_cast<uint32_t>(GpuFillMode::kWireframe)) return "fill mode";
  if (static_cast<uint32_t>(desc.cull) > static_cast<uint32_t>(GpuCullMode::kBack)) return "cull mode";
  return nullptr;
}

const char* GpuResolveTextureRegion(const GpuTextureDesc& t, uint32_t subresource, const GpuRect* rect,
                                    GpuTextureRegion* region) {
  if (t.usage != GpuUsage::kDefault) return "not a default-usage texture";
  if (GpuFormatIsDepth(t.format) || (t.bind & kGpuBindDepthStencil)) return "a depth texture";
  if (t.mip_levels == 0 || subresource >= t.mip_levels * t.array_size) return "subresource";
  const uint32_t mip = subresource % t.mip_levels;
  const uint32_t width = GpuMipSize(t.width, mip), height = GpuMipSize(t.height, mip);
  GpuRect r{0, 0, static_cast<int32_t>(width), static_cast<int32_t>(height)};
  if (rect != nullptr) r = *rect;
  if (r.left < 0 || r.top < 0 || r.right <= r.left || r.bottom <= r.top || r.right > static_cast<int32_t>(width) ||
      r.bottom > static_cast<int32_t>(height))
    return "rectangle";
  if (GpuFormatIsCompressed(t.format)) {
    // Whole blocks, except where a block runs past the level's edge.
    auto edge = [](int32_t v, uint32_t size) { return v % 4 == 0 || static_cast<uint32_t>(v) == size; };
    if (r.left % 4 != 0 || r.top % 4 != 0 || !edge(r.right, width) || !edge(r.bottom, height))
      return "rectangle off the block edges";
  }
  region->pitch = GpuFormatRowPitch(t.format, width);
  region->rows = GpuFormatRowCount(t.format, static_cast<uint32_t>(r.bottom)) -
                 GpuFormatRowCount(t.format, static_cast<uint32_t>(r.top));
  region->row_bytes = GpuFormatRowPitch(t.format, static_cast<uint32_t>(r.right)) -
                      GpuFormatRowPitch(t.format, static_cast<uint32_t>(r.left));
  region->offset = uint64_t{GpuFormatRowCount(t.format, static_cast<uint32_t>(r.top))} * region->pitch +
                   GpuFormatRowPitch(t.format, static_cast<uint32_t>(r.left));
  return nullptr;
}

}  // namespace platform
