// The null GPU backend: the immediate context's bindings, draws, dispatches
// and event queries.
#include <string>
#include <utility>

#include "platform/gpu/null/gpu_null.h"

namespace platform {
namespace {

// Slots start .. start + count - 1 of a binding array (past the last slot ignored);
// each slot holds a reference.
template <class T, size_t N>
void SetSlots(GpuPtr<T> (&slots)[N], uint32_t start, uint32_t count, T* const* items) {
  for (uint32_t i = 0; start < N && i < count && i < N - start; ++i) {
    T* item = items ? items[i] : nullptr;
    if (slots[start + i].get() != item) slots[start + i] = GpuPtr<T>::Share(item);
  }
}

}  // namespace

GpuPtr<GpuQuery> NullDevice::CreateQuery(GpuQueryType type) {
  if (type != GpuQueryType::kEvent) {
    trace_.AddF("CreateQuery refused: type %d", static_cast<int>(type));
    return nullptr;
  }
  auto* query = new NullQuery(type, NextName(kQuery));
  trace_.AddF("CreateQuery %s event", query->trace_name().c_str());
  return GpuPtr<GpuQuery>::Adopt(query);
}

void NullImmediateContext::PSSetShaderResources(uint32_t start, uint32_t count, GpuShaderResourceView* const* views) {
  if (trace_->enabled()) {
    std::string names;
    for (uint32_t i = 0; i < count; ++i) {
      names += ' ';
      names += views && views[i] ? GpuTraceName(static_cast<const GpuObject*>(views[i])) : "null";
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

template <size_t N>
bool NullImmediateContext::SetBuffers(GpuPtr<GpuBuffer> (&slots)[N], uint32_t start, uint32_t count,
                                      GpuBuffer* const* buffers, uint32_t bind) {
  bool refused = false;
  for (uint32_t i = 0; start < N && i < count && i < N - start; ++i) {
    GpuBuffer* buffer = buffers ? buffers[i] : nullptr;
    // Bound already: it passed these checks when it was bound (a refused
    // buffer is bound as null), and a buffer's device and flags never change.
    if (buffer != nullptr && slots[start + i].get() == buffer) continue;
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
  ResetPipeline();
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

void NullImmediateContext::GSSetShader(GpuGeometryShader* shader) {
  bool refused = false;
  GpuGeometryShader* own = OwnShader(shader, &refused);
  GpuTraceCall(trace_, name_, "GSSetShader", shader, refused ? "refused" : "");
  if (geometry_shader_.get() != own) geometry_shader_ = GpuPtr<GpuGeometryShader>::Share(own);
}

void NullImmediateContext::SOSetTargets(uint32_t count, GpuBuffer* const* buffers, const uint32_t* offsets) {
  count = count < kGpuStreamOutputSlots ? count : kGpuStreamOutputSlots;
  bool refused = false;
  for (uint32_t i = 0; i < kGpuStreamOutputSlots; ++i) {
    GpuBuffer* b = i < count && buffers ? buffers[i] : nullptr;
    NullBuffer* own = OwnBuffer(b);
    if (b != nullptr && (own == nullptr || !(own->desc().bind & kGpuBindStreamOutput))) {
      refused = true;
      own = nullptr;
    }
    stream_targets_[i] = GpuPtr<GpuBuffer>::Share(own);
    stream_offsets_[i] = i < count && offsets ? offsets[i] : 0;
  }
  GpuTraceCall(trace_, name_, "SOSetTargets", count, GpuTraceStreamTargets{count, buffers, offsets},
               refused ? "refused" : "");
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

}  // namespace platform
