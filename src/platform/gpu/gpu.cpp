// The backend-independent parts of the GPU layer: formats, backend choice,
// the pixel stage's bindings, the window side of swap chains
// and the call record of the null backend.
#include "platform/gpu/gpu_context.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/gpu/gpu_backend.h"
#include "platform/window.h"

namespace platform {

namespace {

struct FormatInfo {
  const char* name;
  uint8_t bytes;  // per pixel, or per 4x4 block
  bool compressed;
  bool depth;
  bool srgb;
};

constexpr FormatInfo kFormats[] = {
    {"unknown", 0, false, false, false},   {"RGBA8", 4, false, false, false},   {"BGRA8", 4, false, false, false},
    {"D24S8", 4, false, true, false},      {"D32F", 4, false, true, false},     {"RGBA8_SRGB", 4, false, false, true},
    {"BGRA8_SRGB", 4, false, false, true}, {"B5G6R5", 2, false, false, false},  {"B5G5R5A1", 2, false, false, false},
    {"R24X8", 4, false, false, false},     {"R8", 1, false, false, false},      {"R16", 2, false, false, false},
    {"D16", 2, false, true, false},        {"R32F", 4, false, false, false},    {"RGBA16F", 8, false, false, false},
    {"RGBA32F", 16, false, false, false},  {"RG8", 2, false, false, false},     {"BC1", 8, true, false, false},
    {"BC1_SRGB", 8, true, false, true},    {"BC2", 16, true, false, false},     {"BC2_SRGB", 16, true, false, true},
    {"BC3", 16, true, false, false},       {"BC3_SRGB", 16, true, false, true}, {"BC4", 8, true, false, false},
    {"BC5", 16, true, false, false},       {"BC7", 16, true, false, false},     {"BC7_SRGB", 16, true, false, true},
};
static_assert(sizeof(kFormats) / sizeof(kFormats[0]) == static_cast<size_t>(GpuFormat::kCount));

const FormatInfo& Info(GpuFormat format) {
  size_t i = static_cast<size_t>(format);
  return i < static_cast<size_t>(GpuFormat::kCount) ? kFormats[i] : kFormats[0];
}

}  // namespace

uint32_t GpuFormatBytes(GpuFormat format) { return Info(format).bytes; }
bool GpuFormatIsCompressed(GpuFormat format) { return Info(format).compressed; }
bool GpuFormatIsDepth(GpuFormat format) { return Info(format).depth; }
bool GpuFormatIsSrgb(GpuFormat format) { return Info(format).srgb; }
const char* GpuFormatName(GpuFormat format) { return Info(format).name; }

uint32_t GpuFormatRowPitch(GpuFormat format, uint32_t width) {
  const FormatInfo& f = Info(format);
  return f.compressed ? ((width + 3) / 4) * f.bytes : width * f.bytes;
}

uint32_t GpuFormatRowCount(GpuFormat format, uint32_t height) {
  return Info(format).compressed ? (height + 3) / 4 : height;
}

uint64_t GpuFormatSubresourceSize(GpuFormat format, uint32_t width, uint32_t height) {
  return uint64_t{GpuFormatRowPitch(format, width)} * GpuFormatRowCount(format, height);
}

const char* GpuValidateTextureDesc(const GpuTextureDesc& desc, uint32_t max_size) {
  if (desc.width == 0 || desc.height == 0 || desc.width > max_size || desc.height > max_size) return "size";
  if (desc.format == GpuFormat::kUnknown || desc.format >= GpuFormat::kCount) return "format";
  uint32_t full_chain = 1;
  for (uint32_t s = desc.width > desc.height ? desc.width : desc.height; s > 1; s >>= 1) ++full_chain;
  if (desc.mip_levels == 0 || desc.mip_levels > full_chain) return "mip levels";
  if (desc.array_size == 0 || desc.array_size > 2048) return "array size";
  if (desc.misc & kGpuMiscTextureCube) {
    if (desc.array_size % 6 != 0) return "a cube takes six slices";
    if (desc.width != desc.height) return "cube faces are square";
  }
  if (desc.usage == GpuUsage::kStaging && desc.bind != 0) return "staging textures bind nothing";
  if (desc.usage == GpuUsage::kDynamic && desc.bind != kGpuBindShaderResource) return "dynamic textures are read only";
  const bool depth = GpuFormatIsDepth(desc.format);
  if (depth && (desc.bind & kGpuBindRenderTarget)) return "depth format as render target";
  if (!depth && (desc.bind & kGpuBindDepthStencil)) return "colour format as depth target";
  if (GpuFormatIsCompressed(desc.format)) {
    // As on the system the game was made for: whole blocks at the top level.
    if (desc.width % 4 != 0 || desc.height % 4 != 0) return "block-compressed size not a multiple of 4";
    if (desc.bind & (kGpuBindRenderTarget | kGpuBindDepthStencil)) return "block-compressed target";
  }
  return nullptr;
}

GpuShaderResourceView::GpuShaderResourceView(GpuBuffer* buffer, const GpuBufferViewDesc& desc)
    : buffer_(buffer), buffer_desc_(desc) {
  if (buffer_) buffer_->AddRef();
}

GpuShaderResourceView::~GpuShaderResourceView() {
  if (buffer_) buffer_->Release();
}

const char* GpuValidateViewDesc(const GpuTextureDesc& texture, const GpuShaderResourceViewDesc& view) {
  if (!(texture.bind & kGpuBindShaderResource)) return "not a shader resource";
  if (view.format != GpuFormat::kUnknown && view.format != texture.format) return "format";
  if (view.most_detailed_mip >= texture.mip_levels) return "mip";
  if (view.mip_levels > texture.mip_levels - view.most_detailed_mip) return "mip levels";
  if (view.dimension == GpuViewDimension::kTextureCube && !(texture.misc & kGpuMiscTextureCube)) return "not a cube";
  if (view.dimension == GpuViewDimension::kTexture2D && texture.array_size != 1 &&
      !(texture.misc & kGpuMiscTextureCube))
    return "an array";
  return nullptr;
}

GpuShaderResourceViewDesc GpuResolveViewDesc(const GpuTextureDesc& texture, const GpuShaderResourceViewDesc* desc) {
  GpuShaderResourceViewDesc d;
  if (desc != nullptr) {
    d = *desc;
  } else if (texture.misc & kGpuMiscTextureCube) {
    d.dimension = GpuViewDimension::kTextureCube;
  } else if (texture.array_size > 1) {
    d.dimension = GpuViewDimension::kTexture2DArray;
  }
  if (d.format == GpuFormat::kUnknown) d.format = texture.format;
  if (d.mip_levels == 0 && d.most_detailed_mip < texture.mip_levels)
    d.mip_levels = texture.mip_levels - d.most_detailed_mip;
  return d;
}

const char* GpuAddressName(GpuAddressMode mode) {
  static const char* const kNames[] = {"wrap", "mirror", "clamp", "border", "mirror_once"};
  size_t i = static_cast<size_t>(mode);
  return i < 5 ? kNames[i] : "?";
}

const char* GpuBackendName(GpuBackendKind kind) { return kind == GpuBackendKind::kVulkan ? "vulkan" : "null"; }

GpuPtr<GpuDevice> CreateGpuDevice(GpuBackendKind kind, const GpuDeviceOptions& options, std::string* error) {
  if (kind == GpuBackendKind::kVulkan) return CreateVulkanGpuDevice(options, error);
  return CreateNullGpuDevice(options, error);
}

uint32_t GpuDriverInstancesCreated() { return VulkanInstancesCreated(); }

bool EnumerateGpuAdapters(GpuBackendKind kind, std::vector<GpuAdapterDesc>* adapters, std::string* error) {
  adapters->clear();
  if (kind == GpuBackendKind::kVulkan) return EnumerateVulkanGpuAdapters(adapters, error);
  return EnumerateNullGpuAdapters(adapters);
}

// ---------------------------------------------------------------------------
// Call record

void GpuCallTrace::Add(std::string line) {
  if (!enabled_) return;
  std::lock_guard<std::mutex> lock(mutex_);
  if (lines_.size() >= kMaxLines) lines_.pop_front();
  lines_.push_back(std::move(line));
}

void GpuCallTrace::AddF(const char* format, ...) {
  if (!enabled_) return;
  char buffer[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof(buffer), format, args);
  va_end(args);
  Add(buffer);
}

std::vector<std::string> GpuCallTrace::Lines() {
  std::lock_guard<std::mutex> lock(mutex_);
  return std::vector<std::string>(lines_.begin(), lines_.end());
}

void GpuCallTrace::Clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  lines_.clear();
}

std::string GpuTraceName(const GpuTexture2D* texture) {
  if (texture == nullptr) return "null";
  const GpuTextureDesc& d = texture->desc();
  if (!d.name.empty()) return d.name;
  char buffer[64];
  std::snprintf(buffer, sizeof(buffer), "%ux%u_%s", d.width, d.height, GpuFormatName(d.format));
  return buffer;
}

// ---------------------------------------------------------------------------
// Pixel-stage bindings

// A slot that already holds the object keeps its reference: most draws bind
// again what the one before bound, and a new reference for the old would
// only touch both counts.
void GpuPixelStageBindings::SetShaderResources(uint32_t start, uint32_t count, GpuShaderResourceView* const* views) {
  for (uint32_t i = 0; i < count && start + i < kGpuShaderResourceSlots; ++i) {
    GpuShaderResourceView* view = views ? views[i] : nullptr;
    if (views_[start + i].get() != view) views_[start + i] = GpuPtr<GpuShaderResourceView>::Share(view);
  }
}

void GpuPixelStageBindings::SetSamplers(uint32_t start, uint32_t count, GpuSamplerState* const* samplers) {
  for (uint32_t i = 0; i < count && start + i < kGpuSamplerSlots; ++i) {
    GpuSamplerState* sampler = samplers ? samplers[i] : nullptr;
    if (samplers_[start + i].get() != sampler) samplers_[start + i] = GpuPtr<GpuSamplerState>::Share(sampler);
  }
}

GpuShaderResourceView* GpuPixelStageBindings::View(uint32_t slot) const {
  return slot < kGpuShaderResourceSlots ? views_[slot].get() : nullptr;
}

GpuSamplerState* GpuPixelStageBindings::Sampler(uint32_t slot) const {
  return slot < kGpuSamplerSlots ? samplers_[slot].get() : nullptr;
}

void GpuPixelStageBindings::Clear() {
  for (auto& v : views_) v.reset();
  for (auto& s : samplers_) s.reset();
}

// ---------------------------------------------------------------------------
// Swap chain: the window side

bool GpuSwapChainWindow::ResizeTarget(uint32_t width, uint32_t height) {
  if (width == 0 || height == 0) return false;
  if (window_ != nullptr) window_->SetClientSize(static_cast<int32_t>(width), static_cast<int32_t>(height));
  return true;
}

bool GpuSwapChainWindow::SetFullscreenState(bool on, int32_t output) {
  if (window_ == nullptr) {
    fullscreen_ = on;
    return true;
  }
  if (on && output < 0) output = window_->GetContainingOutput();
  return window_->SetExclusiveFullScreen(on, output);
}

bool GpuSwapChainWindow::GetFullscreenState() {
  return window_ != nullptr ? window_->IsExclusiveFullScreen() : fullscreen_;
}

int32_t GpuSwapChainWindow::GetContainingOutput() { return window_ != nullptr ? window_->GetContainingOutput() : -1; }

bool GpuSwapChainWindow::IsOccluded() { return window_ != nullptr && window_->IsMinimized(); }

bool GpuSwapChainWindow::ClientSize(uint32_t* width, uint32_t* height) {
  if (window_ == nullptr) return false;
  Rect r = window_->GetClientRect();
  *width = r.Width() > 0 ? static_cast<uint32_t>(r.Width()) : 0;
  *height = r.Height() > 0 ? static_cast<uint32_t>(r.Height()) : 0;
  return true;
}

void GpuSwapChainWindow::ApplyDefaults(GpuSwapChainDesc* desc) {
  if (desc->width == 0 || desc->height == 0) {
    uint32_t w = 0, h = 0;
    if (ClientSize(&w, &h)) {
      if (desc->width == 0) desc->width = w;
      if (desc->height == 0) desc->height = h;
    }
  }
  if (desc->buffer_count == 0) desc->buffer_count = kGpuSwapChainBufferCount;
}

GpuTextureDesc GpuBackBufferDesc(const GpuSwapChainDesc& desc) {
  GpuTextureDesc d;
  d.width = desc.width;
  d.height = desc.height;
  d.format = desc.format;
  d.bind = kGpuBindRenderTarget | kGpuBindShaderResource;
  d.name = "back_buffer";
  return d;
}

void GpuSwapChainWindow::ApplyResize(GpuSwapChainDesc* desc, uint32_t count, uint32_t width, uint32_t height,
                                     GpuFormat format) {
  if (count != 0) desc->buffer_count = count;
  if (width == 0 || height == 0) ClientSize(&width, &height);
  desc->width = width;
  desc->height = height;
  if (format != GpuFormat::kUnknown) desc->format = format;
}

// ---------------------------------------------------------------------------
// Pixels

namespace {
uint8_t ToUnorm8(float value) {
  if (!(value > 0.0f)) return 0;  // NaN too
  if (value >= 1.0f) return 255;
  return static_cast<uint8_t>(std::lround(value * 255.0f));
}
}  // namespace

void GpuPackColor(GpuFormat format, const float rgba[4], uint8_t out[4]) {
  uint8_t r = ToUnorm8(rgba[0]), g = ToUnorm8(rgba[1]), b = ToUnorm8(rgba[2]), a = ToUnorm8(rgba[3]);
  if (format == GpuFormat::kBgra8Unorm) {
    out[0] = b, out[1] = g, out[2] = r, out[3] = a;
  } else {
    out[0] = r, out[1] = g, out[2] = b, out[3] = a;
  }
}

void GpuPackDepthStencil(GpuFormat format, uint32_t flags, float depth, uint8_t stencil, uint8_t inout[4]) {
  float d = depth > 0.0f ? (depth < 1.0f ? depth : 1.0f) : 0.0f;
  if (format == GpuFormat::kD32Float) {
    if (flags & kGpuClearDepth) std::memcpy(inout, &d, 4);
    return;
  }
  if (flags & kGpuClearDepth) {
    uint32_t v = static_cast<uint32_t>(std::lround(static_cast<double>(d) * 0xFFFFFF));
    inout[0] = static_cast<uint8_t>(v), inout[1] = static_cast<uint8_t>(v >> 8),
    inout[2] = static_cast<uint8_t>(v >> 16);
  }
  if (flags & kGpuClearStencil) inout[3] = stencil;
}

}  // namespace platform

namespace platform {

uint32_t GpuVertexElementSize(GpuVertexType type, uint32_t components) {
  uint32_t bytes = 4;
  switch (type) {
    case GpuVertexType::kSint8:
    case GpuVertexType::kSnorm8:
    case GpuVertexType::kUint8:
    case GpuVertexType::kUnorm8: bytes = 1; break;
    case GpuVertexType::kFloat16:
    case GpuVertexType::kSint16:
    case GpuVertexType::kSnorm16:
    case GpuVertexType::kUint16:
    case GpuVertexType::kUnorm16: bytes = 2; break;
    default: break;
  }
  return components >= 1 && components <= 4 ? bytes * components : 0;
}

}  // namespace platform
