// The null GPU backend: textures are CPU memory, every operation is carried
// out on it at once, and every call is recorded as a line of text. Tests assert
// on the record; headless runs without Vulkan still get real pixels.
#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/bc_decoder.h"
#include "platform/gpu/gpu.h"
#include "platform/gpu/gpu_backend.h"
#include "platform/gpu/gpu_object_validation.h"
#include "platform/gpu/gpu_shader_module.h"
#include "platform/gpu/gpu_trace_line.h"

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

// Buffers larger than this are refused (Direct3D 11 promises 128 MB).
constexpr uint32_t kMaxBufferSize = 128u << 20;

// A buffer's bytes in CPU memory, so updates, maps, copies and read-back give real bytes.
class NullBuffer final : public GpuBuffer {
 public:
  NullBuffer(const GpuBufferDesc& desc, const void* device_tag) : GpuBuffer(desc, device_tag), bytes(desc.size) {}
  std::vector<uint8_t> bytes;
  bool mapped = false;  // the immediate context's maps, one at a time
};

class NullUnorderedAccessView final : public GpuUnorderedAccessView {
 public:
  NullUnorderedAccessView(GpuBuffer* buffer, const GpuUnorderedAccessViewDesc& desc)
      : GpuUnorderedAccessView(buffer, desc) {}
};

// The objects the null backend names in its record ("vs1", "blend2"): see GpuTraceName.
template <class Base>
class NullNamed final : public Base, public GpuTraceNamed {
 public:
  template <class... Args>
  explicit NullNamed(std::string name, Args&&... args)
      : Base(std::forward<Args>(args)...), GpuTraceNamed(std::move(name)) {}
};

class NullInputLayout final : public GpuInputLayout, public GpuTraceNamed {
 public:
  NullInputLayout(std::vector<GpuInputElementDesc> elements, std::string name)
      : GpuInputLayout(std::move(elements)), GpuTraceNamed(std::move(name)) {}
};

// Event queries are done as soon as their End has been run.
class NullQuery final : public GpuQuery, public GpuTraceNamed {
 public:
  NullQuery(GpuQueryType type, std::string name) : GpuQuery(type), GpuTraceNamed(std::move(name)) {}
  std::atomic<bool> ended{false};
};

// Slots start .. start + count - 1 of a binding array (past the last slot ignored);
// each slot holds a reference.
template <class T, size_t N>
void SetSlots(GpuPtr<T> (&slots)[N], uint32_t start, uint32_t count, T* const* items) {
  for (uint32_t i = 0; start < N && i < count && i < N - start; ++i) {
    T* item = items ? items[i] : nullptr;
    if (slots[start + i].get() != item) slots[start + i] = GpuPtr<T>::Share(item);
  }
}

template <class T, size_t N>
void ClearSlots(GpuPtr<T> (&slots)[N]) {
  for (auto& slot : slots) slot.reset();
}

// The bindings of one shader stage besides the pixel stage's views and samplers.
struct NullStage {
  GpuPtr<GpuBuffer> constant_buffers[kGpuConstantBufferSlots];
  GpuPtr<GpuShaderResourceView> views[kGpuShaderResourceSlots];
  GpuPtr<GpuSamplerState> samplers[kGpuSamplerSlots];
  void Clear() {
    ClearSlots(constant_buffers);
    ClearSlots(views);
    ClearSlots(samplers);
  }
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

// The pipeline as Direct3D keeps it: references to what is bound. A value of
// its own, so that ClearState and the command lists' state rules are copies.
struct NullPipelineState {
  GpuPixelStageBindings bindings_;
  GpuPtr<GpuInputLayout> input_layout_;
  GpuPtr<GpuBuffer> vertex_buffers_[kGpuVertexBufferSlots];
  uint32_t strides_[kGpuVertexBufferSlots] = {};
  uint32_t offsets_[kGpuVertexBufferSlots] = {};
  GpuPtr<GpuBuffer> index_buffer_;
  GpuIndexFormat index_format_ = GpuIndexFormat::kUint16;
  uint32_t index_offset_ = 0;
  GpuTopology topology_ = GpuTopology::kUndefined;
  GpuPtr<GpuVertexShader> vertex_shader_;
  GpuPtr<GpuPixelShader> pixel_shader_;
  GpuPtr<GpuComputeShader> compute_shader_;
  NullStage vs_, cs_;
  GpuPtr<GpuBuffer> ps_constant_buffers_[kGpuConstantBufferSlots];
  GpuPtr<GpuUnorderedAccessView> unordered_access_views_[kGpuUnorderedAccessSlots];
  GpuPtr<GpuRasterizerState> rasterizer_;
  GpuViewport viewports_[kGpuViewportSlots];
  uint32_t viewport_count_ = 0;
  GpuRect scissors_[kGpuViewportSlots];
  uint32_t scissor_count_ = 0;
  GpuPtr<GpuBlendState> blend_;
  float blend_factor_[4] = {1, 1, 1, 1};
  uint32_t sample_mask_ = 0xffffffffu;
  GpuPtr<GpuDepthStencilState> depth_stencil_;
  uint32_t stencil_ref_ = 0;
  GpuPtr<GpuRenderTargetView> render_targets_[kGpuRenderTargetSlots];
  GpuPtr<GpuDepthStencilView> depth_target_;
};

class NullDevice;

class NullImmediateContext final : public GpuContext, private NullPipelineState {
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

  void ClearState() override;
  void UpdateBuffer(GpuBuffer* buffer, uint32_t offset, uint32_t size, const void* data) override;
  void UpdateTexture(GpuTexture2D* texture, uint32_t subresource, const GpuRect* rect, const void* data,
                     uint32_t row_pitch) override;
  bool MapBuffer(GpuBuffer* buffer, GpuMapMode mode, void** data) override;
  void UnmapBuffer(GpuBuffer* buffer) override;
  void CopyBuffer(GpuBuffer* destination, GpuBuffer* source) override;
  void IASetInputLayout(GpuInputLayout* layout) override;
  void IASetVertexBuffers(uint32_t start, uint32_t count, GpuBuffer* const* buffers, const uint32_t* strides,
                          const uint32_t* offsets) override;
  void IASetIndexBuffer(GpuBuffer* buffer, GpuIndexFormat format, uint32_t offset) override;
  void IASetPrimitiveTopology(GpuTopology topology) override;
  void VSSetShader(GpuVertexShader* shader) override;
  void VSSetConstantBuffers(uint32_t start, uint32_t count, GpuBuffer* const* buffers) override;
  void VSSetShaderResources(uint32_t start, uint32_t count, GpuShaderResourceView* const* views) override;
  void VSSetSamplers(uint32_t start, uint32_t count, GpuSamplerState* const* samplers) override;
  void PSSetShader(GpuPixelShader* shader) override;
  void PSSetConstantBuffers(uint32_t start, uint32_t count, GpuBuffer* const* buffers) override;
  void RSSetState(GpuRasterizerState* state) override;
  void RSSetViewports(uint32_t count, const GpuViewport* viewports) override;
  void RSSetScissorRects(uint32_t count, const GpuRect* rects) override;
  void OMSetBlendState(GpuBlendState* state, const float factor[4], uint32_t sample_mask) override;
  void OMSetDepthStencilState(GpuDepthStencilState* state, uint32_t stencil_ref) override;
  void OMSetRenderTargets(uint32_t count, GpuRenderTargetView* const* views, GpuDepthStencilView* depth) override;
  void Draw(uint32_t vertex_count, uint32_t start_vertex) override {
    GpuTraceCall(trace_, name_, "Draw", vertex_count, start_vertex);
  }
  void DrawIndexed(uint32_t index_count, uint32_t start_index, int32_t base_vertex) override {
    GpuTraceCall(trace_, name_, "DrawIndexed", index_count, start_index, base_vertex);
  }
  void DrawInstanced(uint32_t vertex_count, uint32_t instance_count, uint32_t start_vertex,
                     uint32_t start_instance) override {
    GpuTraceCall(trace_, name_, "DrawInstanced", vertex_count, instance_count, start_vertex, start_instance);
  }
  void DrawIndexedInstanced(uint32_t index_count, uint32_t instance_count, uint32_t start_index, int32_t base_vertex,
                            uint32_t start_instance) override {
    GpuTraceCall(trace_, name_, "DrawIndexedInstanced", index_count, instance_count, start_index, base_vertex,
                 start_instance);
  }
  void CSSetShader(GpuComputeShader* shader) override;
  void CSSetConstantBuffers(uint32_t start, uint32_t count, GpuBuffer* const* buffers) override;
  void CSSetShaderResources(uint32_t start, uint32_t count, GpuShaderResourceView* const* views) override;
  void CSSetUnorderedAccessViews(uint32_t start, uint32_t count, GpuUnorderedAccessView* const* views) override;
  void Dispatch(uint32_t x, uint32_t y, uint32_t z) override { GpuTraceCall(trace_, name_, "Dispatch", x, y, z); }
  void End(GpuQuery* query) override;
  bool GetQueryData(GpuQuery* query, bool* done) override;

 private:
  NullTexture* Own(GpuTexture2D* texture) const;
  NullBuffer* OwnBuffer(GpuBuffer* buffer) const;
  // Binds buffers of this device made with `bind`; others are bound as null
  // (as Direct3D does). True when one was refused so.
  template <size_t N>
  bool SetBuffers(GpuPtr<GpuBuffer> (&slots)[N], uint32_t start, uint32_t count, GpuBuffer* const* buffers,
                  uint32_t bind);
  // A shader of this device, else null.
  template <class T>
  T* OwnShader(T* shader, bool* refused) const;

  NullPipelineState& pipeline() { return *this; }

  NullDevice* device_;
  GpuCallTrace* trace_;
  const std::string name_ = "immediate";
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
    return GpuPtr<GpuPixelShader>::Adopt(new NullNamed<GpuPixelShader>(NextName(kPixelShader), byte_code, size, this));
  }

  GpuPtr<GpuVertexShader> CreateVertexShader(const void* byte_code, size_t size) override {
    if (byte_code == nullptr || size == 0) {
      trace_.Add("CreateVertexShader refused: no byte code");
      return nullptr;
    }
    trace_.AddF("CreateVertexShader %zu bytes", size);
    return GpuPtr<GpuVertexShader>::Adopt(
        new NullNamed<GpuVertexShader>(NextName(kVertexShader), byte_code, size, this));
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

  GpuPtr<GpuBuffer> CreateBuffer(const GpuBufferDesc& desc, const GpuInitialData* initial) override;
  GpuPtr<GpuUnorderedAccessView> CreateUnorderedAccessView(GpuBuffer* buffer,
                                                           const GpuUnorderedAccessViewDesc& desc) override;
  GpuPtr<GpuComputeShader> CreateComputeShader(const void* byte_code, size_t size) override {
    if (byte_code == nullptr || size == 0) {
      trace_.Add("CreateComputeShader refused: no byte code");
      return nullptr;
    }
    auto* shader = new NullNamed<GpuComputeShader>(NextName(kComputeShader), byte_code, size, this);
    trace_.AddF("CreateComputeShader %s %zu bytes", shader->trace_name().c_str(), size);
    return GpuPtr<GpuComputeShader>::Adopt(shader);
  }
  GpuPtr<GpuInputLayout> CreateInputLayout(const GpuInputElementDesc* elements, uint32_t count,
                                           const void* vertex_shader_byte_code, size_t size) override;
  GpuPtr<GpuBlendState> CreateBlendState(const GpuBlendDesc& desc) override;
  GpuPtr<GpuDepthStencilState> CreateDepthStencilState(const GpuDepthStencilDesc& desc) override;
  GpuPtr<GpuRasterizerState> CreateRasterizerState(const GpuRasterizerDesc& desc) override;
  GpuPtr<GpuQuery> CreateQuery(GpuQueryType type) override {
    if (type != GpuQueryType::kEvent) {
      trace_.AddF("CreateQuery refused: type %d", static_cast<int>(type));
      return nullptr;
    }
    auto* query = new NullQuery(type, NextName(kQuery));
    trace_.AddF("CreateQuery %s event", query->trace_name().c_str());
    return GpuPtr<GpuQuery>::Adopt(query);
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
  enum Kind { kVertexShader, kPixelShader, kComputeShader, kInputLayout, kBlend, kDepthStencil, kRasterizer, kQuery,
              kKindCount };
  // "vs1", "ps2", ...: numbered per kind in the order they were made.
  std::string NextName(Kind kind) {
    static const char* const kPrefixes[kKindCount] = {"vs", "ps", "cs", "il", "blend", "depth", "raster", "query"};
    return kPrefixes[kind] + std::to_string(next_id_[kind].fetch_add(1, std::memory_order_relaxed) + 1);
  }

  std::atomic<uint32_t> next_id_[kKindCount] = {};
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
  uint32_t word;
  std::memcpy(&word, pixel, 4);
  // Whole words, which the compiler turns into wide stores (a full-screen
  // clear is a large part of a frame on this backend).
  std::vector<uint8_t>& pixels = t->pixels();
  const size_t words = pixels.size() / 4;
  uint8_t* out = pixels.data();
  for (size_t i = 0; i < words; ++i) std::memcpy(out + i * 4, &word, 4);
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
  trace_->AddF("immediate.ExecuteCommandList %zu", list ? list->OperationCount() : size_t{0});
  if (list == nullptr) return;
  // As Direct3D 11: the list inherits nothing, and afterwards the context has
  // its state from before (restore_state) or the defaults.
  const NullPipelineState before = restore_state ? pipeline() : NullPipelineState{};
  pipeline() = NullPipelineState{};
  GpuReplayCommandList(list, this);
  pipeline() = before;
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

// ---------------------------------------------------------------------------
// The drawing objects

namespace {
const char* const kVertexTypeNames[] = {"float32", "float16", "sint8",  "sint16", "sint32", "snorm8",
                                        "snorm16", "uint8",   "uint16", "uint32", "unorm8", "unorm16"};
const char* const kBlendNames[] = {"zero",          "one",           "src_color",     "inv_src_color", "src_alpha",
                                   "inv_src_alpha", "dest_alpha",    "inv_dest_alpha", "dest_color",   "inv_dest_color",
                                   "src_alpha_sat", "blend_factor",  "inv_blend_factor"};
const char* const kBlendOpNames[] = {"add", "subtract", "rev_subtract", "min", "max"};
const char* const kComparisonNames[] = {"never",   "less",      "equal",         "less_equal",
                                        "greater", "not_equal", "greater_equal", "always"};
const char* const kStencilOpNames[] = {"keep", "zero", "replace", "incr_sat", "decr_sat", "invert", "incr", "decr"};

std::string ElementText(const GpuInputElementDesc& e) {
  std::string text = e.semantic + std::to_string(e.semantic_index) + ':';
  text += static_cast<size_t>(e.type) < 12 ? kVertexTypeNames[static_cast<size_t>(e.type)] : "?";
  text += 'x' + std::to_string(e.components);
  if (e.bgra) text += ":bgra";
  text += '@' + std::to_string(e.slot) + '+' + std::to_string(e.offset);
  if (e.per_instance) text += ":instance" + std::to_string(e.instance_step);
  return text;
}

std::string BufferDescName(const GpuBufferDesc& desc) {
  return desc.name.empty() ? "buffer" + std::to_string(desc.size) : desc.name;
}
}  // namespace

GpuPtr<GpuBuffer> NullDevice::CreateBuffer(const GpuBufferDesc& desc, const GpuInitialData* initial) {
  const bool has_data = initial != nullptr && initial->data != nullptr;
  const char* problem = GpuValidateBufferDesc(desc, kMaxBufferSize);
  if (problem == nullptr && desc.usage == GpuUsage::kImmutable && !has_data) problem = "immutable without data";
  if (problem != nullptr) {
    trace_.AddF("CreateBuffer %s %u refused: %s", BufferDescName(desc).c_str(), desc.size, problem);
    return nullptr;
  }
  auto* buffer = new NullBuffer(desc, this);
  if (has_data) std::memcpy(buffer->bytes.data(), initial->data, desc.size);
  if (trace_.enabled()) {
    std::string flags;
    static const std::pair<uint32_t, const char*> kBinds[] = {
        {kGpuBindVertexBuffer, " vb"}, {kGpuBindIndexBuffer, " ib"},       {kGpuBindConstantBuffer, " cb"},
        {kGpuBindShaderResource, " sr"}, {kGpuBindUnorderedAccess, " uav"}, {kGpuBindStreamOutput, " so"}};
    for (const auto& [bit, text] : kBinds)
      if (desc.bind & bit) flags += text;
    if (desc.misc & kGpuMiscBufferAllowRawViews) flags += " raw";
    if (desc.misc & kGpuMiscBufferStructured) flags += " structured " + std::to_string(desc.stride);
    trace_.AddF("CreateBuffer %s %u %s%s%s", BufferDescName(desc).c_str(), desc.size, GpuUsageName(desc.usage),
                flags.c_str(), has_data ? " data" : "");
  }
  return GpuPtr<GpuBuffer>::Adopt(buffer);
}

GpuPtr<GpuUnorderedAccessView> NullDevice::CreateUnorderedAccessView(GpuBuffer* buffer,
                                                                     const GpuUnorderedAccessViewDesc& desc) {
  const char* problem = "buffer";
  uint32_t first = 0, count = 0, bytes = 0;
  if (buffer != nullptr && buffer->device_tag() == this)
    problem = GpuValidateUnorderedAccessViewDesc(buffer->desc(), desc, &first, &count, &bytes);
  if (problem != nullptr) {
    trace_.AddF("CreateUnorderedAccessView %s refused: %s", GpuTraceName(buffer).c_str(), problem);
    return nullptr;
  }
  trace_.AddF("CreateUnorderedAccessView %s %u %u%s", GpuTraceName(buffer).c_str(), first, count,
              desc.raw ? " raw" : "");
  return GpuPtr<GpuUnorderedAccessView>::Adopt(new NullUnorderedAccessView(buffer, desc));
}

GpuPtr<GpuInputLayout> NullDevice::CreateInputLayout(const GpuInputElementDesc* elements, uint32_t count,
                                                     const void* byte_code, size_t size) {
  uint32_t bad = 0;
  if (const char* problem = GpuValidateInputElements(elements, count, &bad)) {
    const std::string element = elements != nullptr && bad < count ? " " + ElementText(elements[bad]) : "";
    trace_.AddF("CreateInputLayout refused: element %u%s: %s", bad, element.c_str(), problem);
    return nullptr;
  }
  // Matched like Direct3D: every input the vertex shader reads needs an element.
  std::vector<GpuShaderInput> inputs;
  std::string error;
  if (!GpuReadShaderInputs(byte_code, size, &inputs, &error)) {
    trace_.AddF("CreateInputLayout refused: shader: %s", error.c_str());
    return nullptr;
  }
  if (const GpuShaderInput* missing = GpuFindUnmatchedInput(elements, count, inputs)) {
    trace_.AddF("CreateInputLayout refused: the shader reads %s%u and no element gives it", missing->semantic.c_str(),
                missing->semantic_index);
    return nullptr;
  }
  auto* layout =
      new NullInputLayout(std::vector<GpuInputElementDesc>(elements, elements + count), NextName(kInputLayout));
  if (trace_.enabled()) {
    std::string text;
    for (uint32_t i = 0; i < count; ++i) text += ' ' + ElementText(elements[i]);
    trace_.AddF("CreateInputLayout %s%s", layout->trace_name().c_str(), text.c_str());
  }
  return GpuPtr<GpuInputLayout>::Adopt(layout);
}

GpuPtr<GpuBlendState> NullDevice::CreateBlendState(const GpuBlendDesc& desc) {
  if (const char* problem = GpuValidateBlendDesc(desc)) {
    trace_.AddF("CreateBlendState refused: %s", problem);
    return nullptr;
  }
  auto* state = new NullNamed<GpuBlendState>(NextName(kBlend), desc);
  const GpuRenderTargetBlendDesc& t = desc.target[0];
  if (t.enable) {
    trace_.AddF("CreateBlendState %s on %s %s %s %s %s %s mask %u%s%s", state->trace_name().c_str(),
                kBlendNames[int(t.src)], kBlendNames[int(t.dest)], kBlendOpNames[int(t.op)],
                kBlendNames[int(t.src_alpha)], kBlendNames[int(t.dest_alpha)], kBlendOpNames[int(t.op_alpha)],
                t.write_mask, desc.alpha_to_coverage ? " a2c" : "", desc.independent_blend ? " independent" : "");
  } else {
    trace_.AddF("CreateBlendState %s off mask %u%s%s", state->trace_name().c_str(), t.write_mask,
                desc.alpha_to_coverage ? " a2c" : "", desc.independent_blend ? " independent" : "");
  }
  return GpuPtr<GpuBlendState>::Adopt(state);
}

GpuPtr<GpuDepthStencilState> NullDevice::CreateDepthStencilState(const GpuDepthStencilDesc& desc) {
  if (const char* problem = GpuValidateDepthStencilDesc(desc)) {
    trace_.AddF("CreateDepthStencilState refused: %s", problem);
    return nullptr;
  }
  auto* state = new NullNamed<GpuDepthStencilState>(NextName(kDepthStencil), desc);
  if (trace_.enabled()) {
    std::string text = desc.depth_enable ? std::string(kComparisonNames[int(desc.depth_func)]) : "off";
    text += desc.depth_write ? " write" : " nowrite";
    if (desc.stencil_enable) {
      char masks[32];
      std::snprintf(masks, sizeof(masks), " stencil %x %x", desc.stencil_read_mask, desc.stencil_write_mask);
      text += masks;
      for (const GpuStencilFaceDesc* f : {&desc.front, &desc.back}) {
        text += ' ';
        text += kComparisonNames[int(f->func)];
        for (GpuStencilOp op : {f->fail, f->depth_fail, f->pass}) (text += ' ') += kStencilOpNames[int(op)];
      }
    }
    trace_.AddF("CreateDepthStencilState %s %s", state->trace_name().c_str(), text.c_str());
  }
  return GpuPtr<GpuDepthStencilState>::Adopt(state);
}

GpuPtr<GpuRasterizerState> NullDevice::CreateRasterizerState(const GpuRasterizerDesc& desc) {
  if (const char* problem = GpuValidateRasterizerDesc(desc)) {
    trace_.AddF("CreateRasterizerState refused: %s", problem);
    return nullptr;
  }
  auto* state = new NullNamed<GpuRasterizerState>(NextName(kRasterizer), desc);
  static const char* const kCull[] = {"none", "front", "back"};
  trace_.AddF("CreateRasterizerState %s %s %s %s bias %d %g %g%s%s%s%s", state->trace_name().c_str(),
              desc.fill == GpuFillMode::kWireframe ? "wireframe" : "solid", kCull[int(desc.cull)],
              desc.front_counter_clockwise ? "ccw" : "cw", desc.depth_bias, desc.depth_bias_clamp,
              desc.slope_scaled_depth_bias, desc.depth_clip ? "" : " noclip", desc.scissor ? " scissor" : "",
              desc.multisample ? " multisample" : "", desc.antialiased_line ? " aaline" : "");
  return GpuPtr<GpuRasterizerState>::Adopt(state);
}

// ---------------------------------------------------------------------------
// The immediate context's drawing calls

NullBuffer* NullImmediateContext::OwnBuffer(GpuBuffer* buffer) const {
  if (buffer == nullptr || buffer->device_tag() != device_) return nullptr;
  return static_cast<NullBuffer*>(buffer);
}

template <size_t N>
bool NullImmediateContext::SetBuffers(GpuPtr<GpuBuffer> (&slots)[N], uint32_t start, uint32_t count,
                                      GpuBuffer* const* buffers, uint32_t bind) {
  bool refused = false;
  for (uint32_t i = 0; start < N && i < count && i < N - start; ++i) {
    GpuBuffer* buffer = buffers ? buffers[i] : nullptr;
    if (buffer != nullptr && (OwnBuffer(buffer) == nullptr || !(buffer->desc().bind & bind))) {
      buffer = nullptr;
      refused = true;
    }
    if (slots[start + i].get() != buffer) slots[start + i] = GpuPtr<GpuBuffer>::Share(buffer);
  }
  return refused;
}

template <class T>
T* NullImmediateContext::OwnShader(T* shader, bool* refused) const {
  *refused = shader != nullptr && shader->device_tag() != device_;
  return *refused ? nullptr : shader;
}

void NullImmediateContext::ClearState() {
  GpuTraceCall(trace_, name_, "ClearState");
  pipeline() = NullPipelineState{};
}

void NullImmediateContext::UpdateBuffer(GpuBuffer* buffer, uint32_t offset, uint32_t size, const void* data) {
  NullBuffer* b = OwnBuffer(buffer);
  const bool ok = b != nullptr && data != nullptr && size != 0 && b->desc().usage == GpuUsage::kDefault &&
                  offset <= b->desc().size && size <= b->desc().size - offset;
  GpuTraceCall(trace_, name_, "UpdateBuffer", buffer, offset, size, ok ? "" : "refused");
  if (!ok || device_->IsDeviceLost()) return;
  std::memcpy(b->bytes.data() + offset, data, size);
}

void NullImmediateContext::UpdateTexture(GpuTexture2D* texture, uint32_t subresource, const GpuRect* rect,
                                         const void* data, uint32_t row_pitch) {
  NullTexture* t = Own(texture);
  GpuTextureRegion region;
  const bool ok = t != nullptr && data != nullptr &&
                  GpuResolveTextureRegion(t->desc(), subresource, rect, &region) == nullptr;
  GpuTraceCall(trace_, name_, "UpdateTexture", texture, subresource, GpuTraceRect{rect}, ok ? "" : "refused");
  if (!ok || device_->IsDeviceLost()) return;
  const uint32_t pitch = row_pitch ? row_pitch : region.row_bytes;
  uint8_t* out = t->subresources[subresource].data() + region.offset;
  for (uint32_t y = 0; y < region.rows; ++y) {
    std::memcpy(out + size_t{y} * region.pitch, static_cast<const uint8_t*>(data) + size_t{y} * pitch,
                region.row_bytes);
  }
}

bool NullImmediateContext::MapBuffer(GpuBuffer* buffer, GpuMapMode mode, void** data) {
  NullBuffer* b = OwnBuffer(buffer);
  bool ok = b != nullptr && data != nullptr && !b->mapped;
  if (ok) {
    const GpuUsage usage = b->desc().usage;
    const bool write_only = mode == GpuMapMode::kWriteDiscard || mode == GpuMapMode::kWriteNoOverwrite;
    const bool staging_mode = mode == GpuMapMode::kRead || mode == GpuMapMode::kWrite || mode == GpuMapMode::kReadWrite;
    ok = (usage == GpuUsage::kDynamic && write_only) || (usage == GpuUsage::kStaging && staging_mode);
  }
  GpuTraceCall(trace_, name_, "MapBuffer", buffer, mode, ok ? "" : "refused");
  if (data != nullptr) *data = ok ? b->bytes.data() : nullptr;
  if (ok) b->mapped = true;
  return ok;
}

void NullImmediateContext::UnmapBuffer(GpuBuffer* buffer) {
  NullBuffer* b = OwnBuffer(buffer);
  const bool ok = b != nullptr && b->mapped;
  GpuTraceCall(trace_, name_, "UnmapBuffer", buffer, ok ? "" : "refused");
  if (ok) b->mapped = false;
}

void NullImmediateContext::CopyBuffer(GpuBuffer* destination, GpuBuffer* source) {
  NullBuffer* dst = OwnBuffer(destination);
  NullBuffer* src = OwnBuffer(source);
  const bool ok = dst != nullptr && src != nullptr && dst != src && dst->desc().size == src->desc().size &&
                  dst->desc().usage != GpuUsage::kImmutable && !dst->mapped && !src->mapped;
  GpuTraceCall(trace_, name_, "CopyBuffer", destination, source, ok ? "" : "refused");
  if (!ok || device_->IsDeviceLost()) return;
  dst->bytes = src->bytes;
}

void NullImmediateContext::IASetInputLayout(GpuInputLayout* layout) {
  GpuTraceCall(trace_, name_, "IASetInputLayout", layout);
  if (input_layout_.get() != layout) input_layout_ = GpuPtr<GpuInputLayout>::Share(layout);
}

void NullImmediateContext::IASetVertexBuffers(uint32_t start, uint32_t count, GpuBuffer* const* buffers,
                                              const uint32_t* strides, const uint32_t* offsets) {
  const bool refused = SetBuffers(vertex_buffers_, start, count, buffers, kGpuBindVertexBuffer);
  for (uint32_t i = 0; start < kGpuVertexBufferSlots && i < count && i < kGpuVertexBufferSlots - start; ++i) {
    strides_[start + i] = strides ? strides[i] : 0;
    offsets_[start + i] = offsets ? offsets[i] : 0;
  }
  GpuTraceCall(trace_, name_, "IASetVertexBuffers", start, count,
               GpuTraceVertexBuffers{count, buffers, strides, offsets}, refused ? "refused" : "");
}

void NullImmediateContext::IASetIndexBuffer(GpuBuffer* buffer, GpuIndexFormat format, uint32_t offset) {
  GpuBuffer* slots[1] = {buffer};
  GpuPtr<GpuBuffer> bound[1] = {std::move(index_buffer_)};
  const bool refused = SetBuffers(bound, 0, 1, slots, kGpuBindIndexBuffer);
  index_buffer_ = std::move(bound[0]);
  index_format_ = format;
  index_offset_ = offset;
  GpuTraceCall(trace_, name_, "IASetIndexBuffer", buffer, format, offset, refused ? "refused" : "");
}

void NullImmediateContext::IASetPrimitiveTopology(GpuTopology topology) {
  GpuTraceCall(trace_, name_, "IASetPrimitiveTopology", topology);
  topology_ = topology;
}

void NullImmediateContext::VSSetShader(GpuVertexShader* shader) {
  bool refused = false;
  GpuVertexShader* own = OwnShader(shader, &refused);
  GpuTraceCall(trace_, name_, "VSSetShader", shader, refused ? "refused" : "");
  if (vertex_shader_.get() != own) vertex_shader_ = GpuPtr<GpuVertexShader>::Share(own);
}

void NullImmediateContext::VSSetConstantBuffers(uint32_t start, uint32_t count, GpuBuffer* const* buffers) {
  const bool refused = SetBuffers(vs_.constant_buffers, start, count, buffers, kGpuBindConstantBuffer);
  GpuTraceCall(trace_, name_, "VSSetConstantBuffers", start, count,
               GpuTraceList<GpuBuffer>{count, buffers, kGpuConstantBufferSlots}, refused ? "refused" : "");
}

void NullImmediateContext::VSSetShaderResources(uint32_t start, uint32_t count, GpuShaderResourceView* const* views) {
  GpuTraceCall(trace_, name_, "VSSetShaderResources", start, count,
               GpuTraceList<GpuShaderResourceView>{count, views, kGpuShaderResourceSlots});
  SetSlots(vs_.views, start, count, views);
}

void NullImmediateContext::VSSetSamplers(uint32_t start, uint32_t count, GpuSamplerState* const* samplers) {
  GpuTraceCall(trace_, name_, "VSSetSamplers", start, count,
               GpuTraceList<GpuSamplerState>{count, samplers, kGpuSamplerSlots});
  SetSlots(vs_.samplers, start, count, samplers);
}

void NullImmediateContext::PSSetShader(GpuPixelShader* shader) {
  bool refused = false;
  GpuPixelShader* own = OwnShader(shader, &refused);
  GpuTraceCall(trace_, name_, "PSSetShader", shader, refused ? "refused" : "");
  if (pixel_shader_.get() != own) pixel_shader_ = GpuPtr<GpuPixelShader>::Share(own);
}

void NullImmediateContext::PSSetConstantBuffers(uint32_t start, uint32_t count, GpuBuffer* const* buffers) {
  const bool refused = SetBuffers(ps_constant_buffers_, start, count, buffers, kGpuBindConstantBuffer);
  GpuTraceCall(trace_, name_, "PSSetConstantBuffers", start, count,
               GpuTraceList<GpuBuffer>{count, buffers, kGpuConstantBufferSlots}, refused ? "refused" : "");
}

void NullImmediateContext::RSSetState(GpuRasterizerState* state) {
  GpuTraceCall(trace_, name_, "RSSetState", state);
  if (rasterizer_.get() != state) rasterizer_ = GpuPtr<GpuRasterizerState>::Share(state);
}

void NullImmediateContext::RSSetViewports(uint32_t count, const GpuViewport* viewports) {
  if (viewports == nullptr) count = 0;
  GpuTraceCall(trace_, name_, "RSSetViewports", count, GpuTraceViewports{count, viewports});
  viewport_count_ = count < kGpuViewportSlots ? count : kGpuViewportSlots;
  for (uint32_t i = 0; i < viewport_count_; ++i) viewports_[i] = viewports[i];
}

void NullImmediateContext::RSSetScissorRects(uint32_t count, const GpuRect* rects) {
  if (rects == nullptr) count = 0;
  GpuTraceCall(trace_, name_, "RSSetScissorRects", count, GpuTraceRects{count, rects});
  scissor_count_ = count < kGpuViewportSlots ? count : kGpuViewportSlots;
  for (uint32_t i = 0; i < scissor_count_; ++i) scissors_[i] = rects[i];
}

void NullImmediateContext::OMSetBlendState(GpuBlendState* state, const float factor[4], uint32_t sample_mask) {
  GpuTraceCall(trace_, name_, "OMSetBlendState", state, GpuTraceColor{factor}, GpuTraceHex{sample_mask});
  if (blend_.get() != state) blend_ = GpuPtr<GpuBlendState>::Share(state);
  for (int i = 0; i < 4; ++i) blend_factor_[i] = factor ? factor[i] : 1.0f;
  sample_mask_ = sample_mask;
}

void NullImmediateContext::OMSetDepthStencilState(GpuDepthStencilState* state, uint32_t stencil_ref) {
  GpuTraceCall(trace_, name_, "OMSetDepthStencilState", state, stencil_ref);
  if (depth_stencil_.get() != state) depth_stencil_ = GpuPtr<GpuDepthStencilState>::Share(state);
  stencil_ref_ = stencil_ref;
}

void NullImmediateContext::OMSetRenderTargets(uint32_t count, GpuRenderTargetView* const* views,
                                              GpuDepthStencilView* depth) {
  GpuTraceCall(trace_, name_, "OMSetRenderTargets", count,
               GpuTraceList<GpuRenderTargetView>{count, views, kGpuRenderTargetSlots}, depth);
  // Targets past `count` are unbound, as in Direct3D.
  for (uint32_t i = 0; i < kGpuRenderTargetSlots; ++i) {
    GpuRenderTargetView* view = i < count && views ? views[i] : nullptr;
    if (render_targets_[i].get() != view) render_targets_[i] = GpuPtr<GpuRenderTargetView>::Share(view);
  }
  if (depth_target_.get() != depth) depth_target_ = GpuPtr<GpuDepthStencilView>::Share(depth);
}

void NullImmediateContext::CSSetShader(GpuComputeShader* shader) {
  bool refused = false;
  GpuComputeShader* own = OwnShader(shader, &refused);
  GpuTraceCall(trace_, name_, "CSSetShader", shader, refused ? "refused" : "");
  if (compute_shader_.get() != own) compute_shader_ = GpuPtr<GpuComputeShader>::Share(own);
}

void NullImmediateContext::CSSetConstantBuffers(uint32_t start, uint32_t count, GpuBuffer* const* buffers) {
  const bool refused = SetBuffers(cs_.constant_buffers, start, count, buffers, kGpuBindConstantBuffer);
  GpuTraceCall(trace_, name_, "CSSetConstantBuffers", start, count,
               GpuTraceList<GpuBuffer>{count, buffers, kGpuConstantBufferSlots}, refused ? "refused" : "");
}

void NullImmediateContext::CSSetShaderResources(uint32_t start, uint32_t count, GpuShaderResourceView* const* views) {
  GpuTraceCall(trace_, name_, "CSSetShaderResources", start, count,
               GpuTraceList<GpuShaderResourceView>{count, views, kGpuShaderResourceSlots});
  SetSlots(cs_.views, start, count, views);
}

void NullImmediateContext::CSSetUnorderedAccessViews(uint32_t start, uint32_t count,
                                                     GpuUnorderedAccessView* const* views) {
  GpuTraceCall(trace_, name_, "CSSetUnorderedAccessViews", start, count,
               GpuTraceList<GpuUnorderedAccessView>{count, views, kGpuUnorderedAccessSlots});
  SetSlots(unordered_access_views_, start, count, views);
}

void NullImmediateContext::End(GpuQuery* query) {
  GpuTraceCall(trace_, name_, "End", query);
  if (auto* q = dynamic_cast<NullQuery*>(query)) q->ended.store(true, std::memory_order_release);
}

bool NullImmediateContext::GetQueryData(GpuQuery* query, bool* done) {
  auto* q = dynamic_cast<NullQuery*>(query);
  const bool ended = q != nullptr && q->ended.load(std::memory_order_acquire);
  GpuTraceCall(trace_, name_, "GetQueryData", query, ended ? "done" : "refused");
  if (done != nullptr) *done = ended;
  return ended;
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
