#pragma once
// The GPU layer's device and contexts. The engine was written against a
// Direct3D-11-like model: one device that creates resources from any thread,
// an immediate context that the render thread drives, deferred contexts that
// other threads record into and whose command lists the immediate context
// runs, and a swap chain over the game window. Backends: Vulkan, and a null
// backend that keeps every texture in CPU memory (so clears, copies and
// read-back give real pixels) and records every call as a line of text.
//
// The context calls: clears, copies and scaled copies, updates and maps,
// read-back through staging resources, the input assembler, shader, rasterizer
// and output-merger bindings, draws and dispatches, event queries and command
// lists. Every context call is also recorded by the deferred context (one
// command record in gpu_command_stream.h, with its case in the replay and
// release switches) and traced by the null backend.
//
// Binding slots follow Direct3D 11: per stage, constant buffers 0-13, shader
// resources 0-127, samplers 0-15. A shader compiled for this layer finds them at
// SPIR-V bindings: constant buffer n at n, sampler n at 16 + n, shader resource n
// at 32 + n (each stage's backend maps its stage to a descriptor set of its own).
//
// The immediate context belongs to the device.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gpu/gpu_descs.h"
#include "platform/gpu/gpu_objects.h"

namespace platform {

// The work a deferred context recorded; run it with ExecuteCommandList.
class GpuCommandList : public GpuObject {
 public:
  virtual size_t OperationCount() const = 0;
};

// ---------------------------------------------------------------------------
// Contexts

class GpuContext : public GpuObject {
 public:
  virtual bool IsDeferred() const = 0;
  // The calls between BeginCallBatch and EndCallBatch come from the calling
  // thread alone (pairs may nest). A context that guards every call against
  // two threads at once (the deferred one) takes its guard once for them all;
  // the others do nothing.
  virtual void BeginCallBatch() {}
  virtual void EndCallBatch() {}

  virtual void ClearRenderTargetView(GpuRenderTargetView* view, const float rgba[4]) = 0;
  virtual void ClearDepthStencilView(GpuDepthStencilView* view, uint32_t flags, float depth, uint8_t stencil) = 0;
  // Whole-texture copy: same size, and the same format or a staging copy of it.
  virtual void CopyResource(GpuTexture2D* destination, GpuTexture2D* source) = 0;
  // Scaled copy of a rectangle into a rectangle (colour formats, default usage),
  // converting between colour formats.
  virtual void BlitTexture(GpuTexture2D* destination, const GpuRect& destination_rect, GpuTexture2D* source,
                           const GpuRect& source_rect, GpuFilter filter) = 0;

  // Deferred contexts: closes the recording into a command list (null on
  // failure, and always on the immediate context) and starts an empty one.
  virtual GpuPtr<GpuCommandList> FinishCommandList(bool restore_state) = 0;
  // Runs (immediate) or appends (deferred) the operations of a command list.
  virtual void ExecuteCommandList(GpuCommandList* list, bool restore_state) = 0;

  // Immediate context, staging textures: waits for the GPU work before it and
  // gives the pixels of one subresource. False for other textures, a
  // subresource the texture does not have, and on the deferred context.
  virtual bool MapSubresource(GpuTexture2D* staging, uint32_t subresource, GpuMapMode mode,
                              GpuMappedTexture* mapped) = 0;
  bool Map(GpuTexture2D* staging, GpuMapMode mode, GpuMappedTexture* mapped) {
    return MapSubresource(staging, 0, mode, mapped);
  }
  virtual void Unmap(GpuTexture2D* staging) = 0;

  // The pixel stage's bindings: views of slots start .. start + count - 1
  // (null entries, or a null array, unbind), and the same for samplers.
  // Slots past the last one are ignored.
  virtual void PSSetShaderResources(uint32_t start, uint32_t count, GpuShaderResourceView* const* views) = 0;
  virtual void PSSetSamplers(uint32_t start, uint32_t count, GpuSamplerState* const* samplers) = 0;
  // What is bound (null for an empty or unknown slot); immediate contexts only.
  virtual GpuShaderResourceView* PSGetShaderResource(uint32_t slot) = 0;
  virtual GpuSamplerState* PSGetSampler(uint32_t slot) = 0;
  // Sends recorded work to the GPU without waiting for it.
  virtual void Flush() = 0;

  // ---- Drawing.
  // Unbinds everything and puts every state back to its default.
  virtual void ClearState() = 0;
  // Rewrites bytes offset .. offset + size - 1 of a default-usage buffer (the
  // copy is taken at once). Out-of-range writes are ignored.
  virtual void UpdateBuffer(GpuBuffer* buffer, uint32_t offset, uint32_t size, const void* data) = 0;
  // Rewrites a rectangle (null: the whole subresource) of a default-usage texture
  // subresource from rows `row_pitch` apart (block rows for compressed formats).
  virtual void UpdateTexture(GpuTexture2D* texture, uint32_t subresource, const GpuRect* rect, const void* data,
                             uint32_t row_pitch) = 0;
  // Dynamic buffers with kWriteDiscard / kWriteNoOverwrite (any context), staging
  // buffers with kRead / kWrite / kReadWrite (immediate context, waits for the
  // GPU). False when the buffer or mode does not allow it.
  virtual bool MapBuffer(GpuBuffer* buffer, GpuMapMode mode, void** data) = 0;
  virtual void UnmapBuffer(GpuBuffer* buffer) = 0;
  // Whole-buffer copy: same size.
  virtual void CopyBuffer(GpuBuffer* destination, GpuBuffer* source) = 0;

  virtual void IASetInputLayout(GpuInputLayout* layout) = 0;
  // Slots start .. start + count - 1; null arrays or entries unbind.
  virtual void IASetVertexBuffers(uint32_t start, uint32_t count, GpuBuffer* const* buffers, const uint32_t* strides,
                                  const uint32_t* offsets) = 0;
  virtual void IASetIndexBuffer(GpuBuffer* buffer, GpuIndexFormat format, uint32_t offset) = 0;
  virtual void IASetPrimitiveTopology(GpuTopology topology) = 0;

  virtual void VSSetShader(GpuVertexShader* shader) = 0;
  virtual void VSSetConstantBuffers(uint32_t start, uint32_t count, GpuBuffer* const* buffers) = 0;
  virtual void VSSetShaderResources(uint32_t start, uint32_t count, GpuShaderResourceView* const* views) = 0;
  virtual void VSSetSamplers(uint32_t start, uint32_t count, GpuSamplerState* const* samplers) = 0;
  // Null unbinds the pixel shader: draws then write depth and stencil only.
  virtual void PSSetShader(GpuPixelShader* shader) = 0;
  virtual void PSSetConstantBuffers(uint32_t start, uint32_t count, GpuBuffer* const* buffers) = 0;

  virtual void RSSetState(GpuRasterizerState* state) = 0;
  virtual void RSSetViewports(uint32_t count, const GpuViewport* viewports) = 0;
  virtual void RSSetScissorRects(uint32_t count, const GpuRect* rects) = 0;
  // `factor` null: (1, 1, 1, 1).
  virtual void OMSetBlendState(GpuBlendState* state, const float factor[4], uint32_t sample_mask) = 0;
  virtual void OMSetDepthStencilState(GpuDepthStencilState* state, uint32_t stencil_ref) = 0;
  // Targets 0 .. count - 1 (null entries leave a slot empty) and the depth target.
  virtual void OMSetRenderTargets(uint32_t count, GpuRenderTargetView* const* views, GpuDepthStencilView* depth) = 0;

  virtual void Draw(uint32_t vertex_count, uint32_t start_vertex) = 0;
  virtual void DrawIndexed(uint32_t index_count, uint32_t start_index, int32_t base_vertex) = 0;
  virtual void DrawInstanced(uint32_t vertex_count, uint32_t instance_count, uint32_t start_vertex,
                             uint32_t start_instance) = 0;
  virtual void DrawIndexedInstanced(uint32_t index_count, uint32_t instance_count, uint32_t start_index,
                                    int32_t base_vertex, uint32_t start_instance) = 0;

  virtual void CSSetShader(GpuComputeShader* shader) = 0;
  virtual void CSSetConstantBuffers(uint32_t start, uint32_t count, GpuBuffer* const* buffers) = 0;
  virtual void CSSetShaderResources(uint32_t start, uint32_t count, GpuShaderResourceView* const* views) = 0;
  virtual void CSSetUnorderedAccessViews(uint32_t start, uint32_t count, GpuUnorderedAccessView* const* views) = 0;
  virtual void Dispatch(uint32_t x, uint32_t y, uint32_t z) = 0;

  // ---- Stream output (the geometry stage's vertices written to buffers).
  // Backends without a geometry stage (Vulkan here) ignore both: their device
  // makes no geometry shaders (GpuDevice::SupportsStreamOutput).
  virtual void GSSetShader(GpuGeometryShader* shader) { (void)shader; }
  // Targets 0 .. count - 1 with their byte offsets (null arrays or entries
  // unbind); slots past the last one are unbound.
  virtual void SOSetTargets(uint32_t count, GpuBuffer* const* buffers, const uint32_t* offsets) {
    (void)count, (void)buffers, (void)offsets;
  }

  virtual void End(GpuQuery* query) = 0;
  // Immediate context: true once the GPU has passed the query's End (`done` set).
  virtual bool GetQueryData(GpuQuery* query, bool* done) = 0;
};

// ---------------------------------------------------------------------------
// Swap chain

// Present results.
enum : int32_t {
  kGpuPresentOk = 0,
  kGpuPresentOccluded = 1,     // nothing could be seen; nothing was shown
  kGpuPresentDeviceLost = -1,  // the device is gone: make a new one
  kGpuPresentFailed = -2,
};
enum : uint32_t {
  kGpuPresentTest = 0x1,  // only find out whether the window can be seen
};

class GpuSwapChain : public GpuObject {
 public:
  // The texture frames are drawn into. It keeps its pixels after Present (the
  // frame shown last), so it can be read back. A new one after ResizeBuffers.
  virtual GpuPtr<GpuTexture2D> GetBuffer() = 0;
  virtual const GpuSwapChainDesc& desc() const = 0;
  // 0 / kUnknown keep the count, size or format. Every reference to the old
  // buffer should be released first. False on failure.
  virtual bool ResizeBuffers(uint32_t count, uint32_t width, uint32_t height, GpuFormat format) = 0;
  // Asks the window for that client size.
  virtual bool ResizeTarget(uint32_t width, uint32_t height) = 0;
  // Exclusive full screen through the window (-1: the output that holds it).
  virtual bool SetFullscreenState(bool on, int32_t output) = 0;
  virtual bool GetFullscreenState() = 0;
  // The output holding the window, -1 when none (or no window).
  virtual int32_t GetContainingOutput() = 0;
  // Shows the buffer; sync interval 0 does not wait for the display. kGpuPresent*.
  virtual int32_t Present(uint32_t sync_interval, uint32_t flags) = 0;
  // True when frames reach a window surface, false when they stay offscreen.
  virtual bool HasSurface() const = 0;
};

// ---------------------------------------------------------------------------
// Device

class GpuDevice : public GpuObject {
 public:
  virtual GpuBackendKind kind() const = 0;
  virtual const GpuAdapterDesc& adapter() const = 0;

  // Null on failure (size 0, an unsupported format or bind, no memory).
  virtual GpuPtr<GpuTexture2D> CreateTexture2D(const GpuTextureDesc& desc, const GpuInitialData* initial) = 0;
  virtual GpuPtr<GpuRenderTargetView> CreateRenderTargetView(GpuTexture2D* texture) = 0;
  virtual GpuPtr<GpuDepthStencilView> CreateDepthStencilView(GpuTexture2D* texture) = 0;
  // A depth target that draws test against and never write, while the same
  // texture is bound to the shaders (a pass that reads the scene's depth and
  // skips the pixels where no surface lies).
  virtual GpuPtr<GpuDepthStencilView> CreateReadOnlyDepthStencilView(GpuTexture2D* texture) = 0;
  // Needs kGpuBindShaderResource. Null desc: the whole texture (a cube view for
  // a cube texture).
  virtual GpuPtr<GpuShaderResourceView> CreateShaderResourceView(GpuTexture2D* texture,
                                                                 const GpuShaderResourceViewDesc* desc) = 0;
  virtual GpuPtr<GpuSamplerState> CreateSamplerState(const GpuSamplerDesc& desc) = 0;
  // Null for empty byte code.
  virtual GpuPtr<GpuPixelShader> CreatePixelShader(const void* byte_code, size_t size) = 0;
  virtual GpuPtr<GpuVertexShader> CreateVertexShader(const void* byte_code, size_t size) = 0;

  // ---- The drawing objects.
  // `initial` null or its data pointer null: no initial contents (zeroes).
  // Immutable buffers need initial data.
  virtual GpuPtr<GpuBuffer> CreateBuffer(const GpuBufferDesc& desc, const GpuInitialData* initial) = 0;
  virtual GpuPtr<GpuUnorderedAccessView> CreateUnorderedAccessView(GpuBuffer* buffer,
                                                                   const GpuUnorderedAccessViewDesc& desc) = 0;
  // A structured or raw buffer (kGpuBindShaderResource) as the shaders read it;
  // null when the buffer or the view does not allow it.
  virtual GpuPtr<GpuShaderResourceView> CreateBufferShaderResourceView(GpuBuffer* buffer,
                                                                       const GpuBufferViewDesc& desc) = 0;
  virtual GpuPtr<GpuComputeShader> CreateComputeShader(const void* byte_code, size_t size) = 0;
  // A vertex shader's byte code run as the geometry stage with its outputs
  // written to the stream-output targets (`strides` of the targets, optional).
  // Null on backends without stream output, and for entries the code cannot give.
  virtual GpuPtr<GpuGeometryShader> CreateGeometryShaderWithStreamOutput(const void* byte_code, size_t size,
                                                                         const GpuStreamOutputEntry* entries,
                                                                         uint32_t entry_count, const uint32_t* strides,
                                                                         uint32_t stride_count,
                                                                         uint32_t rasterized_stream) {
    (void)byte_code, (void)size, (void)entries, (void)entry_count, (void)strides, (void)stride_count,
        (void)rasterized_stream;
    return nullptr;
  }
  // Whether CreateGeometryShaderWithStreamOutput can give a shader.
  virtual bool SupportsStreamOutput() const { return false; }
  // Null when an input the shader reads has no element, or an element is bad.
  virtual GpuPtr<GpuInputLayout> CreateInputLayout(const GpuInputElementDesc* elements, uint32_t count,
                                                   const void* vertex_shader_byte_code, size_t size) = 0;
  virtual GpuPtr<GpuBlendState> CreateBlendState(const GpuBlendDesc& desc) = 0;
  virtual GpuPtr<GpuDepthStencilState> CreateDepthStencilState(const GpuDepthStencilDesc& desc) = 0;
  virtual GpuPtr<GpuRasterizerState> CreateRasterizerState(const GpuRasterizerDesc& desc) = 0;
  virtual GpuPtr<GpuQuery> CreateQuery(GpuQueryType type) = 0;
  virtual GpuPtr<GpuContext> CreateDeferredContext() = 0;
  // Owned by the device: not released by callers.
  virtual GpuContext* GetImmediateContext() = 0;
  virtual GpuPtr<GpuSwapChain> CreateSwapChain(const GpuSwapChainDesc& desc) = 0;

  // True once the device is gone (the driver reported it, or the test hook);
  // presents then report kGpuPresentDeviceLost and work is dropped.
  virtual bool IsDeviceLost() = 0;
  // Test hook: the device counts as lost from now on.
  virtual void SimulateDeviceLost() = 0;

  // The null backend's record of calls, one line each, oldest first (empty for
  // other backends).
  virtual std::vector<std::string> GetCallRecord() { return {}; }
  virtual void ClearCallRecord() {}

  // Pipelines (whole draw-state objects) the backend has compiled so far; each
  // distinct state is compiled once per run. 0 for backends without them.
  virtual uint64_t GetPipelineCompileCount() { return 0; }
};

// Null on failure; `error` (optional) then says why.
GpuPtr<GpuDevice> CreateGpuDevice(GpuBackendKind kind, const GpuDeviceOptions& options, std::string* error);
// The adapters of a backend in the system's order. False when the backend cannot start.
bool EnumerateGpuAdapters(GpuBackendKind kind, std::vector<GpuAdapterDesc>* adapters, std::string* error);
// Driver instances (Vulkan's) this process has made so far; the start-up makes at most one.
uint32_t GpuDriverInstancesCreated();

}  // namespace platform
