#pragma once
// Pieces the GPU backends share; not for code outside the GPU layer.
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "platform/gpu/gpu_context.h"
#include "platform/gpu/gpu_deferred_context.h"

namespace platform {

// The null backend's call record. Bounded: a long headless run keeps its last lines.
class GpuCallTrace {
 public:
  static constexpr size_t kMaxLines = 1 << 16;
  void Add(std::string line);
  void AddF(const char* format, ...) __attribute__((format(printf, 2, 3)));
  std::vector<std::string> Lines();
  void Clear();
  // Off: calls are not recorded (and not formatted).
  void SetEnabled(bool on) { enabled_ = on; }
  bool enabled() const { return enabled_; }

 private:
  bool enabled_ = true;
  std::mutex mutex_;
  std::deque<std::string> lines_;
};

// How a texture is named in records: its name, else its size and format.
std::string GpuTraceName(const GpuTexture2D* texture);

// Why a texture description cannot be made (null when it can); shared by the backends.
const char* GpuValidateTextureDesc(const GpuTextureDesc& desc, uint32_t max_size);
// The view a CreateShaderResourceView call asks for, with its defaults filled in.
GpuShaderResourceViewDesc GpuResolveViewDesc(const GpuTextureDesc& texture, const GpuShaderResourceViewDesc* desc);
// Why that (resolved) view of the texture cannot be made; null when it can.
const char* GpuValidateViewDesc(const GpuTextureDesc& texture, const GpuShaderResourceViewDesc& view);
const char* GpuAddressName(GpuAddressMode mode);

// The pixel stage's bindings of an immediate context; each holds a reference.
class GpuPixelStageBindings {
 public:
  void SetShaderResources(uint32_t start, uint32_t count, GpuShaderResourceView* const* views);
  void SetSamplers(uint32_t start, uint32_t count, GpuSamplerState* const* samplers);
  GpuShaderResourceView* View(uint32_t slot) const;
  GpuSamplerState* Sampler(uint32_t slot) const;
  void Clear();

 private:
  GpuPtr<GpuShaderResourceView> views_[kGpuShaderResourceSlots];
  GpuPtr<GpuSamplerState> samplers_[kGpuSamplerSlots];
};

// The window side of a swap chain (size requests, full screen, outputs,
// visibility), the same for every backend. Without a window it keeps the
// full-screen state itself.
class GpuSwapChainWindow {
 public:
  explicit GpuSwapChainWindow(Window* window) : window_(window) {}
  bool ResizeTarget(uint32_t width, uint32_t height);
  bool SetFullscreenState(bool on, int32_t output);
  bool GetFullscreenState();
  int32_t GetContainingOutput();
  // A minimised window cannot be seen.
  bool IsOccluded();
  // The window's client size; false without a window.
  bool ClientSize(uint32_t* width, uint32_t* height);
  // A new swap chain's description with its defaults filled in, the same for
  // every backend: a width or height of 0 takes the window's client size, a
  // count of 0 kGpuSwapChainBufferCount.
  void ApplyDefaults(GpuSwapChainDesc* desc);
  // A ResizeBuffers request applied to a swap chain's description: a count of
  // 0 and an unknown format keep theirs, a width or height of 0 takes the
  // window's client size.
  void ApplyResize(GpuSwapChainDesc* desc, uint32_t count, uint32_t width, uint32_t height, GpuFormat format);
  Window* window() const { return window_; }

 private:
  Window* window_;
  bool fullscreen_ = false;
};

// The texture description of a swap chain's back buffer.
GpuTextureDesc GpuBackBufferDesc(const GpuSwapChainDesc& desc);

// CPU pixel work shared by the null backend and read-back code.
// Converts an RGBA colour to one pixel of `format` (4 bytes).
void GpuPackColor(GpuFormat format, const float rgba[4], uint8_t out[4]);
void GpuPackDepthStencil(GpuFormat format, uint32_t flags, float depth, uint8_t stencil, uint8_t inout[4]);

// Backend entry points.
GpuPtr<GpuDevice> CreateNullGpuDevice(const GpuDeviceOptions& options, std::string* error);
bool EnumerateNullGpuAdapters(std::vector<GpuAdapterDesc>* adapters);
GpuPtr<GpuDevice> CreateVulkanGpuDevice(const GpuDeviceOptions& options, std::string* error);
bool EnumerateVulkanGpuAdapters(std::vector<GpuAdapterDesc>* adapters, std::string* error);
// Vulkan instances this process has made (the start-up makes one).
uint32_t VulkanInstancesCreated();

}  // namespace platform
