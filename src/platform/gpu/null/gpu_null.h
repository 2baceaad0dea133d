#pragma once
// The null GPU backend's own types; only its .cpp files include this.
//
// Textures and buffers are CPU memory and every operation is carried out on
// them at once; every call is recorded as a line of text (GpuCallTrace).
// The files follow the Vulkan backend's seams: the device, textures and views
// (gpu_null.cpp), buffers, updates and maps (gpu_null_buffer.cpp), shaders,
// states and input layouts (gpu_null_pipeline.cpp), the context's bindings,
// draws and queries (gpu_null_draw.cpp), clears, copies and read-back
// (gpu_null_context.cpp) and the swap chain (gpu_null_swap_chain.cpp).
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/gpu/gpu_backend.h"
#include "platform/gpu/gpu_context.h"
#include "platform/gpu/gpu_object_validation.h"
#include "platform/gpu/gpu_trace_line.h"

namespace platform {

constexpr uint32_t kNullMaxTextureSize = 16384;

// Texture bytes start as zeroed memory from calloc rather than a byte-by-byte
// fill: a large block is fresh pages from the system, so a target costs
// neither time nor memory until it is drawn to. Value-initialising elements
// is skipped, which holds only because a texture's bytes are sized once, by
// its constructor, and never shrunk and regrown.
template <class T>
struct NullZeroedAllocator {
  using value_type = T;
  NullZeroedAllocator() = default;
  template <class U>
  NullZeroedAllocator(const NullZeroedAllocator<U>&) {}
  T* allocate(size_t count) {
    if (void* zeroed = std::calloc(count, sizeof(T))) return static_cast<T*>(zeroed);
    // Out of memory: fails as the standard allocator does.
    T* bytes = std::allocator<T>().allocate(count);
    std::memset(static_cast<void*>(bytes), 0, count * sizeof(T));
    return bytes;
  }
  void deallocate(T* pointer, size_t) { std::free(pointer); }
  template <class U>
  void construct(U*) noexcept {}  // already zero
  template <class U, class... Args>
  void construct(U* place, Args&&... args) {
    ::new (static_cast<void*>(place)) U(std::forward<Args>(args)...);
  }
  template <class U>
  bool operator==(const NullZeroedAllocator<U>&) const { return true; }
};
using NullBytes = std::vector<uint8_t, NullZeroedAllocator<uint8_t>>;

// A texture's bytes, one vector per subresource. A clear of the first
// subresource (every word the same, or the same bits of every word) is kept as
// that rule instead of written, until something needs the bytes (read-back,
// a map, an update, a scaled copy); a copy of a texture in that state copies
// the rule. The null backend's draws write no pixels, so a target cleared and
// drawn into every frame is written only when somebody looks.
class NullTexture final : public GpuTexture2D {
 public:
  NullTexture(const GpuTextureDesc& desc, const void* device_tag) : GpuTexture2D(desc, device_tag) {
    subresources_.resize(size_t{desc.mip_levels} * desc.array_size);
    for (uint32_t slice = 0; slice < desc.array_size; ++slice) {
      for (uint32_t mip = 0; mip < desc.mip_levels; ++mip) {
        subresources_[GpuSubresource(mip, slice, desc.mip_levels)].resize(
            GpuFormatSubresourceSize(desc.format, GpuMipSize(desc.width, mip), GpuMipSize(desc.height, mip)));
      }
    }
  }
  // Bytes of one packed row of a subresource.
  uint32_t pitch(uint32_t subresource = 0) const {
    return GpuFormatRowPitch(desc().format, GpuMipSize(desc().width, subresource % desc().mip_levels));
  }
  size_t subresource_count() const { return subresources_.size(); }
  // A subresource's bytes as they are, a pending clear written first.
  uint8_t* Bytes(uint32_t subresource) {
    if (subresource == 0) Settle();
    return subresources_[subresource].data();
  }
  // Pixel (x, y) of the first subresource (4-byte formats); Settle first.
  uint8_t* At(int32_t x, int32_t y) { return subresources_[0].data() + size_t(y) * pitch() + size_t(x) * 4; }
  // Every 4-byte word of the first subresource becomes (word & ~mask) | value
  // (value within mask), later.
  void Fill(uint32_t value, uint32_t mask);
  // Takes the source's bytes, or only its pending clear when that covers every bit.
  void CopyFrom(const NullTexture& source);
  // Writes a pending clear into the bytes.
  void Settle();

 private:
  std::vector<NullBytes> subresources_;
  uint32_t fill_value_ = 0;
  uint32_t fill_mask_ = 0;  // 0: no clear pending
};

// Buffers larger than this are refused (Direct3D 11 promises 128 MB).
constexpr uint32_t kNullMaxBufferSize = 128u << 20;

// A buffer's bytes in CPU memory, so updates, maps, copies and read-back give real bytes.
class NullBuffer final : public GpuBuffer {
 public:
  NullBuffer(const GpuBufferDesc& desc, const void* device_tag) : GpuBuffer(desc, device_tag), bytes(desc.size) {}
  // Made from its first bytes, copied once (not zeroed first: a frame's
  // streams are made this way, megabytes a frame).
  NullBuffer(const GpuBufferDesc& desc, const void* device_tag, const void* data)
      : GpuBuffer(desc, device_tag),
        bytes(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + desc.size) {}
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

// The bindings of one shader stage besides the pixel stage's views and samplers.
struct NullStage {
  GpuPtr<GpuBuffer> constant_buffers[kGpuConstantBufferSlots];
  GpuPtr<GpuShaderResourceView> views[kGpuShaderResourceSlots];
  GpuPtr<GpuSamplerState> samplers[kGpuSamplerSlots];
};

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
  GpuPtr<GpuGeometryShader> geometry_shader_;
  GpuPtr<GpuBuffer> stream_targets_[kGpuStreamOutputSlots];
  uint32_t stream_offsets_[kGpuStreamOutputSlots] = {};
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
  void GSSetShader(GpuGeometryShader* shader) override;
  void SOSetTargets(uint32_t count, GpuBuffer* const* buffers, const uint32_t* offsets) override;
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
  // Back to the defaults. A frame mostly finds the pipeline there already (a
  // list run without a call record binds nothing here), and a look at its
  // bytes costs far less than assigning its several hundred slots.
  void ResetPipeline();

  NullDevice* device_;
  GpuCallTrace* trace_;
  const std::string name_ = "immediate";
  // A list is running without a record: only its resource changes run.
  bool replaying_resource_changes_ = false;
};

class NullShaderResourceView final : public GpuShaderResourceView {
 public:
  NullShaderResourceView(GpuTexture2D* texture, const GpuShaderResourceViewDesc& desc)
      : GpuShaderResourceView(texture, desc) {}
  NullShaderResourceView(GpuBuffer* buffer, const GpuBufferViewDesc& desc) : GpuShaderResourceView(buffer, desc) {}
};

class NullSamplerState final : public GpuSamplerState {
 public:
  explicit NullSamplerState(const GpuSamplerDesc& desc) : GpuSamplerState(desc) {}
};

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

  GpuPtr<GpuTexture2D> CreateTexture2D(const GpuTextureDesc& desc, const GpuInitialData* initial) override;
  GpuPtr<GpuShaderResourceView> CreateShaderResourceView(GpuTexture2D* texture,
                                                         const GpuShaderResourceViewDesc* desc) override;
  GpuPtr<GpuSamplerState> CreateSamplerState(const GpuSamplerDesc& desc) override;
  GpuPtr<GpuPixelShader> CreatePixelShader(const void* byte_code, size_t size) override;
  GpuPtr<GpuVertexShader> CreateVertexShader(const void* byte_code, size_t size) override;
  GpuPtr<GpuRenderTargetView> CreateRenderTargetView(GpuTexture2D* texture) override;
  GpuPtr<GpuDepthStencilView> CreateDepthStencilView(GpuTexture2D* texture) override;
  GpuPtr<GpuDepthStencilView> CreateReadOnlyDepthStencilView(GpuTexture2D* texture) override;
  GpuPtr<GpuBuffer> CreateBuffer(const GpuBufferDesc& desc, const GpuInitialData* initial) override;
  GpuPtr<GpuUnorderedAccessView> CreateUnorderedAccessView(GpuBuffer* buffer,
                                                           const GpuUnorderedAccessViewDesc& desc) override;
  GpuPtr<GpuShaderResourceView> CreateBufferShaderResourceView(GpuBuffer* buffer,
                                                               const GpuBufferViewDesc& desc) override;
  GpuPtr<GpuComputeShader> CreateComputeShader(const void* byte_code, size_t size) override;
  GpuPtr<GpuGeometryShader> CreateGeometryShaderWithStreamOutput(const void* byte_code, size_t size,
                                                                 const GpuStreamOutputEntry* entries,
                                                                 uint32_t entry_count, const uint32_t* strides,
                                                                 uint32_t stride_count,
                                                                 uint32_t rasterized_stream) override;
  bool SupportsStreamOutput() const override { return true; }
  GpuPtr<GpuInputLayout> CreateInputLayout(const GpuInputElementDesc* elements, uint32_t count,
                                           const void* vertex_shader_byte_code, size_t size) override;
  GpuPtr<GpuBlendState> CreateBlendState(const GpuBlendDesc& desc) override;
  GpuPtr<GpuDepthStencilState> CreateDepthStencilState(const GpuDepthStencilDesc& desc) override;
  GpuPtr<GpuRasterizerState> CreateRasterizerState(const GpuRasterizerDesc& desc) override;
  GpuPtr<GpuQuery> CreateQuery(GpuQueryType type) override;

  GpuPtr<GpuContext> CreateDeferredContext() override;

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
  // Both kinds of depth view: the same checks, traced with their kind.
  GpuPtr<GpuDepthStencilView> _DepthStencilView(GpuTexture2D* texture, bool read_only);
  enum Kind {
    kVertexShader,
    kPixelShader,
    kComputeShader,
    kGeometryShader,
    kInputLayout,
    kBlend,
    kDepthStencil,
    kRasterizer,
    kQuery,
    kKindCount
  };
  // "vs1", "ps2", ...: numbered per kind in the order they were made.
  std::string NextName(Kind kind) {
    static const char* const kPrefixes[kKindCount] = {"vs", "ps", "cs", "gs", "il", "blend", "depth", "raster", "query"};
    return kPrefixes[kind] + std::to_string(next_id_[kind].fetch_add(1, std::memory_order_relaxed) + 1);
  }

  std::atomic<uint32_t> next_id_[kKindCount] = {};
  GpuCallTrace trace_;
  GpuAdapterDesc adapter_;
  NullImmediateContext immediate_;
  std::atomic<int32_t> deferred_count_{0};
  std::atomic<bool> lost_{false};
};

}  // namespace platform
