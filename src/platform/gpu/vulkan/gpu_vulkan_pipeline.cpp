// The Vulkan backend's draw-state objects: fixed-function states, shaders,
// input layouts, descriptor-set layouts and pipelines. A pipeline is made once
// per distinct state (keyed by ids of the objects it is made from) and the
// driver's pipeline cache is kept in a file between runs.

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "platform/file.h"
#include "platform/gpu/gpu_object_validation.h"
#include "platform/gpu/gpu_shader_module.h"
#include "platform/gpu/vulkan/gpu_vulkan.h"

namespace platform {
namespace {

constexpr uint32_t kSamplerBase = 16, kViewBase = 32, kUavBase = 160;
constexpr char kCacheMagic[8] = {'Q', '7', 'V', 'K', 'P', 'C', '0', '1'};
constexpr size_t kCacheHeader = 8 + 4 + 4 + VK_UUID_SIZE + 8 + 8;

uint64_t Fnv(const void* data, size_t size, uint64_t hash = 1469598103934665603ull) {
  const auto* p = static_cast<const uint8_t*>(data);
  for (size_t i = 0; i < size; ++i) hash = (hash ^ p[i]) * 1099511628211ull;
  return hash;
}

VkBlendFactor ToVk(GpuBlend blend) {
  static constexpr VkBlendFactor kTable[] = {
      VK_BLEND_FACTOR_ZERO,      VK_BLEND_FACTOR_ONE,
      VK_BLEND_FACTOR_SRC_COLOR, VK_BLEND_FACTOR_ONE_MINUS_SRC_COLOR,
      VK_BLEND_FACTOR_SRC_ALPHA, VK_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA,
      VK_BLEND_FACTOR_DST_ALPHA, VK_BLEND_FACTOR_ONE_MINUS_DST_ALPHA,
      VK_BLEND_FACTOR_DST_COLOR, VK_BLEND_FACTOR_ONE_MINUS_DST_COLOR,
      VK_BLEND_FACTOR_SRC_ALPHA_SATURATE, VK_BLEND_FACTOR_CONSTANT_COLOR,
      VK_BLEND_FACTOR_ONE_MINUS_CONSTANT_COLOR};
  const auto i = static_cast<size_t>(blend);
  return i < std::size(kTable) ? kTable[i] : VK_BLEND_FACTOR_ONE;
}

// Our comparison, blend-operation and stencil-operation enums follow Vulkan's order.
VkCompareOp ToVk(GpuComparison c) { return static_cast<VkCompareOp>(std::min<uint32_t>(static_cast<uint32_t>(c), 7)); }
VkBlendOp ToVk(GpuBlendOp op) { return static_cast<VkBlendOp>(std::min<uint32_t>(static_cast<uint32_t>(op), 4)); }
VkStencilOp ToVk(GpuStencilOp op) { return static_cast<VkStencilOp>(std::min<uint32_t>(static_cast<uint32_t>(op), 7)); }

VkStencilOpState ToVk(const GpuStencilFaceDesc& face, const GpuDepthStencilDesc& desc) {
  VkStencilOpState s{};
  s.failOp = ToVk(face.fail);
  s.passOp = ToVk(face.pass);
  s.depthFailOp = ToVk(face.depth_fail);
  s.compareOp = ToVk(face.func);
  s.compareMask = desc.stencil_read_mask;
  s.writeMask = desc.stencil_write_mask;
  return s;
}

VkFormat VertexFormat(const GpuInputElementDesc& e) {
  const uint32_t n = e.components;
  if (n < 1 || n > 4) return VK_FORMAT_UNDEFINED;
  if (e.bgra) return e.type == GpuVertexType::kUnorm8 && n == 4 ? VK_FORMAT_B8G8R8A8_UNORM : VK_FORMAT_UNDEFINED;
  auto pick = [n](VkFormat one, VkFormat two, VkFormat three, VkFormat four) {
    const VkFormat f[] = {one, two, three, four};
    return f[n - 1];
  };
  const bool wide = e.type == GpuVertexType::kFloat32 || e.type == GpuVertexType::kSint32 ||
                    e.type == GpuVertexType::kUint32;
  if (n == 3 && !wide) return VK_FORMAT_UNDEFINED;
  switch (e.type) {
    case GpuVertexType::kFloat32:
      return pick(VK_FORMAT_R32_SFLOAT, VK_FORMAT_R32G32_SFLOAT, VK_FORMAT_R32G32B32_SFLOAT,
                  VK_FORMAT_R32G32B32A32_SFLOAT);
    case GpuVertexType::kSint32:
      return pick(VK_FORMAT_R32_SINT, VK_FORMAT_R32G32_SINT, VK_FORMAT_R32G32B32_SINT, VK_FORMAT_R32G32B32A32_SINT);
    case GpuVertexType::kUint32:
      return pick(VK_FORMAT_R32_UINT, VK_FORMAT_R32G32_UINT, VK_FORMAT_R32G32B32_UINT, VK_FORMAT_R32G32B32A32_UINT);
    case GpuVertexType::kFloat16:
      return pick(VK_FORMAT_R16_SFLOAT, VK_FORMAT_R16G16_SFLOAT, VK_FORMAT_UNDEFINED, VK_FORMAT_R16G16B16A16_SFLOAT);
    case GpuVertexType::kSint8:
      return pick(VK_FORMAT_R8_SINT, VK_FORMAT_R8G8_SINT, VK_FORMAT_UNDEFINED, VK_FORMAT_R8G8B8A8_SINT);
    case GpuVertexType::kSint16:
      return pick(VK_FORMAT_R16_SINT, VK_FORMAT_R16G16_SINT, VK_FORMAT_UNDEFINED, VK_FORMAT_R16G16B16A16_SINT);
    case GpuVertexType::kSnorm8:
      return pick(VK_FORMAT_R8_SNORM, VK_FORMAT_R8G8_SNORM, VK_FORMAT_UNDEFINED, VK_FORMAT_R8G8B8A8_SNORM);
    case GpuVertexType::kSnorm16:
      return pick(VK_FORMAT_R16_SNORM, VK_FORMAT_R16G16_SNORM, VK_FORMAT_UNDEFINED, VK_FORMAT_R16G16B16A16_SNORM);
    case GpuVertexType::kUint8:
      return pick(VK_FORMAT_R8_UINT, VK_FORMAT_R8G8_UINT, VK_FORMAT_UNDEFINED, VK_FORMAT_R8G8B8A8_UINT);
    case GpuVertexType::kUint16:
      return pick(VK_FORMAT_R16_UINT, VK_FORMAT_R16G16_UINT, VK_FORMAT_UNDEFINED, VK_FORMAT_R16G16B16A16_UINT);
    case GpuVertexType::kUnorm8:
      return pick(VK_FORMAT_R8_UNORM, VK_FORMAT_R8G8_UNORM, VK_FORMAT_UNDEFINED, VK_FORMAT_R8G8B8A8_UNORM);
    case GpuVertexType::kUnorm16:
      return pick(VK_FORMAT_R16_UNORM, VK_FORMAT_R16G16_UNORM, VK_FORMAT_UNDEFINED, VK_FORMAT_R16G16B16A16_UNORM);
  }
  return VK_FORMAT_UNDEFINED;
}

bool SameSemantic(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
         });
}

template <class T, class U>
GpuPtr<T> Downcast(GpuPtr<U> object) {
  return GpuPtr<T>::Adopt(static_cast<T*>(object.Detach()));
}

std::string CacheFolder() {
  const char* xdg = std::getenv("XDG_CACHE_HOME");
  std::string base;
  if (xdg != nullptr && xdg[0] == '/') {
    base = xdg;
  } else {
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] == 0) return {};
    base = std::string(home) + "/.cache";
  }
  return base + "/briselvekto-q7";
}

}  // namespace

// ---------------------------------------------------------------------------
// States

VulkanBlendState::VulkanBlendState(const GpuBlendDesc& desc, uint32_t id) : GpuBlendState(desc), id(id) {
  for (uint32_t i = 0; i < kGpuRenderTargetSlots; ++i) {
    const GpuRenderTargetBlendDesc& t = desc.target[desc.independent_blend ? i : 0];
    VkPipelineColorBlendAttachmentState& a = targets[i];
    a = {};
    a.blendEnable = t.enable ? VK_TRUE : VK_FALSE;
    a.srcColorBlendFactor = ToVk(t.src);
    a.dstColorBlendFactor = ToVk(t.dest);
    a.colorBlendOp = ToVk(t.op);
    a.srcAlphaBlendFactor = ToVk(t.src_alpha);
    a.dstAlphaBlendFactor = ToVk(t.dest_alpha);
    a.alphaBlendOp = ToVk(t.op_alpha);
    a.colorWriteMask = t.write_mask & kGpuColorWriteAll;  // the same bits
  }
}

VulkanDepthStencilState::VulkanDepthStencilState(const GpuDepthStencilDesc& desc, uint32_t id)
    : GpuDepthStencilState(desc), id(id) {
  info = VkStruct<VkPipelineDepthStencilStateCreateInfo>(VK_STRUCTURE_TYPE_PIPELINE_DEPTH_STENCIL_STATE_CREATE_INFO);
  info.depthTestEnable = desc.depth_enable;
  info.depthWriteEnable = desc.depth_enable && desc.depth_write;
  info.depthCompareOp = ToVk(desc.depth_func);
  info.stencilTestEnable = desc.stencil_enable;
  info.front = ToVk(desc.front, desc);
  info.back = ToVk(desc.back, desc);
  info.maxDepthBounds = 1.0f;
}

VulkanRasterizerState::VulkanRasterizerState(const GpuRasterizerDesc& desc, uint32_t id)
    : GpuRasterizerState(desc), id(id) {
  info = VkStruct<VkPipelineRasterizationStateCreateInfo>(VK_STRUCTURE_TYPE_PIPELINE_RASTERIZATION_STATE_CREATE_INFO);
  info.polygonMode = desc.fill == GpuFillMode::kWireframe ? VK_POLYGON_MODE_LINE : VK_POLYGON_MODE_FILL;
  info.cullMode = desc.cull == GpuCullMode::kNone    ? VK_CULL_MODE_NONE
                  : desc.cull == GpuCullMode::kFront ? VK_CULL_MODE_FRONT_BIT
                                                     : VK_CULL_MODE_BACK_BIT;
  // The viewport's negative height mirrors y, which mirrors the winding as well.
  info.frontFace = desc.front_counter_clockwise ? VK_FRONT_FACE_COUNTER_CLOCKWISE : VK_FRONT_FACE_CLOCKWISE;
  info.depthBiasEnable = desc.depth_bias != 0 || desc.slope_scaled_depth_bias != 0.0f;
  info.depthBiasConstantFactor = static_cast<float>(desc.depth_bias);
  info.depthBiasClamp = desc.depth_bias_clamp;
  info.depthBiasSlopeFactor = desc.slope_scaled_depth_bias;
  info.lineWidth = 1.0f;
}

uint32_t VulkanDevice::Intern(const void* bytes, size_t size) {
  std::lock_guard<std::mutex> lock(intern_mutex_);
  auto [it, added] = interned_.emplace(std::string(static_cast<const char*>(bytes), size),
                                       static_cast<uint32_t>(interned_.size() + 1));
  return it->second;
}

GpuPtr<GpuBlendState> VulkanDevice::CreateBlendState(const GpuBlendDesc& desc) {
  if (GpuValidateBlendDesc(desc) != nullptr) return nullptr;
  uint8_t bytes[3 + 8 * kGpuRenderTargetSlots] = {'B', desc.alpha_to_coverage, desc.independent_blend};
  for (uint32_t i = 0; i < kGpuRenderTargetSlots; ++i) {
    const GpuRenderTargetBlendDesc& t = desc.target[i];
    const uint8_t row[8] = {t.enable,
                            static_cast<uint8_t>(t.src),
                            static_cast<uint8_t>(t.dest),
                            static_cast<uint8_t>(t.op),
                            static_cast<uint8_t>(t.src_alpha),
                            static_cast<uint8_t>(t.dest_alpha),
                            static_cast<uint8_t>(t.op_alpha),
                            t.write_mask};
    std::memcpy(bytes + 3 + 8 * i, row, 8);
  }
  const size_t size = desc.independent_blend ? sizeof(bytes) : 3 + 8;  // one target stands for all
  return GpuPtr<GpuBlendState>::Adopt(new VulkanBlendState(desc, Intern(bytes, size)));
}

GpuPtr<GpuDepthStencilState> VulkanDevice::CreateDepthStencilState(const GpuDepthStencilDesc& desc) {
  if (GpuValidateDepthStencilDesc(desc) != nullptr) return nullptr;
  auto face = [](const GpuStencilFaceDesc& f) {
    return static_cast<uint8_t>(static_cast<uint32_t>(f.fail) | static_cast<uint32_t>(f.depth_fail) << 3 |
                                static_cast<uint32_t>(f.pass) << 6);
  };
  const uint8_t bytes[] = {'D',
                           desc.depth_enable,
                           desc.depth_write,
                           static_cast<uint8_t>(desc.depth_func),
                           desc.stencil_enable,
                           desc.stencil_read_mask,
                           desc.stencil_write_mask,
                           face(desc.front),
                           static_cast<uint8_t>(desc.front.func),
                           face(desc.back),
                           static_cast<uint8_t>(desc.back.func)};
  return GpuPtr<GpuDepthStencilState>::Adopt(new VulkanDepthStencilState(desc, Intern(bytes, sizeof(bytes))));
}

GpuPtr<GpuRasterizerState> VulkanDevice::CreateRasterizerState(const GpuRasterizerDesc& desc) {
  if (GpuValidateRasterizerDesc(desc) != nullptr) return nullptr;
  uint8_t bytes[1 + 4 + 12] = {'R', static_cast<uint8_t>(desc.fill), static_cast<uint8_t>(desc.cull),
                               desc.front_counter_clockwise, desc.depth_clip};
  // Scissor, multisample and line antialiasing do not reach the pipeline.
  std::memcpy(bytes + 5, &desc.depth_bias, 4);
  std::memcpy(bytes + 9, &desc.depth_bias_clamp, 4);
  std::memcpy(bytes + 13, &desc.slope_scaled_depth_bias, 4);
  return GpuPtr<GpuRasterizerState>::Adopt(new VulkanRasterizerState(desc, Intern(bytes, sizeof(bytes))));
}

GpuPtr<GpuQuery> VulkanDevice::CreateQuery(GpuQueryType type) {
  if (type != GpuQueryType::kEvent) return nullptr;
  return GpuPtr<GpuQuery>::Adopt(new VulkanQuery(type));
}

// ---------------------------------------------------------------------------
// Shaders and input layouts

bool VulkanShaderSignature::operator<(const VulkanShaderSignature& o) const {
  return std::tie(constant_buffers, samplers, views[0], views[1], buffer_views[0], buffer_views[1], uavs) <
         std::tie(o.constant_buffers, o.samplers, o.views[0], o.views[1], o.buffer_views[0], o.buffer_views[1],
                  o.uavs);
}

VulkanShaderSignature VulkanReadSignature(const std::vector<uint32_t>& spirv) {
  VulkanShaderSignature s;
  constexpr uint32_t kOpDecorate = 71, kDecorationBinding = 33;
  // A view slot read as a buffer (StructuredBuffer, ByteAddressBuffer) is a
  // variable in the storage-buffer class, or a uniform whose block is a
  // BufferBlock, as glslang writes them for older SPIR-V versions.
  constexpr uint32_t kOpTypePointer = 32, kOpVariable = 59, kDecorationBufferBlock = 3;
  constexpr uint32_t kStorageUniform = 2, kStorageBuffer = 12;
  std::unordered_map<uint32_t, uint32_t> view_bindings;  // variable id -> view slot
  std::unordered_map<uint32_t, uint32_t> pointee;        // pointer type id -> pointee type id
  std::unordered_map<uint32_t, std::pair<uint32_t, uint32_t>> variables;  // id -> (pointer type, storage class)
  std::unordered_set<uint32_t> buffer_blocks;
  for (size_t i = 5; i < spirv.size();) {
    const uint32_t n = spirv[i] >> 16, code = spirv[i] & 0xffff;
    if (n == 0 || i + n > spirv.size()) break;
    if (code == kOpDecorate && n >= 3 && spirv[i + 2] == kDecorationBufferBlock) buffer_blocks.insert(spirv[i + 1]);
    if (code == kOpDecorate && n >= 4 && spirv[i + 2] == kDecorationBinding && spirv[i + 3] >= kViewBase &&
        spirv[i + 3] < kViewBase + kGpuShaderResourceSlots)
      view_bindings[spirv[i + 1]] = spirv[i + 3] - kViewBase;
    if (code == kOpTypePointer && n >= 4) pointee[spirv[i + 1]] = spirv[i + 3];
    if (code == kOpVariable && n >= 4) variables[spirv[i + 2]] = {spirv[i + 1], spirv[i + 3]};
    i += n;
  }
  for (const auto& [id, slot] : view_bindings) {
    auto v = variables.find(id);
    if (v == variables.end()) continue;
    auto p = pointee.find(v->second.first);
    const bool buffer = v->second.second == kStorageBuffer ||
                        (v->second.second == kStorageUniform && p != pointee.end() && buffer_blocks.count(p->second));
    if (buffer) s.buffer_views[slot / 64] |= uint64_t{1} << (slot % 64);
  }
  for (size_t i = 5; i < spirv.size();) {
    const uint32_t words = spirv[i] >> 16, op = spirv[i] & 0xffff;
    if (words == 0 || i + words > spirv.size()) break;
    constexpr uint32_t kDecorationBuiltIn = 11, kBuiltInVertexIndex = 42;
    if (op == kOpDecorate && words >= 4 && spirv[i + 2] == kDecorationBuiltIn && spirv[i + 3] == kBuiltInVertexIndex)
      s.vertex_index = true;
    if (op == kOpDecorate && words >= 4 && spirv[i + 2] == kDecorationBinding) {
      const uint32_t b = spirv[i + 3];
      if (b < kGpuConstantBufferSlots)
        s.constant_buffers |= 1u << b;
      else if (b >= kSamplerBase && b < kSamplerBase + kGpuSamplerSlots)
        s.samplers |= 1u << (b - kSamplerBase);
      else if (b >= kViewBase && b < kViewBase + kGpuShaderResourceSlots)
        s.views[(b - kViewBase) / 64] |= uint64_t{1} << ((b - kViewBase) % 64);
      else if (b >= kUavBase && b < kUavBase + kGpuUnorderedAccessSlots)
        s.uavs |= 1u << (b - kUavBase);
    }
    i += words;
  }
  return s;
}

bool VulkanDevice::PrepareStage(const void* byte_code, size_t size, GpuShaderStage stage, VulkanShaderStage* out) {
  GpuShaderModule module;
  std::string error;
  const uint32_t set = stage == GpuShaderStage::kPixel ? 1 : 0;
  if (!GpuPrepareShaderModule(byte_code, size, stage, set, &module, &error)) return false;
  auto info = VkStruct<VkShaderModuleCreateInfo>(VK_STRUCTURE_TYPE_SHADER_MODULE_CREATE_INFO);
  info.codeSize = module.spirv.size() * 4;
  info.pCode = module.spirv.data();
  if (!core_->Check(vkCreateShaderModule(core_->device, &info, nullptr, &out->module))) {
    out->module = VK_NULL_HANDLE;
    return false;
  }
  out->id = core_->NextId();
  out->signature = VulkanReadSignature(module.spirv);
  const VkShaderStageFlags flags = stage == GpuShaderStage::kVertex  ? VK_SHADER_STAGE_VERTEX_BIT
                                   : stage == GpuShaderStage::kPixel ? VK_SHADER_STAGE_FRAGMENT_BIT
                                                                     : VK_SHADER_STAGE_COMPUTE_BIT;
  out->set_layout = pipelines_.SetLayout(out->signature, flags);
  out->inputs = std::move(module.inputs);
  out->entry_point = module.entry_point;
  return out->set_layout != VK_NULL_HANDLE;
}

// Byte code that cannot be prepared still makes a shader object (the data
// layer keeps it); draws with it are dropped.
GpuPtr<GpuPixelShader> VulkanDevice::CreatePixelShader(const void* byte_code, size_t size) {
  if (byte_code == nullptr || size == 0) return nullptr;
  auto* shader = new VulkanPixelShader(byte_code, size, core_.get());
  PrepareStage(byte_code, size, GpuShaderStage::kPixel, &shader->stage);
  return GpuPtr<GpuPixelShader>::Adopt(shader);
}

GpuPtr<GpuVertexShader> VulkanDevice::CreateVertexShader(const void* byte_code, size_t size) {
  if (byte_code == nullptr || size == 0) return nullptr;
  auto* shader = new VulkanVertexShader(byte_code, size, core_.get());
  PrepareStage(byte_code, size, GpuShaderStage::kVertex, &shader->stage);
  return GpuPtr<GpuVertexShader>::Adopt(shader);
}

GpuPtr<GpuComputeShader> VulkanDevice::CreateComputeShader(const void* byte_code, size_t size) {
  if (byte_code == nullptr || size == 0) return nullptr;
  auto* shader = new VulkanComputeShader(byte_code, size, core_.get());
  PrepareStage(byte_code, size, GpuShaderStage::kCompute, &shader->stage);
  return GpuPtr<GpuComputeShader>::Adopt(shader);
}

namespace {

// An input layout the device refuses leaves the draws that use it out; each
// distinct refusal is said once, on one line.
void LogInputLayoutRefusal(const std::string& why) {
  static std::mutex lock;
  static std::unordered_set<std::string> said;
  {
    const std::lock_guard<std::mutex> hold(lock);
    if (!said.insert(why).second) return;
  }
  std::fprintf(stderr, "q7: error: input layout refused: %s\n", why.c_str());
}

std::string ElementName(const GpuInputElementDesc& e) { return e.semantic + std::to_string(e.semantic_index); }

}  // namespace

GpuPtr<GpuInputLayout> VulkanDevice::CreateInputLayout(const GpuInputElementDesc* elements, uint32_t count,
                                                       const void* vertex_shader_byte_code, size_t size) {
  if (count > 0 && elements == nullptr) {
    LogInputLayoutRefusal(std::to_string(count) + " elements given without their descriptions");
    return nullptr;
  }
  uint32_t bad = 0;
  if (const char* invalid = GpuValidateInputElements(elements, count, &bad)) {
    LogInputLayoutRefusal("element " + std::to_string(bad) + (bad < count ? " (" + ElementName(elements[bad]) + ")" : "") +
                          ": " + invalid);
    return nullptr;
  }
  for (uint32_t i = 0; i < count; ++i) {
    if (VertexFormat(elements[i]) == VK_FORMAT_UNDEFINED) {
      LogInputLayoutRefusal(ElementName(elements[i]) + ": a format the device cannot read as vertex data");
      return nullptr;
    }
  }
  std::vector<GpuShaderInput> inputs;
  std::string error;
  if (!GpuReadShaderInputs(vertex_shader_byte_code, size, &inputs, &error)) {
    LogInputLayoutRefusal("the vertex shader's inputs cannot be read: " + error);
    return nullptr;
  }
  // Per-instance data stepping by other than one instance needs the divisor
  // extension (a step of 0: never steps, its zero-divisor feature); Vulkan steps a
  // whole buffer slot, so the elements of one slot must agree. Refused otherwise:
  // drawing with a step of one would be wrong without a word.
  uint32_t steps[kGpuVertexBufferSlots];
  uint32_t stepped = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const GpuInputElementDesc& e = elements[i];
    if (!e.per_instance) continue;
    const char* refusal = nullptr;
    if ((stepped & (1u << e.slot)) != 0 && steps[e.slot] != e.instance_step)
      refusal = "elements of one slot step differently";
    else if (e.instance_step == 0 && !core_->zero_instance_step)
      refusal = "a step of 0 needs the zero-divisor feature";
    else if (e.instance_step > 1 && e.instance_step > core_->max_instance_step)
      refusal = "the device cannot step by that many instances";
    if (refusal != nullptr) {
      std::fprintf(stderr, "q7: warning: input layout refused: %s%u per-instance step %u: %s\n", e.semantic.c_str(),
                   e.semantic_index, e.instance_step, refusal);
      return nullptr;
    }
    stepped |= 1u << e.slot;
    steps[e.slot] = e.instance_step;
  }
  auto* layout = new VulkanInputLayout(std::vector<GpuInputElementDesc>(elements, elements + count), core_->NextId());
  auto held = GpuPtr<GpuInputLayout>::Adopt(layout);
  auto add = [layout](const GpuInputElementDesc& e, uint32_t location) {
    layout->attributes.push_back({location, e.slot, VertexFormat(e), e.offset});
    layout->slots |= 1u << e.slot;
    if (e.per_instance) {
      layout->per_instance |= 1u << e.slot;
      layout->step[e.slot] = e.instance_step;
    }
  };
  for (const GpuShaderInput& input : inputs) {
    const GpuInputElementDesc* match = nullptr;
    for (uint32_t i = 0; i < count && match == nullptr; ++i)
      if (elements[i].semantic_index == input.semantic_index && SameSemantic(elements[i].semantic, input.semantic))
        match = &elements[i];
    if (match == nullptr) {
      LogInputLayoutRefusal("the vertex shader reads " + input.semantic + std::to_string(input.semantic_index) +
                            ", which no element gives");
      return nullptr;
    }
    add(*match, input.location);
  }
  return held;
}

// ---------------------------------------------------------------------------
// Device objects made at start

bool VulkanDevice::Init() {
  if (!immediate_.Init()) return false;
  pipelines_.Init();
  default_blend_ = Downcast<VulkanBlendState>(CreateBlendState(GpuBlendDesc{}));
  default_depth_ = Downcast<VulkanDepthStencilState>(CreateDepthStencilState(GpuDepthStencilDesc{}));
  default_raster_ = Downcast<VulkanRasterizerState>(CreateRasterizerState(GpuRasterizerDesc{}));
  // Zeroes for every kind of buffer binding (no bind flags combine them all).
  GpuBufferDesc zero;
  zero.size = 65536;  // the largest constant buffer a shader may declare
  zero.usage = GpuUsage::kImmutable;
  zero.bind = kGpuBindConstantBuffer;
  dummy_buffer_ = GpuPtr<VulkanBuffer>::Adopt(new VulkanBuffer(zero, core_.get()));
  VulkanBuffer* b = dummy_buffer_.get();
  const VkBufferUsageFlags all = VK_BUFFER_USAGE_TRANSFER_DST_BIT | VK_BUFFER_USAGE_VERTEX_BUFFER_BIT |
                                 VK_BUFFER_USAGE_UNIFORM_BUFFER_BIT | VK_BUFFER_USAGE_STORAGE_BUFFER_BIT;
  if (!MakeBufferMemory(zero.size, all, false, &b->buffer, &b->memory) ||
      !RunNow([b](VkCommandBuffer cmd) { vkCmdFillBuffer(cmd, b->buffer, 0, VK_WHOLE_SIZE, 0); }))
    return false;
  b->current = b->buffer;
  GpuTextureDesc pixel;
  pixel.width = pixel.height = 1;
  pixel.bind = kGpuBindShaderResource;
  pixel.name = "empty slot";
  dummy_texture_ = CreateTexture2D(pixel, nullptr);
  if (dummy_texture_) dummy_view_ = CreateShaderResourceView(dummy_texture_.get(), nullptr);
  dummy_sampler_ = CreateSamplerState(GpuSamplerDesc{});
  return default_blend_ && default_depth_ && default_raster_ && dummy_buffer_ && dummy_view_ && dummy_sampler_;
}

// ---------------------------------------------------------------------------
// Pipelines

bool VulkanPipelineKey::operator==(const VulkanPipelineKey& o) const { return std::memcmp(this, &o, sizeof(*this)) == 0; }

size_t VulkanPipelineKeyHash::operator()(const VulkanPipelineKey& key) const {
  // Word by word: a draw that changes state looks its pipeline up.
  static_assert(sizeof(VulkanPipelineKey) % 8 == 0);
  uint64_t words[sizeof(VulkanPipelineKey) / 8];
  std::memcpy(words, &key, sizeof(key));
  uint64_t h = 1469598103934665603ull;
  for (uint64_t w : words) h = (h ^ w) * 0x9E3779B97F4A7C15ull + (h >> 31);
  return static_cast<size_t>(h ^ (h >> 29));
}

VulkanPipelines::~VulkanPipelines() {
  VkDevice device = core_->device;
  for (auto& [key, pipeline] : graphics_) vkDestroyPipeline(device, pipeline, nullptr);
  for (auto& [key, pipeline] : compute_) vkDestroyPipeline(device, pipeline, nullptr);
  for (auto& [key, layout] : layouts_) vkDestroyPipelineLayout(device, layout, nullptr);
  for (auto& [key, layout] : set_layouts_) vkDestroyDescriptorSetLayout(device, layout, nullptr);
  if (cache_) vkDestroyPipelineCache(device, cache_, nullptr);
}

std::string VulkanMakeCacheFile(const void* data, size_t size, const VulkanCore& core) {
  std::string out(kCacheHeader, '\0');
  char* p = out.data();
  std::memcpy(p, kCacheMagic, 8);
  std::memcpy(p + 8, &core.adapter.vendor_id, 4);
  std::memcpy(p + 12, &core.adapter.device_id, 4);
  std::memcpy(p + 16, core.cache_uuid, VK_UUID_SIZE);
  const uint64_t length = size, sum = Fnv(data, size);
  std::memcpy(p + 16 + VK_UUID_SIZE, &length, 8);
  std::memcpy(p + 24 + VK_UUID_SIZE, &sum, 8);
  out.append(static_cast<const char*>(data), size);
  return out;
}

bool VulkanCheckCacheFile(const std::string& bytes, const VulkanCore& core, std::string* data) {
  if (bytes.size() < kCacheHeader || std::memcmp(bytes.data(), kCacheMagic, 8) != 0) return false;
  uint32_t vendor = 0, device = 0;
  uint64_t length = 0, sum = 0;
  std::memcpy(&vendor, bytes.data() + 8, 4);
  std::memcpy(&device, bytes.data() + 12, 4);
  std::memcpy(&length, bytes.data() + 16 + VK_UUID_SIZE, 8);
  std::memcpy(&sum, bytes.data() + 24 + VK_UUID_SIZE, 8);
  if (vendor != core.adapter.vendor_id || device != core.adapter.device_id) return false;
  if (std::memcmp(bytes.data() + 16, core.cache_uuid, VK_UUID_SIZE) != 0) return false;
  if (length != bytes.size() - kCacheHeader) return false;
  if (Fnv(bytes.data() + kCacheHeader, length) != sum) return false;
  data->assign(bytes, kCacheHeader, std::string::npos);
  return true;
}

void VulkanPipelines::Init() {
  const std::string folder = CacheFolder();
  std::string data;
  if (!folder.empty()) {
    file_ = folder + "/vulkan_pipelines.bin";
    std::string bytes;
    // A missing, foreign, truncated or damaged file is simply not used.
    if (ReadWholeFile(file_.c_str(), int64_t{256} << 20, &bytes) == FileResult::kOk &&
        !VulkanCheckCacheFile(bytes, *core_, &data))
      data.clear();
  }
  auto info = VkStruct<VkPipelineCacheCreateInfo>(VK_STRUCTURE_TYPE_PIPELINE_CACHE_CREATE_INFO);
  info.initialDataSize = data.size();
  info.pInitialData = data.empty() ? nullptr : data.data();
  if (core_->Check(vkCreatePipelineCache(core_->device, &info, nullptr, &cache_))) {
    loaded_bytes_ = data.size();
    return;
  }
  info.initialDataSize = 0;
  info.pInitialData = nullptr;
  if (!core_->Check(vkCreatePipelineCache(core_->device, &info, nullptr, &cache_))) cache_ = VK_NULL_HANDLE;
}

void VulkanPipelines::Save() {
  if (cache_ == VK_NULL_HANDLE || file_.empty() || compiled() == 0) return;
  size_t size = 0;
  if (vkGetPipelineCacheData(core_->device, cache_, &size, nullptr) != VK_SUCCESS || size == 0) return;
  std::string data(size, '\0');
  if (vkGetPipelineCacheData(core_->device, cache_, &size, data.data()) != VK_SUCCESS) return;
  data.resize(size);
  // The folders may not exist yet; a failure only means the next run compiles again.
  CreateFolder(ParentFolder(file_).c_str());
  const std::string bytes = VulkanMakeCacheFile(data.data(), data.size(), *core_);
  WriteFileAtomic(file_.c_str(), bytes.data(), bytes.size());
}

VkDescriptorSetLayout VulkanPipelines::SetLayout(const VulkanShaderSignature& signature, VkShaderStageFlags stage) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto key = std::make_pair(signature, signature.empty() ? VkShaderStageFlags{VK_SHADER_STAGE_ALL} : stage);
  auto it = set_layouts_.find(key);
  if (it != set_layouts_.end()) return it->second;
  std::vector<VkDescriptorSetLayoutBinding> bindings;
  auto add = [&](uint32_t binding, VkDescriptorType type) {
    bindings.push_back({binding, type, 1, stage, nullptr});
  };
  for (uint32_t i = 0; i < kGpuConstantBufferSlots; ++i)
    if (signature.constant_buffers & (1u << i))
      add(i, i < core_->dynamic_slots ? VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER_DYNAMIC : VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER);
  for (uint32_t i = 0; i < kGpuSamplerSlots; ++i)
    if (signature.samplers & (1u << i)) add(kSamplerBase + i, VK_DESCRIPTOR_TYPE_SAMPLER);
  for (uint32_t i = 0; i < kGpuShaderResourceSlots; ++i)
    if (signature.views[i / 64] & (uint64_t{1} << (i % 64)))
      add(kViewBase + i, signature.buffer_views[i / 64] & (uint64_t{1} << (i % 64)) ? VK_DESCRIPTOR_TYPE_STORAGE_BUFFER
                                                                                     : VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE);
  for (uint32_t i = 0; i < kGpuUnorderedAccessSlots; ++i)
    if (signature.uavs & (1u << i)) add(kUavBase + i, VK_DESCRIPTOR_TYPE_STORAGE_BUFFER);
  auto info = VkStruct<VkDescriptorSetLayoutCreateInfo>(VK_STRUCTURE_TYPE_DESCRIPTOR_SET_LAYOUT_CREATE_INFO);
  info.bindingCount = static_cast<uint32_t>(bindings.size());
  info.pBindings = bindings.data();
  VkDescriptorSetLayout layout = VK_NULL_HANDLE;
  if (!core_->Check(vkCreateDescriptorSetLayout(core_->device, &info, nullptr, &layout))) return VK_NULL_HANDLE;
  set_layouts_.emplace(key, layout);
  return layout;
}

VkPipelineLayout VulkanPipelines::Layout(VkDescriptorSetLayout set0, VkDescriptorSetLayout set1) {
  auto key = std::make_pair(set0, set1);
  auto it = layouts_.find(key);
  if (it != layouts_.end()) return it->second;
  VkDescriptorSetLayout sets[2] = {set0, set1};
  auto info = VkStruct<VkPipelineLayoutCreateInfo>(VK_STRUCTURE_TYPE_PIPELINE_LAYOUT_CREATE_INFO);
  info.setLayoutCount = set1 ? 2 : 1;
  info.pSetLayouts = sets;
  VkPipelineLayout layout = VK_NULL_HANDLE;
  if (!core_->Check(vkCreatePipelineLayout(core_->device, &info, nullptr, &layout))) return VK_NULL_HANDLE;
  layouts_.emplace(key, layout);
  return layout;
}

VkPipeline VulkanPipelines::Graphics(const VulkanPipelineKey& key, const VulkanPipelineParts& parts,
                                     VkPipelineLayout layout) {
  auto it = graphics_.find(key);
  if (it != graphics_.end()) return it->second;

  VkPipelineShaderStageCreateInfo stages[2];
  uint32_t stage_count = 0;
  for (const VulkanShaderStage* s : {parts.vertex, parts.pixel}) {
    if (s == nullptr) continue;
    stages[stage_count] = VkStruct<VkPipelineShaderStageCreateInfo>(VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO);
    stages[stage_count].stage = s == parts.vertex ? VK_SHADER_STAGE_VERTEX_BIT : VK_SHADER_STAGE_FRAGMENT_BIT;
    stages[stage_count].module = s->module;
    stages[stage_count].pName = s->entry_point.c_str();
    ++stage_count;
  }

  VkVertexInputBindingDescription bindings[kGpuVertexBufferSlots];
  VkVertexInputBindingDivisorDescriptionEXT divisors[kGpuVertexBufferSlots];
  uint32_t binding_count = 0, divisor_count = 0;
  if (parts.layout != nullptr) {
    for (uint32_t slot = 0; slot < kGpuVertexBufferSlots; ++slot) {
      if (!(parts.layout->slots & (1u << slot))) continue;
      const bool instance = (parts.layout->per_instance & (1u << slot)) != 0;
      bindings[binding_count++] = {slot, key.strides[slot],
                                   instance ? VK_VERTEX_INPUT_RATE_INSTANCE : VK_VERTEX_INPUT_RATE_VERTEX};
      // Steps other than one were checked against the device when the layout was made.
      if (instance && parts.layout->step[slot] != 1) divisors[divisor_count++] = {slot, parts.layout->step[slot]};
    }
  }
  auto divisor_state = VkStruct<VkPipelineVertexInputDivisorStateCreateInfoEXT>(
      VK_STRUCTURE_TYPE_PIPELINE_VERTEX_INPUT_DIVISOR_STATE_CREATE_INFO_EXT);
  divisor_state.vertexBindingDivisorCount = divisor_count;
  divisor_state.pVertexBindingDivisors = divisors;
  auto vertex_input =
      VkStruct<VkPipelineVertexInputStateCreateInfo>(VK_STRUCTURE_TYPE_PIPELINE_VERTEX_INPUT_STATE_CREATE_INFO);
  if (divisor_count > 0) vertex_input.pNext = &divisor_state;
  vertex_input.vertexBindingDescriptionCount = binding_count;
  vertex_input.pVertexBindingDescriptions = bindings;
  if (parts.layout != nullptr) {
    vertex_input.vertexAttributeDescriptionCount = static_cast<uint32_t>(parts.layout->attributes.size());
    vertex_input.pVertexAttributeDescriptions = parts.layout->attributes.data();
  }

  auto assembly =
      VkStruct<VkPipelineInputAssemblyStateCreateInfo>(VK_STRUCTURE_TYPE_PIPELINE_INPUT_ASSEMBLY_STATE_CREATE_INFO);
  // The class is fixed here; list or strip is dynamic state.
  assembly.topology = key.topology == static_cast<uint8_t>(VulkanTopologyClass::kPoint)  ? VK_PRIMITIVE_TOPOLOGY_POINT_LIST
                      : key.topology == static_cast<uint8_t>(VulkanTopologyClass::kLine) ? VK_PRIMITIVE_TOPOLOGY_LINE_LIST
                                                                                         : VK_PRIMITIVE_TOPOLOGY_TRIANGLE_LIST;
  auto viewport = VkStruct<VkPipelineViewportStateCreateInfo>(VK_STRUCTURE_TYPE_PIPELINE_VIEWPORT_STATE_CREATE_INFO);
  viewport.viewportCount = 0;  // counts are dynamic too
  viewport.scissorCount = 0;

  VkPipelineRasterizationStateCreateInfo raster = parts.raster->info;
  const GpuRasterizerDesc& rd = parts.raster->desc();
  if (raster.polygonMode == VK_POLYGON_MODE_LINE && !core_->wireframe) raster.polygonMode = VK_POLYGON_MODE_FILL;
  auto clip = VkStruct<VkPipelineRasterizationDepthClipStateCreateInfoEXT>(
      VK_STRUCTURE_TYPE_PIPELINE_RASTERIZATION_DEPTH_CLIP_STATE_CREATE_INFO_EXT);
  if (core_->depth_clip) {
    clip.depthClipEnable = rd.depth_clip;
    raster.pNext = &clip;
    raster.depthClampEnable = !rd.depth_clip && core_->depth_clamp;
  }

  auto multisample =
      VkStruct<VkPipelineMultisampleStateCreateInfo>(VK_STRUCTURE_TYPE_PIPELINE_MULTISAMPLE_STATE_CREATE_INFO);
  multisample.rasterizationSamples = VK_SAMPLE_COUNT_1_BIT;
  multisample.alphaToCoverageEnable = parts.blend->desc().alpha_to_coverage;

  VkPipelineColorBlendAttachmentState attachments[kGpuRenderTargetSlots];
  for (uint32_t i = 0; i < key.color_count; ++i) {
    attachments[i] = parts.blend->targets[i];
    if (parts.pixel == nullptr) attachments[i].colorWriteMask = 0;  // no pixel shader: depth and stencil only
  }
  auto blend = VkStruct<VkPipelineColorBlendStateCreateInfo>(VK_STRUCTURE_TYPE_PIPELINE_COLOR_BLEND_STATE_CREATE_INFO);
  blend.attachmentCount = key.color_count;
  blend.pAttachments = attachments;

  const VkDynamicState dynamic_states[] = {VK_DYNAMIC_STATE_VIEWPORT_WITH_COUNT, VK_DYNAMIC_STATE_SCISSOR_WITH_COUNT,
                                           VK_DYNAMIC_STATE_BLEND_CONSTANTS,    VK_DYNAMIC_STATE_STENCIL_REFERENCE,
                                           VK_DYNAMIC_STATE_PRIMITIVE_TOPOLOGY, VK_DYNAMIC_STATE_PRIMITIVE_RESTART_ENABLE};
  auto dynamic = VkStruct<VkPipelineDynamicStateCreateInfo>(VK_STRUCTURE_TYPE_PIPELINE_DYNAMIC_STATE_CREATE_INFO);
  dynamic.dynamicStateCount = static_cast<uint32_t>(std::size(dynamic_states));
  dynamic.pDynamicStates = dynamic_states;

  VkFormat colors[kGpuRenderTargetSlots];
  for (uint32_t i = 0; i < key.color_count; ++i) colors[i] = static_cast<VkFormat>(key.color_formats[i]);
  auto rendering = VkStruct<VkPipelineRenderingCreateInfo>(VK_STRUCTURE_TYPE_PIPELINE_RENDERING_CREATE_INFO);
  rendering.colorAttachmentCount = key.color_count;
  rendering.pColorAttachmentFormats = colors;
  const auto depth_format = static_cast<VkFormat>(key.depth_format);
  const bool has_stencil = depth_format == VK_FORMAT_D24_UNORM_S8_UINT || depth_format == VK_FORMAT_D32_SFLOAT_S8_UINT ||
                           depth_format == VK_FORMAT_D16_UNORM_S8_UINT;
  rendering.depthAttachmentFormat = depth_format;
  rendering.stencilAttachmentFormat = has_stencil ? depth_format : VK_FORMAT_UNDEFINED;

  auto info = VkStruct<VkGraphicsPipelineCreateInfo>(VK_STRUCTURE_TYPE_GRAPHICS_PIPELINE_CREATE_INFO);
  info.pNext = &rendering;
  info.stageCount = stage_count;
  info.pStages = stages;
  info.pVertexInputState = &vertex_input;
  info.pInputAssemblyState = &assembly;
  info.pViewportState = &viewport;
  info.pRasterizationState = &raster;
  info.pMultisampleState = &multisample;
  VkPipelineDepthStencilStateCreateInfo depth = parts.depth->info;
  if (key.depth_read_only != 0) {
    // A read-only depth target is tested only.
    depth.depthWriteEnable = VK_FALSE;
    depth.front.writeMask = depth.back.writeMask = 0;
  }
  info.pDepthStencilState = &depth;
  info.pColorBlendState = &blend;
  info.pDynamicState = &dynamic;
  info.layout = layout;
  VkPipeline pipeline = VK_NULL_HANDLE;
  if (!core_->Check(vkCreateGraphicsPipelines(core_->device, cache_, 1, &info, nullptr, &pipeline)))
    pipeline = VK_NULL_HANDLE;
  compiled_.fetch_add(1, std::memory_order_relaxed);
  graphics_.emplace(key, pipeline);  // a failure is remembered too: it is not tried per draw
  return pipeline;
}

VkPipeline VulkanPipelines::Compute(const VulkanShaderStage& stage, VkPipelineLayout layout) {
  auto it = compute_.find(stage.id);
  if (it != compute_.end()) return it->second;
  auto info = VkStruct<VkComputePipelineCreateInfo>(VK_STRUCTURE_TYPE_COMPUTE_PIPELINE_CREATE_INFO);
  info.stage = VkStruct<VkPipelineShaderStageCreateInfo>(VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO);
  info.stage.stage = VK_SHADER_STAGE_COMPUTE_BIT;
  info.stage.module = stage.module;
  info.stage.pName = stage.entry_point.c_str();
  info.layout = layout;
  VkPipeline pipeline = VK_NULL_HANDLE;
  if (!core_->Check(vkCreateComputePipelines(core_->device, cache_, 1, &info, nullptr, &pipeline)))
    pipeline = VK_NULL_HANDLE;
  compiled_.fetch_add(1, std::memory_order_relaxed);
  compute_.emplace(stage.id, pipeline);
  return pipeline;
}

}  // namespace platform
