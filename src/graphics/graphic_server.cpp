#include "graphics/graphic_server.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <utility>

#include "graphics/d3d_resource.h"
#include "graphics/draw_buffers.h"
#include "graphics/render_buffer.h"
#include "graphics/render_target.h"
#include "graphics/video_resource_manager.h"
#include "kernel/error_report.h"
#include "kernel/game_server.h"
#include "kernel/heap.h"
#include "kernel/log.h"
#include "platform/gpu/gpu_context.h"
#include "platform/png.h"
#include "platform/virtual_memory.h"
#include "platform/window.h"

using platform::GpuBackendKind;
using platform::GpuFormat;
using platform::GpuPtr;
using platform::GpuTexture2D;

namespace {

constexpr int32_t kPresentFailed = KtGraphicServer::kFailed;
constexpr const char kSourceFile[] = "kt_graphic_server";

GpuBackendKind g_backend = GpuBackendKind::kVulkan;
bool g_record_calls = true;

// The screen targets' render buffers: neither linear nor kept from reserving
// (bits 8 and 9 are carried for the targets' creators).
constexpr uint32_t kScreenBufferFlags = 0x300;

struct SizeEntry {
  int32_t width, height;
};
constexpr SizeEntry kSizes[] = {{0, 0},       {3840, 2160}, {2880, 1620}, {2560, 1440},
                                {1920, 1080}, {1600, 900},  {1280, 720}};
constexpr SizeEntry kRenderSizes[] = {{0, 0}, {1920, 1080}, {1760, 990}, {1600, 900}, {1440, 810}, {1280, 720}};

// An emptied heap entry: nothing in it points at memory any more, its free
// index given back with the rest (its entries point into the heap's memory,
// which the caller releases next).
void ClearHeapEntry(KtHeapState* state) {
  KtHeapState::Unlink(state);
  std::lock_guard<KtHeapLock> lock(state->lock);
  KtHeapState::ReleaseIndex(state);
  state->name = nullptr;
  state->base = nullptr;
  state->end = nullptr;
  state->size = 0;
  state->free_head = nullptr;
  state->free_tail = nullptr;
  state->free_count = 0;
}

// The fatal report of a device call that failed; returns if the installed
// handler does (tests).
void RaiseFatal(KtErrorCategory* category, const char* message, const char* function, int32_t line) {
  KtErrorReport report(category, KtGraphicServer::kFailed, kSourceFile, line, function);
  report.SetMessage("%s", message);
  report.SetDetail("%s failed. [hr=%x]", category->name, static_cast<uint32_t>(KtGraphicServer::kFailed));
  report.Raise();
}

// Refresh rate of a mode in hertz; NaN when it has none.
double RefreshOf(uint32_t numerator, uint32_t denominator) {
  return denominator != 0 ? static_cast<double>(numerator) / static_cast<double>(denominator) : std::nan("");
}

bool SameAdapter(const platform::GpuAdapterDesc& a, const platform::GpuAdapterDesc& b) {
  return a.name == b.name && a.vendor_id == b.vendor_id && a.device_id == b.device_id &&
         a.dedicated_memory == b.dedicated_memory && a.software == b.software;
}

int64_t Overlap(const platform::Rect& a, const platform::Rect& b) {
  const int64_t w = int64_t{std::min(a.right, b.right)} - std::max(a.left, b.left);
  const int64_t h = int64_t{std::min(a.bottom, b.bottom)} - std::max(a.top, b.top);
  return w > 0 && h > 0 ? w * h : 0;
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

bool KtGraphicServerRenderSize(int32_t preset, int32_t custom_width, int32_t custom_height, int32_t* width,
                               int32_t* height) {
  if (preset < 0 || preset >= static_cast<int32_t>(std::size(kRenderSizes))) return false;
  *width = preset == 0 ? custom_width : kRenderSizes[preset].width;
  *height = preset == 0 ? custom_height : kRenderSizes[preset].height;
  return *width > 0 && *height > 0;
}

int32_t KtFilterDisplayModes(const std::vector<platform::DisplayMode>& list, GpuFormat format, KtDisplayMode* out,
                             int32_t maximum) {
  std::vector<KtDisplayMode> kept;
  for (const platform::DisplayMode& mode : list) {
    const double rate = RefreshOf(mode.refresh_numerator, mode.refresh_denominator);
    if (mode.scaled || !(std::fabs(rate - 60.0) <= 0.1)) continue;
    const KtDisplayMode entry{mode.width, mode.height, mode.refresh_numerator, mode.refresh_denominator, format, 0, 0};
    auto same = std::find_if(kept.begin(), kept.end(), [&](const KtDisplayMode& k) {
      return k.width == mode.width && k.height == mode.height;
    });
    if (same == kept.end()) {
      kept.push_back(entry);
    } else if (std::fabs(rate - 60.0) < std::fabs(RefreshOf(same->refresh_numerator, same->refresh_denominator) - 60.0)) {
      *same = entry;
    }
  }
  const int32_t total = static_cast<int32_t>(kept.size());
  if (out == nullptr) return total;
  const int32_t count = std::clamp(maximum, 0, total);
  std::copy(kept.begin(), kept.begin() + count, out);
  return count;
}

bool KtFindClosestMatchingMode(const std::vector<platform::DisplayMode>& modes, const KtDisplayMode& request,
                               KtDisplayMode* out) {
  const double wanted = RefreshOf(request.refresh_numerator, request.refresh_denominator);
  const platform::DisplayMode* best = nullptr;
  int64_t best_size = 0;
  double best_rate = 0.0;
  for (const platform::DisplayMode& mode : modes) {
    const int64_t size = std::llabs(int64_t{mode.width} - request.width) + std::llabs(int64_t{mode.height} - request.height);
    double rate = std::isnan(wanted) ? 0.0 : std::fabs(RefreshOf(mode.refresh_numerator, mode.refresh_denominator) - wanted);
    if (std::isnan(rate)) rate = 1e9;  // a mode without a rate matches last
    if (best == nullptr || size < best_size || (size == best_size && rate < best_rate)) {
      best = &mode;
      best_size = size;
      best_rate = rate;
    }
  }
  if (best == nullptr) return false;
  *out = KtDisplayMode{best->width, best->height, best->refresh_numerator, best->refresh_denominator, request.format,
                       request.scanline_ordering, best->scaled ? 1 : 0};
  return true;
}

KtGraphicServer::KtGraphicServer(const KtGraphicServerSettings& settings, platform::Window* window)
    : settings_(settings), window_(window), backend_(settings.backend) {
  display_mode_ = settings.settings[3];
  window_association_ = settings.value;
  swap_chain_flags_ = settings.graphics_setting != 0 ? 2u : 0u;

  KtGraphicServerDisplaySize(settings, window, &display_width_, &display_height_);
  if (!KtGraphicServerRenderSize(settings.settings[0], settings.settings[1], settings.settings[2], &render_width_,
                                 &render_height_)) {
    render_width_ = display_width_;
    render_height_ = display_height_;
  }
  initial_width_ = display_width_;
  initial_height_ = display_height_;
  render_ratio_x_ = static_cast<float>(render_width_) / static_cast<float>(display_width_);
  render_ratio_y_ = static_cast<float>(render_height_) / static_cast<float>(display_height_);
  // The swap chain starts at the window's client size (the game server
  // resizes it to the client size at once anyway).
  platform::Rect client = window ? window->GetClientRect() : platform::Rect{};
  buffer_width_ = client.Width() > 0 ? client.Width() : display_width_;
  buffer_height_ = client.Height() > 0 ? client.Height() : display_height_;

  EnumerateAdapters();
  if (!RestoreD3DDevice(0)) KtLog(KtLogLevel::kError, "the GPU device could not be created");
  _ReserveHeaps();

  // Targets are made on the first server's device (the one the wrappers use),
  // each through a render buffer of its kind and size.
  display_depth_buffer_ =
      new Kt2RenderBuffer(kKtRenderTargetKindDepth, uint32_t(buffer_width_), uint32_t(buffer_height_), 1,
                          kScreenBufferFlags, Kt2RenderBuffer::kMemoryVram);
  render_color_buffer_ =
      new Kt2RenderBuffer(kKtRenderTargetKindColor, uint32_t(render_width_), uint32_t(render_height_), 1,
                          kScreenBufferFlags, Kt2RenderBuffer::kMemoryVram);
  render_depth_buffer_ =
      new Kt2RenderBuffer(kKtRenderTargetKindDepth, uint32_t(render_width_), uint32_t(render_height_), 1,
                          kScreenBufferFlags, Kt2RenderBuffer::kMemoryVram);
  // The depth beside the back buffer is sized by the server with the back
  // buffer (flags 0); the render targets follow the display.
  display_depth_ = display_depth_buffer_->CreateRenderTarget("display depth", 0);
  render_color_ = render_color_buffer_->CreateRenderTarget("render color", kKtRenderTargetDisplayable);
  render_depth_ = render_depth_buffer_->CreateRenderTarget("render depth", kKtRenderTargetDisplayable);
}

KtGraphicServer::~KtGraphicServer() {
  // Targets go first: their wrappers are given up while the device lives.
  delete back_buffer_;
  back_buffer_ = current_display_ = previous_display_ = display_targets_[0] = nullptr;
  delete render_depth_;
  delete render_color_;
  delete display_depth_;
  render_depth_ = render_color_ = display_depth_ = nullptr;
  delete render_depth_buffer_;
  delete render_color_buffer_;
  delete display_depth_buffer_;
  render_depth_buffer_ = render_color_buffer_ = display_depth_buffer_ = nullptr;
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
// Device and swap chain

bool KtGraphicServer::_CreateDevice(int32_t adapter) {
  // Slot = the index, at most the count and 7: a slot past the list holds no
  // adapter, and the backend picks its default one.
  const int32_t slot = adapter < 0 ? 0 : std::min({adapter, adapter_count_, kMaxAdapters - 1});
  current_adapter_ = slot;
  current_adapter_desc_ = slot < adapter_count_ ? adapters_[slot] : platform::GpuAdapterDesc{};

  std::string error;
  platform::GpuDeviceOptions options;
  options.adapter = slot < adapter_count_ ? slot : -1;
  options.window = window_;
  options.record_calls = settings_.record_calls;
  auto create = [&] {
    return settings_.create_device != nullptr ? settings_.create_device(options)
                                              : platform::CreateGpuDevice(backend_, options, &error);
  };
  device_ = create();
  if (!device_ && backend_ == GpuBackendKind::kVulkan && settings_.create_device == nullptr) {
    KtLog(KtLogLevel::kWarning, "Vulkan could not start (%s); drawing with the null GPU", error.c_str());
    backend_ = GpuBackendKind::kNull;
    EnumerateAdapters();
    options.adapter = -1;
    device_ = create();
  }
  platform::GpuSwapChainDesc desc;
  desc.window = window_;
  desc.width = static_cast<uint32_t>(buffer_width_ > 0 ? buffer_width_ : 0);
  desc.height = static_cast<uint32_t>(buffer_height_ > 0 ? buffer_height_ : 0);
  desc.format = back_buffer_format_;
  if (device_) swap_chain_ = device_->CreateSwapChain(desc);
  if (device_ && !swap_chain_) _FallBackToDefaultSize(&desc);
  if (!device_ || !swap_chain_) {
    // Device and swap chain are made by one call on the system the engine was written for.
    RaiseFatal(KtErrorCategoryCreateDevice(), "Failed to initialize ID3D11Device.", "KtGraphicServer::RestoreD3DDevice",
               __LINE__);
    _ReleaseDevice();
    return false;
  }
  deferred_ = device_->CreateDeferredContext();
  if (!deferred_) {
    RaiseFatal(KtErrorCategoryCreateDeferredContext(), "Failed to initialize ID3D11Device.",
               "KtGraphicServer::RestoreD3DDevice", __LINE__);
    _ReleaseDevice();
    return false;
  }
  // The frame latency and the window association are the swap chain's own in
  // the GPU layer: nothing to set here.
  return true;
}

// A window size the GPU cannot draw (a hand-edited "config.txt" asking for
// more than the largest picture the device makes) should not end the game:
// the window takes the default size, kept within the display it is on, and
// the swap chain is made once more at that size.
void KtGraphicServer::_FallBackToDefaultSize(platform::GpuSwapChainDesc* desc) {
  int32_t width = display_width_, height = display_height_;
  if (window_ != nullptr) {
    const platform::Rect output = window_->GetOutputRect(window_->GetContainingOutput());
    if (output.Width() > 0 && output.Height() > 0) {
      width = std::min(width, output.Width());
      height = std::min(height, output.Height());
    }
  }
  if (width <= 0 || height <= 0 || (uint32_t(width) == desc->width && uint32_t(height) == desc->height)) return;
  KtLog(KtLogLevel::kWarning,
        "the GPU could not make a %ux%u picture for the window; it opens at the default %dx%d instead (check the "
        "window size in config.txt)",
        desc->width, desc->height, width, height);
  if (window_ != nullptr) window_->SetClientSize(width, height);
  desc->width = static_cast<uint32_t>(width);
  desc->height = static_cast<uint32_t>(height);
  buffer_width_ = width;
  buffer_height_ = height;
  swap_chain_ = device_->CreateSwapChain(*desc);
}

void KtGraphicServer::_ReleaseDevice() {
  last_list_.reset();
  deferred_.reset();
  swap_chain_.reset();
  device_.reset();
}

KtRenderTarget* KtGraphicServer::_createRenderTargetFromSwapChain() {
  GpuPtr<GpuTexture2D> buffer = swap_chain_ ? swap_chain_->GetBuffer() : nullptr;
  if (!buffer) {
    RaiseFatal(KtErrorCategorySwapChainGetBuffer(), "Failed to buffer control of IDXGISwapChain.",
               "KtGraphicServer::_createRenderTargetFromSwapChain", __LINE__);
    return nullptr;
  }
  const platform::GpuTextureDesc& desc = buffer->desc();
  buffer_width_ = static_cast<int32_t>(desc.width);
  buffer_height_ = static_cast<int32_t>(desc.height);
  KtRenderTargetRecord record;
  record.name = "swap chain back buffer";
  record.kind = kKtRenderTargetKindColor;
  record.image_size = uint64_t{desc.width} * desc.height;
  record.width = record.pitch = buffer_width_;
  record.height = buffer_height_;
  record.existing = buffer.get();
  // The target's wrapper holds its own reference; ours goes with `buffer`.
  return new KtRenderTarget(record);
}

void KtGraphicServer::_SetBackBuffer(KtRenderTarget* target) {
  back_buffer_ = target;
  display_targets_[0] = target;
  current_display_ = previous_display_ = target;
}

void KtGraphicServer::_DropBackBuffer() {
  if (back_buffer_ == nullptr) return;
  // Every reference to the swap chain's buffer goes now (the last list's
  // too); the target itself waits for the frames that may still name it.
  last_list_.reset();
  back_buffer_->ReleaseDeviceObjects();
  KtReleaseRenderTarget(back_buffer_);
  _SetBackBuffer(nullptr);
}

bool KtGraphicServer::RestoreD3DDevice(int32_t adapter) {
  if (adapter < 0) adapter = current_adapter_;
  _DropBackBuffer();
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
  // The draw code's device-wide buffers are wrappers too: made once, with the
  // first device that works, and carried over every later restore.
  if (GetInstance() == this && KtDrawBuffersGet() == nullptr) KtDrawBuffersCreate();
  _SetBackBuffer(_createRenderTargetFromSwapChain());
  // The depth beside the back buffer keeps its size.
  if (display_depth_ != nullptr && (display_depth_->width != buffer_width_ || display_depth_->height != buffer_height_))
    display_depth_->SetSize(buffer_width_, buffer_height_);
  return back_buffer_ != nullptr;
}

bool KtGraphicServer::ResizeSwapChainBuffers(int32_t width, int32_t height) {
  if (!swap_chain_) return false;
  // A size of 0 asks for the window's client size, as with DXGI.
  if (width < 0 || height < 0) return false;
  if (width == buffer_width_ && height == buffer_height_ && back_buffer_ != nullptr) return true;
  _DropBackBuffer();
  const bool resized =
      swap_chain_->ResizeBuffers(0, static_cast<uint32_t>(width), static_cast<uint32_t>(height), GpuFormat::kUnknown);
  // A refused resize leaves the old buffers: they are drawn into again.
  _SetBackBuffer(_createRenderTargetFromSwapChain());
  if (!resized || back_buffer_ == nullptr) return false;
  if (display_depth_ != nullptr) display_depth_->SetSize(buffer_width_, buffer_height_);
  return true;
}

bool KtGraphicServer::ResizeSwapChainTarget(int32_t width, int32_t height) {
  if (!swap_chain_ || width <= 0 || height <= 0) return false;
  if (width == buffer_width_ && height == buffer_height_) return true;
  bool found = false;
  const KtDisplayMode mode = FindDisplayMode(width, height, &found);
  return swap_chain_->ResizeTarget(static_cast<uint32_t>(mode.width), static_cast<uint32_t>(mode.height));
}

void KtGraphicServer::GetSwapChainBufferSize(int32_t* width, int32_t* height) {
  *width = swap_chain_ ? buffer_width_ : 0;
  *height = swap_chain_ ? buffer_height_ : 0;
}

platform::GpuContext* KtGraphicServer::GetImmediateContext() {
  return device_ ? device_->GetImmediateContext() : nullptr;
}

bool KtGraphicServer::PresentsToSurface() const { return swap_chain_ && swap_chain_->HasSurface(); }

bool KtGraphicServer::IsExclusiveFullScreen() { return swap_chain_ && swap_chain_->GetFullscreenState(); }

bool KtGraphicServer::SetExclusiveFullScreen(bool on, int32_t output) {
  if (!swap_chain_) return false;
  const bool full = swap_chain_->GetFullscreenState();
  if (on && full) return true;
  return on ? swap_chain_->SetFullscreenState(true, output) : swap_chain_->SetFullscreenState(false, -1);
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

bool KtGraphicServer::HasContainingOutput() { return GetContainingOutput(nullptr, nullptr); }

void KtGraphicServer::GetContainingOutputDesc(KtOutputDesc* desc, bool* found) {
  const bool ok = GetContainingOutput(nullptr, desc);
  if (found) *found = ok;
}

void KtGraphicServer::SetDisplaySize(int32_t width, int32_t height) {
  if (width <= 0 || height <= 0) return;
  if (width == display_width_ && height == display_height_) return;
  display_width_ = width;
  display_height_ = height;
  width_factor_ = static_cast<float>(width) / static_cast<float>(initial_width_);
  height_factor_ = static_cast<float>(height) / static_cast<float>(initial_height_);
  render_width_ = static_cast<int32_t>(static_cast<float>(width) * render_ratio_x_);
  render_height_ = static_cast<int32_t>(static_cast<float>(height) * render_ratio_y_);
  for (KtRenderTarget* target = KtRenderTarget::GetFirst(); target != nullptr; target = target->GetNext())
    if (target->GetFlags() & (kKtRenderTargetDisplayable | kKtRenderTargetFollowsDisplay)) target->Resize(width, height);
}

// ---------------------------------------------------------------------------
// Adapters, outputs and display modes

int32_t KtGraphicServer::GetAdapters(platform::GpuAdapterDesc* descs, int32_t maximum) {
  std::vector<platform::GpuAdapterDesc> list;
  std::string error;
  if (!platform::EnumerateGpuAdapters(backend_, &list, &error)) list.clear();
  const int32_t total = static_cast<int32_t>(list.size());
  if (descs == nullptr) return total;
  const int32_t count = std::clamp(maximum, 0, total);
  for (int32_t i = 0; i < maximum; ++i) descs[i] = i < count ? list[size_t(i)] : platform::GpuAdapterDesc{};
  return count;
}

void KtGraphicServer::EnumerateAdapters() {
  for (platform::GpuAdapterDesc& desc : adapters_) desc = platform::GpuAdapterDesc{};
  adapter_count_ = GetAdapters(adapters_, kMaxAdapters);
  current_adapter_ = 0;
  for (int32_t i = 0; i < adapter_count_; ++i) {
    if (SameAdapter(adapters_[i], current_adapter_desc_)) {
      current_adapter_ = i;
      break;
    }
  }
}

const platform::GpuAdapterDesc* KtGraphicServer::GetAdapterDesc(int32_t index) const {
  return index >= 0 && index < adapter_count_ ? &adapters_[index] : nullptr;
}

int32_t KtGraphicServer::GetOutputs(KtOutputDesc* descs, int32_t maximum, int32_t adapter) {
  if (adapter >= adapter_count_ || window_ == nullptr) return 0;
  if (adapter < 0 && !device_) return 0;
  const int32_t total = std::max(window_->GetOutputCount(), 0);
  if (descs == nullptr) return total;
  const int32_t count = std::clamp(maximum, 0, total);
  for (int32_t i = 0; i < maximum; ++i) {
    const platform::Rect r = i < count ? window_->GetOutputRect(i) : platform::Rect{};
    descs[i] = i < count ? KtOutputDesc{r.left, r.top, r.right, r.bottom, 1} : KtOutputDesc{};
  }
  return count;
}

int32_t KtGraphicServer::GetDisplayModes(KtDisplayMode* modes, int32_t maximum, int32_t output) {
  if (output < 0) output = swap_chain_ ? swap_chain_->GetContainingOutput() : -1;
  if (output < 0 || window_ == nullptr) return 0;
  return KtFilterDisplayModes(window_->GetDisplayModes(output), back_buffer_format_, modes, maximum);
}

bool KtGraphicServer::FindClosestMatchingMode(int32_t output, const KtDisplayMode& request, KtDisplayMode* out) {
  if (window_ == nullptr || output < 0) return false;
  return KtFindClosestMatchingMode(window_->GetDisplayModes(output), request, out);
}

KtDisplayMode KtGraphicServer::FindDisplayMode(int32_t width, int32_t height, bool* found) {
  if (found) *found = true;
  KtDisplayMode request{width, height, static_cast<uint32_t>(refresh_rate_ * 1000.0f), 1000, back_buffer_format_, 0,
                        0};
  const int32_t containing = swap_chain_ ? swap_chain_->GetContainingOutput() : -1;
  KtDisplayMode mode;
  if (containing >= 0) {
    if (FindClosestMatchingMode(containing, request, &mode)) {
      mode.width = width;
      mode.height = height;
      return mode;
    }
  } else if (adapter_count_ > 0 && GetOutputs(nullptr, 0, 0) > 0) {
    KtDisplayMode modes[256];
    const int32_t count = GetDisplayModes(modes, static_cast<int32_t>(std::size(modes)), 0);
    const KtDisplayMode* best = nullptr;
    for (int32_t i = 0; i < count; ++i) {
      if (modes[i].width != width || modes[i].height != height) continue;
      if (best == nullptr || std::fabs(60.0 - RefreshOf(modes[i].refresh_numerator, modes[i].refresh_denominator)) <
                                 std::fabs(60.0 - RefreshOf(best->refresh_numerator, best->refresh_denominator)))
        best = &modes[i];
    }
    if (best != nullptr) return *best;
  }
  return KtDisplayMode{width, height, 60000, 1000, back_buffer_format_, 0, 0};
}

int32_t KtGraphicServer::FindAdapterForWindow() {
  if (HasContainingOutput()) return current_adapter_;
  if (window_ == nullptr) return 0;
  const platform::Rect window = window_->GetWindowRect();
  const double area = std::fabs(double(window.Width())) * std::fabs(double(window.Height()));
  if (area <= 0.0) return 0;
  int32_t best = 0;
  double best_fraction = 0.0;
  KtOutputDesc outputs[16];
  for (int32_t adapter = 0; adapter < adapter_count_; ++adapter) {
    const int32_t count = GetOutputs(outputs, static_cast<int32_t>(std::size(outputs)), adapter);
    for (int32_t i = 0; i < count; ++i) {
      if (!outputs[i].attached) continue;
      const platform::Rect rect{outputs[i].left, outputs[i].top, outputs[i].right, outputs[i].bottom};
      const double fraction = static_cast<double>(Overlap(window, rect)) / area;
      if (fraction > best_fraction) {
        best_fraction = fraction;
        best = adapter;
      }
    }
  }
  return best;
}

void KtGraphicServer::ConvertPoint(int32_t x, int32_t y, const KtRenderTarget* backBuffer,
                                   const KtRenderTarget* display, int32_t direction, int32_t* outX, int32_t* outY) {
  if (backBuffer == nullptr || display == nullptr || backBuffer->width <= 0 || backBuffer->height <= 0 ||
      display->width <= 0 || display->height <= 0) {
    *outX = x;
    *outY = y;
    return;
  }
  const float sx = static_cast<float>(display->width) / static_cast<float>(backBuffer->width);
  const float sy = static_cast<float>(display->height) / static_cast<float>(backBuffer->height);
  float pad_x = 0.0f, pad_y = 0.0f;
  if (sy > sx) pad_x = 1.0f - sx / sy;
  if (sx > sy) pad_y = 1.0f - sy / sx;
  const float ox = -0.5f * pad_x * static_cast<float>(display->width);
  const float oy = -0.5f * pad_y * static_cast<float>(display->height);
  float rx = 0.0f, ry = 0.0f;
  if (direction == 0) {
    rx = (sx * static_cast<float>(x) + ox) / (1.0f - pad_x);
    ry = (sy * static_cast<float>(y) + oy) / (1.0f - pad_y);
  } else {
    rx = ((1.0f - pad_x) * static_cast<float>(x) - ox) / sx;
    ry = ((1.0f - pad_y) * static_cast<float>(y) - oy) / sy;
  }
  *outX = static_cast<int32_t>(rx + 0.5f);
  *outY = static_cast<int32_t>(ry + 0.5f);
}

// ---------------------------------------------------------------------------
// Frames

void KtGraphicServer::VideoBegin() { in_video_ = true; }
void KtGraphicServer::VideoEnd() { in_video_ = false; }

void KtGraphicServer::EndFrame() {
  display_target_index_ = 0;
  current_display_ = display_targets_[display_target_index_];
  previous_display_ = display_targets_[0];
  if (device_) device_->GetImmediateContext()->ClearState();
  if (deferred_) deferred_->ClearState();
  ++frame_count_;
}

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
  // Kept until the next list is finished: the next frame names mostly the
  // same objects, and while this list holds them its recording takes no
  // reference of its own on them (see GpuHeldSet). What only this list still
  // holds goes a frame later.
  last_list_ = std::move(list);
  return true;
}

void KtGraphicServer::CopyResource(KtRenderTarget* destination, KtRenderTarget* source) {
  if (!device_ || destination == nullptr || source == nullptr) return;
  device_->GetImmediateContext()->CopyResource(destination->GetTexture(), source->GetTexture());
}

void KtGraphicServer::GetTargetSize(KtRenderTarget* target, int32_t* width, int32_t* height) {
  *width = target ? target->width : 0;
  *height = target ? target->height : 0;
}

float KtGraphicServer::GetTargetAspect(KtRenderTarget* target) {
  const float aspect = target != nullptr ? target->GetAspectRatio() : 0.0f;
  return aspect > 0.0f ? aspect : 1.0f;
}

// ---------------------------------------------------------------------------
// Recording

void KtGraphicServer::ClearTarget(KtRenderTarget* target, const float rgba[4]) {
  if (deferred_ && target && target->GetColorView()) deferred_->ClearRenderTargetView(target->GetColorView(), rgba);
}

void KtGraphicServer::ClearDepthTarget(KtRenderTarget* target, float depth, uint8_t stencil) {
  if (deferred_ && target && target->GetDepthView()) {
    deferred_->ClearDepthStencilView(target->GetDepthView(), platform::kGpuClearDepth | platform::kGpuClearStencil,
                                     depth, stencil);
  }
}

void KtGraphicServer::CopyTarget(KtRenderTarget* destination, KtRenderTarget* source) {
  if (!deferred_ || destination == nullptr || source == nullptr || destination == source) return;
  if (destination->width == source->width && destination->height == source->height &&
      destination->format == source->format) {
    deferred_->CopyResource(destination->GetTexture(), source->GetTexture());
    return;
  }
  BlitTarget(destination, platform::GpuRect{0, 0, destination->width, destination->height}, source,
             platform::GpuRect{0, 0, source->width, source->height});
}

void KtGraphicServer::BlitTarget(KtRenderTarget* destination, const platform::GpuRect& destination_rect,
                                 KtRenderTarget* source, const platform::GpuRect& source_rect) {
  if (!deferred_ || destination == nullptr || source == nullptr) return;
  deferred_->BlitTexture(destination->GetTexture(), destination_rect, source->GetTexture(), source_rect,
                         platform::GpuFilter::kLinear);
}

// ---------------------------------------------------------------------------
// Screenshots

bool KtGraphicServer::ReadBackDisplay(std::vector<uint8_t>* rgba, int32_t* width, int32_t* height) {
  return ReadBackTarget(back_buffer_, rgba, width, height);
}

bool KtGraphicServer::ReadBackTarget(KtRenderTarget* target, std::vector<uint8_t>* rgba, int32_t* width,
                                     int32_t* height) {
  GpuTexture2D* buffer = target != nullptr ? target->GetTexture() : nullptr;
  if (!device_ || buffer == nullptr) return false;
  platform::GpuTextureDesc desc = buffer->desc();
  const bool bgra = desc.format == GpuFormat::kBgra8Unorm || desc.format == GpuFormat::kBgra8UnormSrgb;
  if (!bgra && desc.format != GpuFormat::kRgba8Unorm && desc.format != GpuFormat::kRgba8UnormSrgb) return false;
  desc.usage = platform::GpuUsage::kStaging;
  desc.bind = 0;
  desc.misc = 0;
  desc.name = "read-back";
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
    if (bgra)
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
void KtGraphicsSetRecordCalls(bool on) { g_record_calls = on; }

KtIGraphicServer* KtCreateGraphicServer(const KtGameServerParameters& parameters, platform::Window* window) {
  KtGraphicServerSettings settings;
  settings.size_index = parameters.size_index;
  settings.custom_width = parameters.custom_width;
  settings.custom_height = parameters.custom_height;
  for (int i = 0; i < 4; ++i) settings.settings[i] = parameters.graphics_settings[i];
  settings.value = 1;
  settings.graphics_setting = parameters.graphics_setting;
  settings.backend = g_backend;
  settings.record_calls = g_record_calls;
  return new KtGraphicServer(settings, window);
}
