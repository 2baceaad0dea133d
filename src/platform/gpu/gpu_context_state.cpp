#include "platform/gpu/gpu_context_state.h"

#include <algorithm>
#include <cstring>

#include "platform/gpu/gpu_deferred_context.h"

namespace platform {

namespace {

// Slots 0 .. the last bound one, as raw pointers; 0 when none is bound.
template <class T, size_t N>
uint32_t Used(const GpuPtr<T> (&slots)[N], T* (&raw)[N]) {
  uint32_t used = 0;
  for (uint32_t i = 0; i < N; ++i) {
    raw[i] = slots[i].get();
    if (raw[i] != nullptr) used = i + 1;
  }
  return used;
}

template <class T, size_t N>
void Assign(GpuPtr<T> (&slots)[N], uint32_t start, uint32_t count, T* const* items) {
  for (uint32_t i = 0; i < count && start + i < N; ++i) slots[start + i] = GpuPtr<T>::Share(items ? items[i] : nullptr);
}

// A context that keeps only the bindings it is given: replaying a list into it
// gives the state the list leaves. Everything else it ignores.
class GpuStateTracker final : public GpuContext {
 public:
  GpuContextState state;

  bool IsDeferred() const override { return true; }
  void ClearRenderTargetView(GpuRenderTargetView*, const float[4]) override {}
  void ClearDepthStencilView(GpuDepthStencilView*, uint32_t, float, uint8_t) override {}
  void CopyResource(GpuTexture2D*, GpuTexture2D*) override {}
  void BlitTexture(GpuTexture2D*, const GpuRect&, GpuTexture2D*, const GpuRect&, GpuFilter) override {}
  GpuPtr<GpuCommandList> FinishCommandList(bool) override { return nullptr; }
  // The nested list's own bindings never outlast it.
  void ExecuteCommandList(GpuCommandList*, bool restore_state) override {
    if (!restore_state) state = GpuContextState{};
  }
  bool MapSubresource(GpuTexture2D*, uint32_t, GpuMapMode, GpuMappedTexture* mapped) override {
    if (mapped != nullptr) *mapped = {};
    return false;
  }
  void Unmap(GpuTexture2D*) override {}
  void PSSetShaderResources(uint32_t start, uint32_t count, GpuShaderResourceView* const* views) override {
    Assign(state.ps.views, start, count, views);
  }
  void PSSetSamplers(uint32_t start, uint32_t count, GpuSamplerState* const* samplers) override {
    Assign(state.ps.samplers, start, count, samplers);
  }
  GpuShaderResourceView* PSGetShaderResource(uint32_t) override { return nullptr; }
  GpuSamplerState* PSGetSampler(uint32_t) override { return nullptr; }
  void Flush() override {}
  void ClearState() override { state = GpuContextState{}; }
  void UpdateBuffer(GpuBuffer*, uint32_t, uint32_t, const void*) override {}
  void UpdateTexture(GpuTexture2D*, uint32_t, const GpuRect*, const void*, uint32_t) override {}
  bool MapBuffer(GpuBuffer*, GpuMapMode, void** data) override {
    if (data != nullptr) *data = nullptr;
    return false;
  }
  void UnmapBuffer(GpuBuffer*) override {}
  void CopyBuffer(GpuBuffer*, GpuBuffer*) override {}
  void IASetInputLayout(GpuInputLayout* layout) override { state.input_layout = GpuPtr<GpuInputLayout>::Share(layout); }
  void IASetVertexBuffers(uint32_t start, uint32_t count, GpuBuffer* const* buffers, const uint32_t* strides,
                          const uint32_t* offsets) override {
    Assign(state.vertex_buffers, start, count, buffers);
    for (uint32_t i = 0; i < count && start + i < kGpuVertexBufferSlots; ++i) {
      state.strides[start + i] = strides ? strides[i] : 0;
      state.offsets[start + i] = offsets ? offsets[i] : 0;
    }
  }
  void IASetIndexBuffer(GpuBuffer* buffer, GpuIndexFormat format, uint32_t offset) override {
    state.index_buffer = GpuPtr<GpuBuffer>::Share(buffer);
    state.index_format = format;
    state.index_offset = offset;
  }
  void IASetPrimitiveTopology(GpuTopology topology) override { state.topology = topology; }
  void VSSetShader(GpuVertexShader* shader) override { state.vertex_shader = GpuPtr<GpuVertexShader>::Share(shader); }
  void VSSetConstantBuffers(uint32_t start, uint32_t count, GpuBuffer* const* buffers) override {
    Assign(state.vs.constant_buffers, start, count, buffers);
  }
  void VSSetShaderResources(uint32_t start, uint32_t count, GpuShaderResourceView* const* views) override {
    Assign(state.vs.views, start, count, views);
  }
  void VSSetSamplers(uint32_t start, uint32_t count, GpuSamplerState* const* samplers) override {
    Assign(state.vs.samplers, start, count, samplers);
  }
  void PSSetShader(GpuPixelShader* shader) override { state.pixel_shader = GpuPtr<GpuPixelShader>::Share(shader); }
  void PSSetConstantBuffers(uint32_t start, uint32_t count, GpuBuffer* const* buffers) override {
    Assign(state.ps.constant_buffers, start, count, buffers);
  }
  void RSSetState(GpuRasterizerState* rasterizer) override {
    state.rasterizer = GpuPtr<GpuRasterizerState>::Share(rasterizer);
  }
  void RSSetViewports(uint32_t count, const GpuViewport* viewports) override {
    state.viewport_count = viewports ? std::min(count, kGpuViewportSlots) : 0;
    std::copy_n(viewports ? viewports : state.viewports, state.viewport_count, state.viewports);
  }
  void RSSetScissorRects(uint32_t count, const GpuRect* rects) override {
    state.scissor_count = rects ? std::min(count, kGpuViewportSlots) : 0;
    std::copy_n(rects ? rects : state.scissors, state.scissor_count, state.scissors);
  }
  void OMSetBlendState(GpuBlendState* blend, const float factor[4], uint32_t sample_mask) override {
    state.blend = GpuPtr<GpuBlendState>::Share(blend);
    for (int i = 0; i < 4; ++i) state.blend_factor[i] = factor ? factor[i] : 1.0f;
    state.sample_mask = sample_mask;
  }
  void OMSetDepthStencilState(GpuDepthStencilState* depth_stencil, uint32_t stencil_ref) override {
    state.depth_stencil = GpuPtr<GpuDepthStencilState>::Share(depth_stencil);
    state.stencil_ref = stencil_ref;
  }
  void OMSetRenderTargets(uint32_t count, GpuRenderTargetView* const* views, GpuDepthStencilView* depth) override {
    for (uint32_t i = 0; i < kGpuRenderTargetSlots; ++i)
      state.render_targets[i] = GpuPtr<GpuRenderTargetView>::Share(i < count && views ? views[i] : nullptr);
    state.depth_target = GpuPtr<GpuDepthStencilView>::Share(depth);
  }
  void Draw(uint32_t, uint32_t) override {}
  void DrawIndexed(uint32_t, uint32_t, int32_t) override {}
  void DrawInstanced(uint32_t, uint32_t, uint32_t, uint32_t) override {}
  void DrawIndexedInstanced(uint32_t, uint32_t, uint32_t, int32_t, uint32_t) override {}
  void CSSetShader(GpuComputeShader* shader) override {
    state.compute_shader = GpuPtr<GpuComputeShader>::Share(shader);
  }
  void CSSetConstantBuffers(uint32_t start, uint32_t count, GpuBuffer* const* buffers) override {
    Assign(state.cs.constant_buffers, start, count, buffers);
  }
  void CSSetShaderResources(uint32_t start, uint32_t count, GpuShaderResourceView* const* views) override {
    Assign(state.cs.views, start, count, views);
  }
  void CSSetUnorderedAccessViews(uint32_t start, uint32_t count, GpuUnorderedAccessView* const* views) override {
    Assign(state.unordered_access_views, start, count, views);
  }
  void Dispatch(uint32_t, uint32_t, uint32_t) override {}
  void GSSetShader(GpuGeometryShader* shader) override {
    state.geometry_shader = GpuPtr<GpuGeometryShader>::Share(shader);
  }
  void SOSetTargets(uint32_t count, GpuBuffer* const* buffers, const uint32_t* offsets) override {
    for (uint32_t i = 0; i < kGpuStreamOutputSlots; ++i) {
      state.stream_targets[i] = GpuPtr<GpuBuffer>::Share(i < count && buffers ? buffers[i] : nullptr);
      state.stream_offsets[i] = i < count && offsets ? offsets[i] : 0;
    }
  }
  void End(GpuQuery*) override {}
  bool GetQueryData(GpuQuery*, bool* done) override {
    if (done != nullptr) *done = false;
    return false;
  }
};

}  // namespace

void GpuContextState::ApplyTo(GpuContext* context) const {
  if (context == nullptr) return;
  GpuBuffer* buffers[kGpuConstantBufferSlots];
  GpuShaderResourceView* views[kGpuShaderResourceSlots];
  GpuSamplerState* samplers[kGpuSamplerSlots];
  if (uint32_t n = Used(vs.constant_buffers, buffers)) context->VSSetConstantBuffers(0, n, buffers);
  if (uint32_t n = Used(vs.views, views)) context->VSSetShaderResources(0, n, views);
  if (uint32_t n = Used(vs.samplers, samplers)) context->VSSetSamplers(0, n, samplers);
  if (uint32_t n = Used(ps.constant_buffers, buffers)) context->PSSetConstantBuffers(0, n, buffers);
  if (uint32_t n = Used(ps.views, views)) context->PSSetShaderResources(0, n, views);
  if (uint32_t n = Used(ps.samplers, samplers)) context->PSSetSamplers(0, n, samplers);
  if (uint32_t n = Used(cs.constant_buffers, buffers)) context->CSSetConstantBuffers(0, n, buffers);
  if (uint32_t n = Used(cs.views, views)) context->CSSetShaderResources(0, n, views);
  GpuUnorderedAccessView* uavs[kGpuUnorderedAccessSlots];
  if (uint32_t n = Used(unordered_access_views, uavs)) context->CSSetUnorderedAccessViews(0, n, uavs);
  if (vertex_shader) context->VSSetShader(vertex_shader.get());
  if (pixel_shader) context->PSSetShader(pixel_shader.get());
  if (compute_shader) context->CSSetShader(compute_shader.get());
  if (geometry_shader) context->GSSetShader(geometry_shader.get());
  GpuBuffer* targets_out[kGpuStreamOutputSlots];
  uint32_t stream_slots = Used(stream_targets, targets_out);
  for (uint32_t i = 0; i < kGpuStreamOutputSlots; ++i)
    if (stream_offsets[i] != 0) stream_slots = std::max(stream_slots, i + 1);
  if (stream_slots != 0) context->SOSetTargets(stream_slots, targets_out, stream_offsets);

  if (input_layout) context->IASetInputLayout(input_layout.get());
  GpuBuffer* vertex[kGpuVertexBufferSlots];
  uint32_t vertex_slots = Used(vertex_buffers, vertex);
  for (uint32_t i = 0; i < kGpuVertexBufferSlots; ++i)
    if (strides[i] != 0 || offsets[i] != 0) vertex_slots = std::max(vertex_slots, i + 1);
  if (vertex_slots != 0) context->IASetVertexBuffers(0, vertex_slots, vertex, strides, offsets);
  if (index_buffer || index_format != GpuIndexFormat::kUint16 || index_offset != 0)
    context->IASetIndexBuffer(index_buffer.get(), index_format, index_offset);
  if (topology != GpuTopology::kUndefined) context->IASetPrimitiveTopology(topology);

  if (rasterizer) context->RSSetState(rasterizer.get());
  if (viewport_count != 0) context->RSSetViewports(viewport_count, viewports);
  if (scissor_count != 0) context->RSSetScissorRects(scissor_count, scissors);
  static constexpr float kOnes[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  if (blend || std::memcmp(blend_factor, kOnes, sizeof(kOnes)) != 0 || sample_mask != 0xffffffffu)
    context->OMSetBlendState(blend.get(), blend_factor, sample_mask);
  if (depth_stencil || stencil_ref != 0) context->OMSetDepthStencilState(depth_stencil.get(), stencil_ref);
  GpuRenderTargetView* targets[kGpuRenderTargetSlots];
  const uint32_t target_count = Used(render_targets, targets);
  if (target_count != 0 || depth_target) context->OMSetRenderTargets(target_count, targets, depth_target.get());
}

GpuContextState GpuStateAfterCommandList(GpuCommandList* list) {
  GpuStateTracker tracker;
  GpuReplayCommandList(list, &tracker);
  return tracker.state;
}

}  // namespace platform
