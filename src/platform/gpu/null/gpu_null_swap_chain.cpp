// The null GPU backend's swap chain: one back buffer in CPU memory; presents
// are recorded, never shown.
#include "platform/gpu/null/gpu_null.h"

namespace platform {
namespace {

class NullSwapChain final : public GpuSwapChain {
 public:
  NullSwapChain(NullDevice* device, const GpuSwapChainDesc& desc)
      : device_(device), window_(desc.window), desc_(desc) {}

  bool Init() {
    window_.ApplyDefaults(&desc_);
    return MakeBuffer();
  }

  GpuPtr<GpuTexture2D> GetBuffer() override { return buffer_; }
  const GpuSwapChainDesc& desc() const override { return desc_; }

  bool ResizeBuffers(uint32_t count, uint32_t width, uint32_t height, GpuFormat format) override {
    device_->trace()->AddF("swapchain.ResizeBuffers %u %u %u %s", count, width, height, GpuFormatName(format));
    GpuSwapChainDesc old = desc_;
    window_.ApplyResize(&desc_, count, width, height, format);
    GpuPtr<GpuTexture2D> previous = buffer_;
    if (!MakeBuffer()) {
      desc_ = old;
      buffer_ = previous;
      return false;
    }
    return true;
  }

  bool ResizeTarget(uint32_t width, uint32_t height) override {
    device_->trace()->AddF("swapchain.ResizeTarget %u %u", width, height);
    return window_.ResizeTarget(width, height);
  }
  bool SetFullscreenState(bool on, int32_t output) override {
    bool ok = window_.SetFullscreenState(on, output);
    device_->trace()->AddF("swapchain.SetFullscreenState %d %d%s", on ? 1 : 0, output, ok ? "" : " refused");
    return ok;
  }
  bool GetFullscreenState() override { return window_.GetFullscreenState(); }
  int32_t GetContainingOutput() override { return window_.GetContainingOutput(); }

  int32_t Present(uint32_t sync_interval, uint32_t flags) override {
    int32_t result = kGpuPresentOk;
    if (device_->IsDeviceLost()) {
      result = kGpuPresentDeviceLost;
    } else if (window_.IsOccluded()) {
      result = kGpuPresentOccluded;
    }
    device_->trace()->AddF("swapchain.Present %u %u -> %d", sync_interval, flags, result);
    return result;
  }
  bool HasSurface() const override { return false; }

 private:
  bool MakeBuffer() {
    GpuPtr<GpuTexture2D> texture = device_->CreateTexture2D(GpuBackBufferDesc(desc_), nullptr);
    if (!texture) return false;
    buffer_ = texture;
    return true;
  }

  NullDevice* device_;
  GpuSwapChainWindow window_;
  GpuSwapChainDesc desc_;
  GpuPtr<GpuTexture2D> buffer_;
};

}  // namespace

GpuPtr<GpuSwapChain> NullDevice::CreateSwapChain(const GpuSwapChainDesc& desc) {
  trace_.AddF("CreateSwapChain %ux%u %s %u%s", desc.width, desc.height, GpuFormatName(desc.format), desc.buffer_count,
              desc.window ? " window" : "");
  auto* chain = new NullSwapChain(this, desc);
  if (chain == nullptr) return nullptr;
  auto held = GpuPtr<GpuSwapChain>::Adopt(chain);
  if (!chain->Init()) return nullptr;
  return held;
}

}  // namespace platform
