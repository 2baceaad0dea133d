// The null GPU backend: textures are CPU memory, every operation is carried
// out on it at once, and every call is recorded as a line of text. Tests assert
// on the record; headless runs without Vulkan still get real pixels.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include "platform/bc_decoder.h"
#include "platform/gpu/gpu.h"
#include "platform/gpu/gpu_backend.h"

namespace platform {
namespace {

constexpr uint32_t kMaxTextureSize = 16384;

class NullTexture final : public GpuTexture2D {
 public:
  NullTexture(const GpuTextureDesc& desc, const void* device_tag) : GpuTexture2D(desc, device_tag) {
    subresources.resize(size_t{desc.mip_levels} * desc.array_size);
    for (uint32_t slice = 0; slice < desc.array_size; ++slice) {
      for (uint32_t mip = 0; mip < desc.mip_levels; ++mip) {
        subresources[GpuSubresource(mip, slice, desc.mip_levels)].resize(
            GpuFormatSubresourceSize(desc.format, GpuMipSize(desc.width, mip), GpuMipSize(desc.height, mip)));
      }
    }
  }
  // Bytes of one packed row of a subresource.
  uint32_t pitch(uint32_t subresource = 0) const {
    return GpuFormatRowPitch(desc().format, GpuMipSize(desc().width, subresource % desc().mip_levels));
  }
  // Pixel (x, y) of the first subresource (4-byte formats).
  uint8_t* At(int32_t x, int32_t y) { return subresources[0].data() + size_t(y) * pitch() + size_t(x) * 4; }
  std::vector<uint8_t>& pixels() { return subresources[0]; }
  std::vector<std::vector<uint8_t>> subresources;
};

bool RectInside(const GpuRect& r, const GpuTextureDesc& d) {
  return r.left >= 0 && r.top >= 0 && r.right > r.left && r.bottom > r.top &&
         r.right <= static_cast<int32_t>(d.width) && r.bottom <= static_cast<int32_t>(d.height);
}

// The formats clears and scaled copies work on.
bool IsColor(GpuFormat f) { return f == GpuFormat::kRgba8Unorm || f == GpuFormat::kBgra8Unorm; }
bool IsClearableDepth(GpuFormat f) { return f == GpuFormat::kD24UnormS8Uint || f == GpuFormat::kD32Float; }

// RGBA bytes of one pixel of a colour format.
void ToRgba(GpuFormat f, const uint8_t* p, uint8_t out[4]) {
  if (f == GpuFormat::kBgra8Unorm) {
    out[0] = p[2], out[1] = p[1], out[2] = p[0], out[3] = p[3];
  } else {
    std::memcpy(out, p, 4);
  }
}

void FromRgba(GpuFormat f, const uint8_t in[4], uint8_t* p) {
  if (f == GpuFormat::kBgra8Unorm) {
    p[0] = in[2], p[1] = in[1], p[2] = in[0], p[3] = in[3];
  } else {
    std::memcpy(p, in, 4);
  }
}

class NullDevice;

class NullImmediateContext final : public GpuContext {
 public:
  NullImmediateContext(NullDevice* device, GpuCallTrace* trace) : device_(device), trace_(trace) {}
  bool IsDeferred() const override { return false; }
  void ClearRenderTargetView(GpuRenderTargetView* view, const float rgba[4]) override;
  void ClearDepthStencilView(GpuDepthStencilView* view, uint32_t flags, float depth, uint8_t stencil) override;
  void CopyResource(GpuTexture2D* destination, GpuTexture2D* source) override;
  void BlitTexture(GpuTexture2D* destination, const GpuRect& destination_rect, GpuTexture2D* source,
                   const GpuRect& source_rect, GpuFilter filter) override;
  GpuPtr<GpuCommandList> FinishCommandList(bool restore_state) override {
    (void)restore_state;
    trace_->Add("immediate.FinishCommandList refused");
    return nullptr;
  }
  void ExecuteCommandList(GpuCommandList* list, bool restore_state) override;
  bool MapSubresource(GpuTexture2D* staging, uint32_t subresource, GpuMapMode mode, GpuMappedTexture* mapped) override;
  void Unmap(GpuTexture2D* staging) override;
  void Flush() override { trace_->Add("immediate.Flush"); }
  void PSSetShaderResources(uint32_t start, uint32_t count, GpuShaderResourceView* const* views) override;
  void PSSetSamplers(uint32_t start, uint32_t count, GpuSamplerState* const* samplers) override;
  GpuShaderResourceView* PSGetShaderResource(uint32_t slot) override { return bindings_.View(slot); }
  GpuSamplerState* PSGetSampler(uint32_t slot) override { return bindings_.Sampler(slot); }

 private:
  NullTexture* Own(GpuTexture2D* texture) const;
  NullDevice* device_;
  GpuCallTrace* trace_;
  GpuPixelStageBindings bindings_;
};

class NullShaderResourceView final : public GpuShaderResourceView {
 public:
  NullShaderResourceView(GpuTexture2D* texture, const GpuShaderResourceViewDesc& desc)
      : GpuShaderResourceView(texture, desc) {}
};

class NullSamplerState final : public GpuSamplerState {
 public:
  explicit NullSamplerState(const GpuSamplerDesc& desc) : GpuSamplerState(desc) {}
};

class NullSwapChain;

class NullDevice final : public GpuDevice {
 public:
  explicit NullDevice(const GpuDeviceOptions& options) : immediate_(this, &trace_) {
    trace_.SetEnabled(options.record_calls);
    adapter_.name = "Null GPU";
    adapter_.software = true;
    trace_.AddF("CreateDevice null adapter %d", options.adapter);
  }
  ~NullDevice() override { trace_.Add("DestroyDevice"); }

  GpuBackendKind kind() const override { return GpuBackendKind::kNull; }
  const GpuAdapterDesc& adapter() const override { return adapter_; }

  GpuPtr<GpuTexture2D> CreateTexture2D(const GpuTextureDesc& desc, const GpuInitialData* initial) override {
    const char* problem = GpuValidateTextureDesc(desc, kMaxTextureSize);
    if (problem != nullptr) {
      trace_.AddF("CreateTexture2D %s %ux%u %s refused: %s", desc.name.c_str(), desc.width, desc.height,
                  GpuFormatName(desc.format), problem);
      return nullptr;
    }
    auto* texture = new NullTexture(desc, this);
    if (texture == nullptr) return nullptr;
    if (initial != nullptr) {
      for (size_t i = 0; i < texture->subresources.size(); ++i) {
        if (initial[i].data == nullptr) continue;
        const uint32_t row = texture->pitch(static_cast<uint32_t>(i));
        const uint32_t pitch = initial[i].row_pitch ? initial[i].row_pitch : row;
        const uint32_t rows = GpuFormatRowCount(desc.format, GpuMipSize(desc.height, uint32_t(i) % desc.mip_levels));
        for (uint32_t y = 0; y < rows; ++y)
          std::memcpy(texture->subresources[i].data() + size_t(y) * row,
                      static_cast<const uint8_t*>(initial[i].data) + size_t(y) * pitch, row);
      }
    }
    std::string shape;
    if (desc.mip_levels > 1) shape += " mips " + std::to_string(desc.mip_levels);
    if (desc.array_size > 1) shape += " array " + std::to_string(desc.array_size);
    if (desc.misc & kGpuMiscTextureCube) shape += " cube";
    const char* usage = desc.usage == GpuUsage::kStaging   ? "staging"
                        : desc.usage == GpuUsage::kDynamic ? "dynamic"
                                                           : "default";
    trace_.AddF("CreateTexture2D %s %ux%u %s%s %s%s%s%s%s", GpuTraceName(texture).c_str(), desc.width, desc.height,
                GpuFormatName(desc.format), shape.c_str(), usage, desc.bind & kGpuBindRenderTarget ? " rt" : "",
                desc.bind & kGpuBindDepthStencil ? " ds" : "", desc.bind & kGpuBindShaderResource ? " sr" : "",
                initial && initial->data ? " data" : "");
    return GpuPtr<GpuTexture2D>::Adopt(texture);
  }

  GpuPtr<GpuShaderResourceView> CreateShaderResourceView(GpuTexture2D* texture,
                                                         const GpuShaderResourceViewDesc* desc) override {
    const char* problem = "texture";
    GpuShaderResourceViewDesc view;
    if (texture != nullptr && texture->device_tag() == this) {
      view = GpuResolveViewDesc(texture->desc(), desc);
      problem = GpuValidateViewDesc(texture->desc(), view);
    }
    if (problem != nullptr) {
      trace_.AddF("CreateShaderResourceView %s refused: %s", GpuTraceName(texture).c_str(), problem);
      return nullptr;
    }
    static const char* const kDimensions[] = {"2d", "2d_array", "cube"};
    trace_.AddF("CreateShaderResourceView %s %s %s mips %u-%u", GpuTraceName(texture).c_str(),
                GpuFormatName(view.format), kDimensions[static_cast<int>(view.dimension)], view.most_detailed_mip,
                view.most_detailed_mip + view.mip_levels - 1);
    return GpuPtr<GpuShaderResourceView>::Adopt(new NullShaderResourceView(texture, view));
  }

  GpuPtr<GpuSamplerState> CreateSamplerState(const GpuSamplerDesc& desc) override {
    const char kFilters[] = "pl";
    char filter[4] = {kFilters[int(desc.min_filter)], kFilters[int(desc.mag_filter)], kFilters[int(desc.mip_filter)],
                      0};
    trace_.AddF("CreateSamplerState %s %s %s %s bias %g aniso %u lod %g %g border %g %g %g %g",
                desc.anisotropic ? "aniso" : filter, GpuAddressName(desc.address_u), GpuAddressName(desc.address_v),
                GpuAddressName(desc.address_w), desc.mip_lod_bias, desc.max_anisotropy, desc.min_lod, desc.max_lod,
                desc.border_color[0], desc.border_color[1], desc.border_color[2], desc.border_color[3]);
    return GpuPtr<GpuSamplerState>::Adopt(new NullSamplerState(desc));
  }

  GpuPtr<GpuPixelShader> CreatePixelShader(const void* byte_code, size_t size) override {
    if (byte_code == nullptr || size == 0) {
      trace_.Add("CreatePixelShader refused: no byte code");
      return nullptr;
    }
    trace_.AddF("CreatePixelShader %zu bytes", size);
    return GpuPtr<GpuPixelShader>::Adopt(new GpuPixelShader(byte_code, size, this));
  }

  GpuPtr<GpuVertexShader> CreateVertexShader(const void* byte_code, size_t size) override {
    if (byte_code == nullptr || size == 0) {
      trace_.Add("CreateVertexShader refused: no byte code");
      return nullptr;
    }
    trace_.AddF("CreateVertexShader %zu bytes", size);
    return GpuPtr<GpuVertexShader>::Adopt(new GpuVertexShader(byte_code, size, this));
  }

  GpuPtr<GpuRenderTargetView> CreateRenderTargetView(GpuTexture2D* texture) override {
    if (texture == nullptr || texture->device_tag() != this || !(texture->desc().bind & kGpuBindRenderTarget)) {
      trace_.AddF("CreateRenderTargetView %s refused", GpuTraceName(texture).c_str());
      return nullptr;
    }
    trace_.AddF("CreateRenderTargetView %s", GpuTraceName(texture).c_str());
    return GpuPtr<GpuRenderTargetView>::Adopt(new GpuRenderTargetView(texture));
  }

  GpuPtr<GpuDepthStencilView> CreateDepthStencilView(GpuTexture2D* texture) override {
    if (texture == nullptr || texture->device_tag() != this || !(texture->desc().bind & kGpuBindDepthStencil)) {
      trace_.AddF("CreateDepthStencilView %s refused", GpuTraceName(texture).c_str());
      return nullptr;
    }
    trace_.AddF("CreateDepthStencilView %s", GpuTraceName(texture).c_str());
    return GpuPtr<GpuDepthStencilView>::Adopt(new GpuDepthStencilView(texture));
  }

  GpuPtr<GpuContext> CreateDeferredContext() override {
    int32_t n = deferred_count_.fetch_add(1, std::memory_order_relaxed);
    std::string name = n == 0 ? "deferred" : "deferred" + std::to_string(n);
    trace_.AddF("CreateDeferredContext %s", name.c_str());
    return GpuPtr<GpuContext>::Adopt(new GpuDeferredContext(trace_.enabled() ? &trace_ : nullptr, name));
  }

  GpuContext* GetImmediateContext() override { return &immediate_; }
  GpuPtr<GpuSwapChain> CreateSwapChain(const GpuSwapChainDesc& desc) override;

  bool IsDeviceLost() override { return lost_.load(std::memory_order_acquire); }
  void SimulateDeviceLost() override {
    trace_.Add("SimulateDeviceLost");
    lost_.store(true, std::memory_order_release);
  }
  std::vector<std::string> GetCallRecord() override { return trace_.Lines(); }
  void ClearCallRecord() override { trace_.Clear(); }

  GpuCallTrace* trace() { return &trace_; }

 private:
  GpuCallTrace trace_;
  GpuAdapterDesc adapter_;
  NullImmediateContext immediate_;
  std::atomic<int32_t> deferred_count_{0};
  std::atomic<bool> lost_{false};
};

NullTexture* NullImmediateContext::Own(GpuTexture2D* texture) const {
  if (texture == nullptr || texture->device_tag() != device_) return nullptr;
  return static_cast<NullTexture*>(texture);
}

void NullImmediateContext::ClearRenderTargetView(GpuRenderTargetView* view, const float rgba[4]) {
  NullTexture* t = view ? Own(view->texture()) : nullptr;
  trace_->AddF("immediate.ClearRenderTargetView %s %g %g %g %g", GpuTraceName(t).c_str(), rgba[0], rgba[1], rgba[2],
               rgba[3]);
  if (t == nullptr || device_->IsDeviceLost() || !IsColor(t->desc().format)) return;
  uint8_t pixel[4];
  GpuPackColor(t->desc().format, rgba, pixel);
  std::vector<uint8_t>& pixels = t->pixels();
  for (size_t i = 0; i < pixels.size(); i += 4) std::memcpy(&pixels[i], pixel, 4);
}

void NullImmediateContext::ClearDepthStencilView(GpuDepthStencilView* view, uint32_t flags, float depth,
                                                 uint8_t stencil) {
  NullTexture* t = view ? Own(view->texture()) : nullptr;
  trace_->AddF("immediate.ClearDepthStencilView %s %u %g %u", GpuTraceName(t).c_str(), flags, depth, stencil);
  if (t == nullptr || device_->IsDeviceLost() || !IsClearableDepth(t->desc().format)) return;
  std::vector<uint8_t>& pixels = t->pixels();
  for (size_t i = 0; i < pixels.size(); i += 4)
    GpuPackDepthStencil(t->desc().format, flags, depth, stencil, &pixels[i]);
}

void NullImmediateContext::CopyResource(GpuTexture2D* destination, GpuTexture2D* source) {
  NullTexture* dst = Own(destination);
  NullTexture* src = Own(source);
  bool ok = dst && src && dst != src && dst->desc().width == src->desc().width &&
            dst->desc().height == src->desc().height && dst->desc().format == src->desc().format &&
            dst->desc().mip_levels == src->desc().mip_levels && dst->desc().array_size == src->desc().array_size &&
            !(dst->desc().format == GpuFormat::kD24UnormS8Uint &&
              (dst->desc().usage == GpuUsage::kStaging || src->desc().usage == GpuUsage::kStaging));
  trace_->AddF("immediate.CopyResource %s %s%s", GpuTraceName(destination).c_str(), GpuTraceName(source).c_str(),
               ok ? "" : " refused");
  if (!ok || device_->IsDeviceLost()) return;
  dst->subresources = src->subresources;
}

void NullImmediateContext::BlitTexture(GpuTexture2D* destination, const GpuRect& dr, GpuTexture2D* source,
                                       const GpuRect& sr, GpuFilter filter) {
  NullTexture* dst = Own(destination);
  NullTexture* src = Own(source);
  const bool compressed_source = src && HasBlockDecoder(src->desc().format);
  bool ok = dst && src && dst != src && IsColor(dst->desc().format) &&
            (IsColor(src->desc().format) || compressed_source) && dst->desc().usage == GpuUsage::kDefault &&
            src->desc().usage == GpuUsage::kDefault && RectInside(dr, dst->desc()) && RectInside(sr, src->desc());
  trace_->AddF("immediate.BlitTexture %s %d %d %d %d %s %d %d %d %d %s%s", GpuTraceName(destination).c_str(), dr.left,
               dr.top, dr.right, dr.bottom, GpuTraceName(source).c_str(), sr.left, sr.top, sr.right, sr.bottom,
               filter == GpuFilter::kLinear ? "linear" : "point", ok ? "" : " refused");
  if (!ok || device_->IsDeviceLost()) return;
  GpuFormat sf = src->desc().format;
  const GpuFormat df = dst->desc().format;
  const GpuTextureDesc& sd = src->desc();
  std::vector<uint8_t> decoded;
  if (compressed_source) {
    // Block-compressed sources are read as the GPU would sample them.
    decoded.resize(size_t{sd.width} * sd.height * 4);
    DecodeBlockCompressed(sf, src->pixels().data(), src->pitch(), sd.width, sd.height, decoded.data(), sd.width * 4);
    sf = GpuFormat::kRgba8Unorm;
  }
  auto at = [&](int32_t x, int32_t y) {
    return compressed_source ? decoded.data() + (size_t(y) * sd.width + size_t(x)) * 4 : src->At(x, y);
  };
  const double scale_x = double(sr.Width()) / dr.Width(), scale_y = double(sr.Height()) / dr.Height();
  const int32_t max_x = static_cast<int32_t>(src->desc().width) - 1;
  const int32_t max_y = static_cast<int32_t>(src->desc().height) - 1;
  for (int32_t y = dr.top; y < dr.bottom; ++y) {
    double v = sr.top + (y - dr.top + 0.5) * scale_y;
    for (int32_t x = dr.left; x < dr.right; ++x) {
      double u = sr.left + (x - dr.left + 0.5) * scale_x;
      uint8_t rgba[4];
      if (filter == GpuFilter::kPoint) {
        int32_t sx = std::clamp(static_cast<int32_t>(std::floor(u)), 0, max_x);
        int32_t sy = std::clamp(static_cast<int32_t>(std::floor(v)), 0, max_y);
        ToRgba(sf, at(sx, sy), rgba);
      } else {
        // Bilinear between the four nearest texel centres, clamped to the image's edge.
        double fu = u - 0.5, fv = v - 0.5;
        int32_t x0 = static_cast<int32_t>(std::floor(fu)), y0 = static_cast<int32_t>(std::floor(fv));
        double ax = fu - x0, ay = fv - y0;
        int32_t xs[2] = {std::clamp(x0, 0, max_x), std::clamp(x0 + 1, 0, max_x)};
        int32_t ys[2] = {std::clamp(y0, 0, max_y), std::clamp(y0 + 1, 0, max_y)};
        double sum[4] = {0, 0, 0, 0};
        for (int j = 0; j < 2; ++j) {
          for (int i = 0; i < 2; ++i) {
            double w = (i ? ax : 1 - ax) * (j ? ay : 1 - ay);
            uint8_t p[4];
            ToRgba(sf, at(xs[i], ys[j]), p);
            for (int c = 0; c < 4; ++c) sum[c] += w * p[c];
          }
        }
        for (int c = 0; c < 4; ++c) rgba[c] = static_cast<uint8_t>(std::clamp(std::lround(sum[c]), 0L, 255L));
      }
      FromRgba(df, rgba, dst->At(x, y));
    }
  }
}

void NullImmediateContext::ExecuteCommandList(GpuCommandList* list, bool restore_state) {
  (void)restore_state;
  trace_->AddF("immediate.ExecuteCommandList %zu", list ? list->OperationCount() : size_t{0});
  if (list != nullptr) GpuReplayCommandList(list, this);
}

bool NullImmediateContext::MapSubresource(GpuTexture2D* staging, uint32_t subresource, GpuMapMode mode,
                                          GpuMappedTexture* mapped) {
  NullTexture* t = Own(staging);
  bool ok = t != nullptr && t->desc().usage == GpuUsage::kStaging && mapped != nullptr &&
            subresource < t->subresources.size();
  if (subresource == 0) {
    trace_->AddF("immediate.Map %s %d%s", GpuTraceName(staging).c_str(), static_cast<int>(mode), ok ? "" : " refused");
  } else {
    trace_->AddF("immediate.Map %s %d sub %u%s", GpuTraceName(staging).c_str(), static_cast<int>(mode), subresource,
                 ok ? "" : " refused");
  }
  if (!ok) {
    if (mapped) *mapped = {};
    return false;
  }
  mapped->data = t->subresources[subresource].data();
  mapped->row_pitch = t->pitch(subresource);
  return true;
}

void NullImmediateContext::Unmap(GpuTexture2D* staging) {
  trace_->AddF("immediate.Unmap %s", GpuTraceName(staging).c_str());
}

void NullImmediateContext::PSSetShaderResources(uint32_t start, uint32_t count, GpuShaderResourceView* const* views) {
  if (trace_->enabled()) {
    std::string names;
    for (uint32_t i = 0; i < count; ++i) {
      names += ' ';
      names += views && views[i] ? GpuTraceName(views[i]->texture()) : "null";
    }
    trace_->AddF("immediate.PSSetShaderResources %u %u%s", start, count, names.c_str());
  }
  bindings_.SetShaderResources(start, count, views);
}

void NullImmediateContext::PSSetSamplers(uint32_t start, uint32_t count, GpuSamplerState* const* samplers) {
  if (trace_->enabled()) {
    std::string flags;
    for (uint32_t i = 0; i < count; ++i) flags += samplers && samplers[i] ? " sampler" : " null";
    trace_->AddF("immediate.PSSetSamplers %u %u%s", start, count, flags.c_str());
  }
  bindings_.SetSamplers(start, count, samplers);
}

class NullSwapChain final : public GpuSwapChain {
 public:
  NullSwapChain(NullDevice* device, const GpuSwapChainDesc& desc)
      : device_(device), window_(desc.window), desc_(desc) {}

  bool Init() {
    if (desc_.width == 0 || desc_.height == 0) {
      uint32_t w = 0, h = 0;
      if (window_.ClientSize(&w, &h)) {
        if (desc_.width == 0) desc_.width = w;
        if (desc_.height == 0) desc_.height = h;
      }
    }
    if (desc_.buffer_count == 0) desc_.buffer_count = 2;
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

GpuPtr<GpuSwapChain> NullDevice::CreateSwapChain(const GpuSwapChainDesc& desc) {
  trace_.AddF("CreateSwapChain %ux%u %s %u%s", desc.width, desc.height, GpuFormatName(desc.format), desc.buffer_count,
              desc.window ? " window" : "");
  auto* chain = new NullSwapChain(this, desc);
  if (chain == nullptr) return nullptr;
  auto held = GpuPtr<GpuSwapChain>::Adopt(chain);
  if (!chain->Init()) return nullptr;
  return held;
}

}  // namespace

GpuPtr<GpuDevice> CreateNullGpuDevice(const GpuDeviceOptions& options, std::string* error) {
  (void)error;
  return GpuPtr<GpuDevice>::Adopt(new NullDevice(options));
}

bool EnumerateNullGpuAdapters(std::vector<GpuAdapterDesc>* adapters) {
  GpuAdapterDesc desc;
  desc.name = "Null GPU";
  desc.software = true;
  adapters->push_back(desc);
  return true;
}

}  // namespace platform
