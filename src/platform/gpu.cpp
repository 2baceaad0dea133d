// The backend-independent parts of the GPU layer: formats, backend choice,
// the deferred context and its command lists, the window side of swap chains
// and the call record of the null backend.
#include "platform/gpu.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/gpu_backend.h"
#include "platform/window.h"

namespace platform {

uint32_t GpuFormatBytes(GpuFormat format) { return format == GpuFormat::kUnknown ? 0 : 4; }

bool GpuFormatIsDepth(GpuFormat format) {
  return format == GpuFormat::kD24UnormS8Uint || format == GpuFormat::kD32Float;
}

const char* GpuFormatName(GpuFormat format) {
  switch (format) {
    case GpuFormat::kRgba8Unorm:
      return "RGBA8";
    case GpuFormat::kBgra8Unorm:
      return "BGRA8";
    case GpuFormat::kD24UnormS8Uint:
      return "D24S8";
    case GpuFormat::kD32Float:
      return "D32F";
    case GpuFormat::kUnknown:
      break;
  }
  return "unknown";
}

const char* GpuBackendName(GpuBackendKind kind) { return kind == GpuBackendKind::kVulkan ? "vulkan" : "null"; }

GpuPtr<GpuDevice> CreateGpuDevice(GpuBackendKind kind, const GpuDeviceOptions& options, std::string* error) {
  if (kind == GpuBackendKind::kVulkan) return CreateVulkanGpuDevice(options, error);
  return CreateNullGpuDevice(options, error);
}

bool EnumerateGpuAdapters(GpuBackendKind kind, std::vector<GpuAdapterDesc>* adapters, std::string* error) {
  adapters->clear();
  if (kind == GpuBackendKind::kVulkan) return EnumerateVulkanGpuAdapters(adapters, error);
  return EnumerateNullGpuAdapters(adapters);
}

// ---------------------------------------------------------------------------
// Call record

void GpuCallTrace::Add(std::string line) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (lines_.size() >= kMaxLines) lines_.pop_front();
  lines_.push_back(std::move(line));
}

void GpuCallTrace::AddF(const char* format, ...) {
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
// Deferred context

bool GpuReplayCommandList(GpuCommandList* list, GpuContext* context) {
  auto* recorded = dynamic_cast<GpuRecordedCommandList*>(list);
  if (recorded == nullptr) return false;
  recorded->Replay(context);
  return true;
}

void GpuDeferredContext::ClearRenderTargetView(GpuRenderTargetView* view, const float rgba[4]) {
  if (view == nullptr) return;
  if (trace_) {
    trace_->AddF("%s.ClearRenderTargetView %s %g %g %g %g", name_.c_str(), GpuTraceName(view->texture()).c_str(),
                 rgba[0], rgba[1], rgba[2], rgba[3]);
  }
  auto held = GpuPtr<GpuRenderTargetView>::Share(view);
  float color[4] = {rgba[0], rgba[1], rgba[2], rgba[3]};
  std::lock_guard<std::mutex> lock(mutex_);
  operations_.push_back([held, r = color[0], g = color[1], b = color[2], a = color[3]](GpuContext* context) {
    const float c[4] = {r, g, b, a};
    context->ClearRenderTargetView(held.get(), c);
  });
}

void GpuDeferredContext::ClearDepthStencilView(GpuDepthStencilView* view, uint32_t flags, float depth,
                                               uint8_t stencil) {
  if (view == nullptr) return;
  if (trace_) {
    trace_->AddF("%s.ClearDepthStencilView %s %u %g %u", name_.c_str(), GpuTraceName(view->texture()).c_str(), flags,
                 depth, stencil);
  }
  auto held = GpuPtr<GpuDepthStencilView>::Share(view);
  std::lock_guard<std::mutex> lock(mutex_);
  operations_.push_back([held, flags, depth, stencil](GpuContext* context) {
    context->ClearDepthStencilView(held.get(), flags, depth, stencil);
  });
}

void GpuDeferredContext::CopyResource(GpuTexture2D* destination, GpuTexture2D* source) {
  if (destination == nullptr || source == nullptr) return;
  if (trace_) {
    trace_->AddF("%s.CopyResource %s %s", name_.c_str(), GpuTraceName(destination).c_str(),
                 GpuTraceName(source).c_str());
  }
  auto dst = GpuPtr<GpuTexture2D>::Share(destination);
  auto src = GpuPtr<GpuTexture2D>::Share(source);
  std::lock_guard<std::mutex> lock(mutex_);
  operations_.push_back([dst, src](GpuContext* context) { context->CopyResource(dst.get(), src.get()); });
}

void GpuDeferredContext::BlitTexture(GpuTexture2D* destination, const GpuRect& destination_rect, GpuTexture2D* source,
                                     const GpuRect& source_rect, GpuFilter filter) {
  if (destination == nullptr || source == nullptr) return;
  if (trace_) {
    trace_->AddF("%s.BlitTexture %s %d %d %d %d %s %d %d %d %d %s", name_.c_str(), GpuTraceName(destination).c_str(),
                 destination_rect.left, destination_rect.top, destination_rect.right, destination_rect.bottom,
                 GpuTraceName(source).c_str(), source_rect.left, source_rect.top, source_rect.right, source_rect.bottom,
                 filter == GpuFilter::kLinear ? "linear" : "point");
  }
  auto dst = GpuPtr<GpuTexture2D>::Share(destination);
  auto src = GpuPtr<GpuTexture2D>::Share(source);
  std::lock_guard<std::mutex> lock(mutex_);
  operations_.push_back([dst, src, destination_rect, source_rect, filter](GpuContext* context) {
    context->BlitTexture(dst.get(), destination_rect, src.get(), source_rect, filter);
  });
}

GpuPtr<GpuCommandList> GpuDeferredContext::FinishCommandList(bool restore_state) {
  (void)restore_state;  // no pipeline state is kept yet
  std::vector<GpuRecordedCommandList::Operation> operations;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    operations.swap(operations_);
  }
  if (trace_) trace_->AddF("%s.FinishCommandList %zu", name_.c_str(), operations.size());
  return GpuPtr<GpuCommandList>::Adopt(new GpuRecordedCommandList(std::move(operations)));
}

void GpuDeferredContext::ExecuteCommandList(GpuCommandList* list, bool restore_state) {
  (void)restore_state;
  auto* recorded = dynamic_cast<GpuRecordedCommandList*>(list);
  if (recorded == nullptr) return;
  if (trace_) trace_->AddF("%s.ExecuteCommandList %zu", name_.c_str(), recorded->OperationCount());
  auto held = GpuPtr<GpuCommandList>::Share(list);
  std::lock_guard<std::mutex> lock(mutex_);
  operations_.push_back([held](GpuContext* context) { context->ExecuteCommandList(held.get(), false); });
}

bool GpuDeferredContext::Map(GpuTexture2D* staging, GpuMapMode mode, GpuMappedTexture* mapped) {
  (void)staging;
  (void)mode;
  if (mapped) *mapped = {};
  return false;
}

void GpuDeferredContext::Unmap(GpuTexture2D* staging) { (void)staging; }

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
