#include "graphics/graphic_server.h"

#include <cmath>
#include <cstring>
#include <iterator>
#include <utility>

#include "graphics/d3d_resource.h"
#include "graphics/draw_buffers.h"
#include "graphics/render_target.h"
#include "graphics/video_resource_manager.h"
#include "kernel/game_server.h"
#include "kernel/heap.h"
#include "kernel/log.h"
#include "platform/png.h"
#include "platform/virtual_memory.h"
#include "platform/window.h"

using platform::GpuBackendKind;
using platform::GpuFormat;
using platform::GpuPtr;
using platform::GpuTexture2D;

namespace {

// Present's result for failures that are neither occlusion nor a lost device.
constexpr int32_t kPresentFailed = static_cast<int32_t>(0x80004005);

GpuBackendKind g_backend = GpuBackendKind::kVulkan;

struct SizeEntry {
  int32_t width, height;
};
constexpr SizeEntry kSizes[] = {{0, 0},       {3840, 2160}, {2880, 1620}, {2560, 1440},
                                {1920, 1080}, {1600, 900},  {1280, 720}};

int32_t Scaled(int32_t size, float scale) {
  int32_t v = static_cast<int32_t>(std::lround(size * scale));
  return v > 0 ? v : 1;
}

// An emptied heap entry: nothing in it points at memory any more.
void ClearHeapEntry(KtHeapState* state) {
  KtHeapState::Unlink(state);
  std::lock_guard<std::mutex> lock(state->lock);
  state->name = nullptr;
  state->base = nullptr;
  state->end = nullptr;
  state->size = 0;
  state->free_head = nullptr;
  state->free_tail = nullptr;
  state->free_count = 0;
}

}  // namespace

void KtGraphicServerDisplaySize(const KtGraphicServerSettings& settings, platform::Window* window, int32_t* width,
                                int32_t* height) {
  int32_t w = 0, h = 0;
  if (settings.size_index == 0) {
    w = settings.custom_width;
    h = settings.custom_height;
  } else if (settings.size_index > 0 && settings.size_index < static_cast<int32_t>(std::size(kSizes))) {
    w = kSizes[settings.size_index].width;
    h = kSizes[settings.size_index].height;
  }
  if (w <= 0 || h <= 0) {
    platform::Rect client = window ? window->GetClientRect() : platform::Rect{};
    w = client.Width() > 0 ? client.Width() : 1920;
    h = client.Height() > 0 ? client.Height() : 1080;
  }
  *width = w;
  *height = h;
}

KtGraphicServer::KtGraphicServer(const KtGraphicServerSettings& settings, platform::Window* window)
    : settings_(settings), window_(window), backend_(settings.backend) {
  _ReserveHeaps();

  KtGraphicServerDisplaySize(settings, window, &display_width_, &display_height_);
  creation_width_ = display_width_;
  creation_height_ = display_height_;
  render_width_ = Scaled(display_width_, render_scale_x_);
  render_height_ = Scaled(display_height_, render_scale_y_);
  // DXGI's rule: the swap chain starts at the window's client size.
  platform::Rect client = window ? window->GetClientRect() : platform::Rect{};
  buffer_width_ = client.Width() > 0 ? client.Width() : display_width_;
  buffer_height_ = client.Height() > 0 ? client.Height() : display_height_;

  struct Own {
    KtRenderTarget** slot;
    const char* name;
    GpuFormat format;
    int32_t width, height;
  } own[] = {
      {&display_color_, "DisplayColor", GpuFormat::kRgba8Unorm, buffer_width_, buffer_height_},
      {&display_depth_, "DisplayDepth", GpuFormat::kD24UnormS8Uint, buffer_width_, buffer_height_},
      {&render_color_, "RenderColor", GpuFormat::kRgba8Unorm, render_width_, render_height_},
      {&render_depth_, "RenderDepth", GpuFormat::kD24UnormS8Uint, render_width_, render_height_},
  };
  for (const Own& o : own) {
    auto* target = new KtRenderTarget();
    if (target == nullptr) continue;
    target->name = o.name;
    target->format = o.format;
    target->width = o.width;
    target->height = o.height;
    *o.slot = target;
    targets_.push_back(target);
  }

  EnumerateAdapters();
  bool made = false;
  if (GetInstance() == this) {
    // Wrappers that outlived an earlier server (their objects dropped with its
    // device) are made again on this one.
    made = KtD3DDeviceChildServer::GetInstance()->ReplaceDevice([this] { return _CreateDevice(-1); });
  } else {
    made = _CreateDevice(-1);
  }
  if (!made) KtLog(KtLogLevel::kError, "the GPU device could not be created");
  if (made && GetInstance() == this) KtDrawBuffersCreate();
}

KtGraphicServer::~KtGraphicServer() {
  if (GetInstance() == this) {
    KtDrawBuffersRelease();
    // What waits for its frame goes now, while the device lives; no wrapper
    // keeps an object of a device that is gone.
    KtVideoResourceManager::GetInstance()->DrainAll();
    KtD3DDeviceChildServer::GetInstance()->ReplaceDevice([this] {
      _ReleaseDevice();
      return true;
    });
  }
  _ReleaseDevice();
  for (KtRenderTarget* target : targets_) delete target;
  targets_.clear();
  _ReleaseHeaps();
}

// ---------------------------------------------------------------------------
// Heaps 2 and 3

void KtGraphicServer::_ReserveHeaps() {
  KtHeapState* table = KtHeap::GetHeapTable();
  KtHeapState* ioram = &table[kKtHeapIoram];
  KtHeapState* vram = &table[kKtHeapVram];
  if (ioram->owner == ioram || vram->owner == vram) {
    // Another graphic server lives: its heaps may hold blocks.
    KtLog(KtLogLevel::kWarning, "heaps \"Ioram\" and \"Vram\" already exist; a second graphic server leaves them");
    return;
  }
  const KtHeapTableBudget* budget = KtHeap::GetBudget();
  ioram_ = _ktVirtualAlloc(budget->ioram);
  ioram_size_ = ioram_ ? budget->ioram : 0;
  KtHeapState::Init(ioram, kKtHeapIoram, ioram_, ioram_size_, "Ioram", 1);
  vram_ = _ktVirtualAlloc(budget->vram);
  vram_size_ = vram_ ? budget->vram : 0;
  KtHeapState::Init(vram, kKtHeapVram, vram_, vram_size_, "Vram", 1);
  owns_heaps_ = true;
}

void KtGraphicServer::_ReleaseHeaps() {
  if (!owns_heaps_) return;
  KtHeapState* table = KtHeap::GetHeapTable();
  for (int32_t index : {kKtHeapIoram, kKtHeapVram}) {
    int32_t used = KtHeapUsedBlockCount(index);
    if (used > 0) KtLog(KtLogLevel::kWarning, "heap \"%s\" released with %d blocks in use", KtHeapGetName(index), used);
    ClearHeapEntry(&table[index]);
  }
  if (ioram_) platform::ReleaseAddressSpace(ioram_, static_cast<size_t>(ioram_size_));
  if (vram_) platform::ReleaseAddressSpace(vram_, static_cast<size_t>(vram_size_));
  ioram_ = vram_ = nullptr;
  owns_heaps_ = false;
}

// ---------------------------------------------------------------------------
// Device and targets

bool KtGraphicServer::_CreateDevice(int32_t adapter) {
  if (adapter >= GetAdapterCount()) adapter = -1;
  std::string error;
  platform::GpuDeviceOptions options;
  options.adapter = adapter;
  options.window = window_;
  device_ = platform::CreateGpuDevice(backend_, options, &error);
  if (!device_ && backend_ == GpuBackendKind::kVulkan) {
    KtLog(KtLogLevel::kWarning, "Vulkan could not start (%s); drawing with the null GPU", error.c_str());
    backend_ = GpuBackendKind::kNull;
    EnumerateAdapters();
    adapter = -1;
    device_ = platform::CreateGpuDevice(backend_, options, &error);
  }
  if (!device_) return false;
  adapter_ = adapter >= 0 ? adapter : 0;
  deferred_ = device_->CreateDeferredContext();

  platform::GpuSwapChainDesc desc;
  desc.window = window_;
  desc.width = static_cast<uint32_t>(buffer_width_);
  desc.height = static_cast<uint32_t>(buffer_height_);
  desc.format = GpuFormat::kRgba8Unorm;
  desc.buffer_count = 2;
  swap_chain_ = device_->CreateSwapChain(desc);
  if (!deferred_ || !swap_chain_ || !_WrapBackBuffer()) {
    _ReleaseDevice();
    return false;
  }
  bool ok = true;
  for (KtRenderTarget* target : targets_)
    if (target != display_color_) ok = _MakeTarget(target) && ok;
  if (!ok) KtLog(KtLogLevel::kError, "render targets could not be made");
  return true;
}

void KtGraphicServer::_ReleaseDevice() {
  {
    std::lock_guard<std::mutex> lock(targets_mutex_);
    for (KtRenderTarget* target : targets_) {
      target->color_view.reset();
      target->depth_view.reset();
      target->texture.reset();
    }
  }
  deferred_.reset();
  swap_chain_.reset();
  device_.reset();
}

bool KtGraphicServer::_MakeTarget(KtRenderTarget* target) {
  target->color_view.reset();
  target->depth_view.reset();
  target->texture.reset();
  if (!device_) return false;
  const bool depth = platform::GpuFormatIsDepth(target->format);
  platform::GpuTextureDesc desc;
  desc.width = static_cast<uint32_t>(target->width > 0 ? target->width : 0);
  desc.height = static_cast<uint32_t>(target->height > 0 ? target->height : 0);
  desc.format = target->format;
  desc.bind =
      depth ? platform::kGpuBindDepthStencil : platform::kGpuBindRenderTarget | platform::kGpuBindShaderResource;
  desc.name = target->name ? target->name : "";
  target->texture = device_->CreateTexture2D(desc, nullptr);
  if (!target->texture) return false;
  if (depth)
    target->depth_view = device_->CreateDepthStencilView(target->texture.get());
  else
    target->color_view = device_->CreateRenderTargetView(target->texture.get());
  return depth ? bool(target->depth_view) : bool(target->color_view);
}

bool KtGraphicServer::_WrapBackBuffer() {
  KtRenderTarget* target = display_color_;
  target->color_view.reset();
  target->texture = swap_chain_ ? swap_chain_->GetBuffer() : nullptr;
  if (!target->texture) return false;
  const platform::GpuTextureDesc& desc = target->texture->desc();
  buffer_width_ = static_cast<int32_t>(desc.width);
  buffer_height_ = static_cast<int32_t>(desc.height);
  target->width = buffer_width_;
  target->height = buffer_height_;
  target->format = desc.format;
  target->color_view = device_->CreateRenderTargetView(target->texture.get());
  return bool(target->color_view);
}

void KtGraphicServer::_ResizeRenderTargets() {
  const int32_t width = Scaled(display_width_, render_scale_x_);
  const int32_t height = Scaled(display_height_, render_scale_y_);
  if (width == render_width_ && height == render_height_) return;
  render_width_ = width;
  render_height_ = height;
  for (KtRenderTarget* target : {render_color_, render_depth_}) {
    target->width = width;
    target->height = height;
    if (device_) _MakeTarget(target);
  }
}

void KtGraphicServer::SetDisplaySize(int32_t width, int32_t height) {
  if (width <= 0 || height <= 0) return;
  display_width_ = width;
  display_height_ = height;
  width_factor_ = static_cast<float>(width) / static_cast<float>(creation_width_);
  height_factor_ = static_cast<float>(height) / static_cast<float>(creation_height_);
  _ResizeRenderTargets();
}

bool KtGraphicServer::ResizeSwapChainBuffers(int32_t width, int32_t height) {
  if (!swap_chain_) return false;
  // A size of 0 asks for the window's client size, as with DXGI.
  if (width < 0 || height < 0) return false;
  if (width == buffer_width_ && height == buffer_height_) return true;
  // The swap chain wants every reference to its buffer gone first.
  display_color_->color_view.reset();
  display_color_->texture.reset();
  const bool resized =
      swap_chain_->ResizeBuffers(0, static_cast<uint32_t>(width), static_cast<uint32_t>(height), GpuFormat::kUnknown);
  _WrapBackBuffer();
  if (!resized) return false;
  display_depth_->width = buffer_width_;
  display_depth_->height = buffer_height_;
  _MakeTarget(display_depth_);
  return true;
}

bool KtGraphicServer::ResizeSwapChainTarget(int32_t width, int32_t height) {
  if (!swap_chain_ || width <= 0 || height <= 0) return false;
  return swap_chain_->ResizeTarget(static_cast<uint32_t>(width), static_cast<uint32_t>(height));
}

void KtGraphicServer::GetSwapChainBufferSize(int32_t* width, int32_t* height) {
  *width = swap_chain_ ? buffer_width_ : 0;
  *height = swap_chain_ ? buffer_height_ : 0;
}

bool KtGraphicServer::IsExclusiveFullScreen() { return swap_chain_ && swap_chain_->GetFullscreenState(); }

bool KtGraphicServer::SetExclusiveFullScreen(bool on, int32_t output) {
  return swap_chain_ && swap_chain_->SetFullscreenState(on, output);
}

bool KtGraphicServer::GetContainingOutput(int32_t* output, KtOutputDesc* desc) {
  int32_t found = swap_chain_ ? swap_chain_->GetContainingOutput() : -1;
  if (found < 0 || window_ == nullptr) {
    if (output) *output = -1;
    if (desc) *desc = KtOutputDesc{};
    return false;
  }
  if (output) *output = found;
  if (desc) {
    platform::Rect rect = window_->GetOutputRect(found);
    *desc = KtOutputDesc{rect.left, rect.top, rect.right, rect.bottom, 1};
  }
  return true;
}

int32_t KtGraphicServer::ChooseRestoreAdapter() {
  if (swap_chain_ && swap_chain_->GetContainingOutput() >= 0) return adapter_;
  // The outputs belong to the system's first adapter.
  return adapters_.empty() ? -1 : 0;
}

void KtGraphicServer::EnumerateAdapters() {
  std::string error;
  if (!platform::EnumerateGpuAdapters(backend_, &adapters_, &error)) adapters_.clear();
}

const platform::GpuAdapterDesc* KtGraphicServer::GetAdapterDesc(int32_t index) const {
  return index >= 0 && index < GetAdapterCount() ? &adapters_[static_cast<size_t>(index)] : nullptr;
}

bool KtGraphicServer::RestoreD3DDevice(int32_t adapter) {
  auto replace = [this, adapter] {
    _ReleaseDevice();
    return _CreateDevice(adapter);
  };
  // Every wrapper drops its object before the old device goes and is made
  // again from its description on the new one; its owners keep the wrapper.
  const bool made = GetInstance() == this ? KtD3DDeviceChildServer::GetInstance()->ReplaceDevice(replace) : replace();
  if (!made) {
    KtLog(KtLogLevel::kError, "the GPU device could not be restored");
    return false;
  }
  return true;
}

void KtGraphicServer::VideoBegin() { in_video_ = true; }
void KtGraphicServer::VideoEnd() { in_video_ = false; }
void KtGraphicServer::EndFrame() { ++frame_count_; }

int32_t KtGraphicServer::Present(int32_t sync_interval, uint32_t flags) {
  if (!swap_chain_) return kKtPresentDeviceRemoved;
  const uint32_t gpu_flags = (flags & kKtPresentTest) ? platform::kGpuPresentTest : 0u;
  switch (swap_chain_->Present(sync_interval > 0 ? static_cast<uint32_t>(sync_interval) : 0u, gpu_flags)) {
    case platform::kGpuPresentOk:
      return kKtPresentOk;
    case platform::kGpuPresentOccluded:
      return kKtPresentOccluded;
    case platform::kGpuPresentDeviceLost:
      return kKtPresentDeviceRemoved;
    default:
      return kPresentFailed;
  }
}

bool KtGraphicServer::FinishAndExecuteCommandList(bool execute) {
  if (!deferred_ || !device_) return false;
  GpuPtr<platform::GpuCommandList> list = deferred_->FinishCommandList(false);
  if (!list) return false;
  if (execute) device_->GetImmediateContext()->ExecuteCommandList(list.get(), false);
  return true;
}

void KtGraphicServer::CopyResource(KtRenderTarget* destination, KtRenderTarget* source) {
  if (!device_ || destination == nullptr || source == nullptr) return;
  device_->GetImmediateContext()->CopyResource(destination->texture.get(), source->texture.get());
}

void KtGraphicServer::GetTargetSize(KtRenderTarget* target, int32_t* width, int32_t* height) {
  *width = target ? target->width : 0;
  *height = target ? target->height : 0;
}

// ---------------------------------------------------------------------------
// Further targets

KtRenderTarget* KtGraphicServer::CreateRenderTarget(const char* name, int32_t width, int32_t height, GpuFormat format) {
  if (width <= 0 || height <= 0 || format == GpuFormat::kUnknown) return nullptr;
  auto* target = new KtRenderTarget();
  if (target == nullptr) return nullptr;
  target->name = name ? name : "";
  target->format = format;
  target->width = width;
  target->height = height;
  if (device_ && !_MakeTarget(target)) {
    delete target;
    return nullptr;
  }
  std::lock_guard<std::mutex> lock(targets_mutex_);
  targets_.push_back(target);
  return target;
}

void KtGraphicServer::DestroyRenderTarget(KtRenderTarget* target) {
  if (target == nullptr) return;
  std::lock_guard<std::mutex> lock(targets_mutex_);
  // The server's own targets live as long as the server.
  if (target == display_color_ || target == display_depth_ || target == render_color_ || target == render_depth_)
    return;
  for (size_t i = 0; i < targets_.size(); ++i) {
    if (targets_[i] == target) {
      targets_.erase(targets_.begin() + static_cast<std::ptrdiff_t>(i));
      delete target;
      return;
    }
  }
}

bool KtGraphicServer::ResizeRenderTarget(KtRenderTarget* target, int32_t width, int32_t height) {
  if (target == nullptr || width <= 0 || height <= 0) return false;
  if (target == display_color_ || target == display_depth_ || target == render_color_ || target == render_depth_)
    return false;
  if (target->width == width && target->height == height) return true;
  target->width = width;
  target->height = height;
  return device_ ? _MakeTarget(target) : true;
}

// ---------------------------------------------------------------------------
// Recording

void KtGraphicServer::ClearTarget(KtRenderTarget* target, const float rgba[4]) {
  if (deferred_ && target && target->color_view) deferred_->ClearRenderTargetView(target->color_view.get(), rgba);
}

void KtGraphicServer::ClearDepthTarget(KtRenderTarget* target, float depth, uint8_t stencil) {
  if (deferred_ && target && target->depth_view) {
    deferred_->ClearDepthStencilView(target->depth_view.get(), platform::kGpuClearDepth | platform::kGpuClearStencil,
                                     depth, stencil);
  }
}

void KtGraphicServer::CopyTarget(KtRenderTarget* destination, KtRenderTarget* source) {
  if (!deferred_ || destination == nullptr || source == nullptr || destination == source) return;
  if (destination->width == source->width && destination->height == source->height &&
      destination->format == source->format) {
    deferred_->CopyResource(destination->texture.get(), source->texture.get());
    return;
  }
  BlitTarget(destination, platform::GpuRect{0, 0, destination->width, destination->height}, source,
             platform::GpuRect{0, 0, source->width, source->height});
}

void KtGraphicServer::BlitTarget(KtRenderTarget* destination, const platform::GpuRect& destination_rect,
                                 KtRenderTarget* source, const platform::GpuRect& source_rect) {
  if (!deferred_ || destination == nullptr || source == nullptr) return;
  deferred_->BlitTexture(destination->texture.get(), destination_rect, source->texture.get(), source_rect,
                         platform::GpuFilter::kLinear);
}

// ---------------------------------------------------------------------------
// Screenshots

bool KtGraphicServer::ReadBackDisplay(std::vector<uint8_t>* rgba, int32_t* width, int32_t* height) {
  if (!device_ || !display_color_->texture) return false;
  GpuTexture2D* buffer = display_color_->texture.get();
  platform::GpuTextureDesc desc = buffer->desc();
  desc.usage = platform::GpuUsage::kStaging;
  desc.bind = 0;
  desc.name = "screenshot";
  GpuPtr<GpuTexture2D> staging = device_->CreateTexture2D(desc, nullptr);
  if (!staging) return false;
  platform::GpuContext* context = device_->GetImmediateContext();
  context->CopyResource(staging.get(), buffer);
  platform::GpuMappedTexture mapped;
  if (!context->Map(staging.get(), platform::GpuMapMode::kRead, &mapped)) return false;
  const size_t row = size_t{desc.width} * 4;
  rgba->resize(row * desc.height);
  for (uint32_t y = 0; y < desc.height; ++y) {
    const uint8_t* in = static_cast<const uint8_t*>(mapped.data) + size_t{y} * mapped.row_pitch;
    uint8_t* out = rgba->data() + row * y;
    std::memcpy(out, in, row);
    if (desc.format == GpuFormat::kBgra8Unorm)
      for (size_t x = 0; x < row; x += 4) std::swap(out[x], out[x + 2]);
  }
  context->Unmap(staging.get());
  *width = static_cast<int32_t>(desc.width);
  *height = static_cast<int32_t>(desc.height);
  return true;
}

bool KtGraphicServer::WriteScreenshot(const std::string& path, std::string* error) {
  std::vector<uint8_t> pixels;
  int32_t width = 0, height = 0;
  if (!ReadBackDisplay(&pixels, &width, &height)) {
    if (error) *error = "the back buffer could not be read";
    return false;
  }
  // The screen shows the picture opaque whatever the back buffer's alpha holds
  // (the game clears with alpha 128): the picture is kept as it was seen.
  for (size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;
  return platform::WritePng(path, static_cast<uint32_t>(width), static_cast<uint32_t>(height), pixels.data(),
                            static_cast<uint32_t>(width) * 4, error);
}

// ---------------------------------------------------------------------------
// Creation

void KtGraphicsSetBackend(GpuBackendKind kind) { g_backend = kind; }
GpuBackendKind KtGraphicsGetBackend() { return g_backend; }

KtIGraphicServer* KtCreateGraphicServer(const KtGameServerParameters& parameters, platform::Window* window) {
  KtGraphicServerSettings settings;
  settings.size_index = parameters.size_index;
  settings.custom_width = parameters.custom_width;
  settings.custom_height = parameters.custom_height;
  for (int i = 0; i < 4; ++i) settings.settings[i] = parameters.graphics_settings[i];
  settings.value = 1;
  settings.graphics_setting = parameters.graphics_setting;
  settings.backend = g_backend;
  return new KtGraphicServer(settings, window);
}
