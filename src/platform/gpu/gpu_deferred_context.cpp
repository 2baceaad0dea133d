// The deferred context: each call becomes one command record in the context's
// stream (the stream holds every object it names); FinishCommandList moves
// the stream into a command list.
#include "platform/gpu/gpu_deferred_context.h"

#include <cstring>

#include "platform/gpu/gpu_backend.h"
#include "platform/gpu/gpu_context_state.h"
#include "platform/gpu/gpu_object_validation.h"
#include "platform/gpu/gpu_trace_line.h"

namespace platform {

bool GpuReplayCommandList(GpuCommandList* list, GpuContext* context) {
  auto* recorded = dynamic_cast<GpuRecordedCommandList*>(list);
  if (recorded == nullptr) return false;
  recorded->Replay(context);
  return true;
}

GpuDeferredContext::GpuDeferredContext(GpuCallTrace* trace, std::string name)
    : trace_(trace),
      name_(std::move(name)),
      pool_(GpuPtr<GpuCommandChunkPool>::Adopt(new GpuCommandChunkPool)),
      stream_(pool_) {}

void GpuDeferredContext::ClearRenderTargetView(GpuRenderTargetView* view, const float rgba[4]) {
  if (view == nullptr) return;
  if (trace_ && trace_->enabled()) {
    trace_->AddF("%s.ClearRenderTargetView %s %g %g %g %g", name_.c_str(), GpuTraceName(view->texture()).c_str(),
                 rgba[0], rgba[1], rgba[2], rgba[3]);
  }
  std::lock_guard<RecordingGuard> lock(guard_);
  auto* c = stream_.Append<GpuCmdClearRenderTargetView>(GpuCommandId::kClearRenderTargetView);
  if (c == nullptr) return;
  c->view = stream_.Hold(view);
  for (int i = 0; i < 4; ++i) c->rgba[i] = rgba[i];
}

void GpuDeferredContext::ClearDepthStencilView(GpuDepthStencilView* view, uint32_t flags, float depth,
                                               uint8_t stencil) {
  if (view == nullptr) return;
  if (trace_ && trace_->enabled()) {
    trace_->AddF("%s.ClearDepthStencilView %s %u %g %u", name_.c_str(), GpuTraceName(view->texture()).c_str(), flags,
                 depth, stencil);
  }
  std::lock_guard<RecordingGuard> lock(guard_);
  auto* c = stream_.Append<GpuCmdClearDepthStencilView>(GpuCommandId::kClearDepthStencilView);
  if (c == nullptr) return;
  c->view = stream_.Hold(view);
  c->flags = flags;
  c->depth = depth;
  c->stencil = stencil;
}

void GpuDeferredContext::CopyResource(GpuTexture2D* destination, GpuTexture2D* source) {
  if (destination == nullptr || source == nullptr) return;
  if (trace_ && trace_->enabled()) {
    trace_->AddF("%s.CopyResource %s %s", name_.c_str(), GpuTraceName(destination).c_str(),
                 GpuTraceName(source).c_str());
  }
  std::lock_guard<RecordingGuard> lock(guard_);
  auto* c = stream_.Append<GpuCmdCopyResource>(GpuCommandId::kCopyResource);
  if (c == nullptr) return;
  c->destination = stream_.Hold(destination);
  c->source = stream_.Hold(source);
}

void GpuDeferredContext::BlitTexture(GpuTexture2D* destination, const GpuRect& destination_rect, GpuTexture2D* source,
                                     const GpuRect& source_rect, GpuFilter filter) {
  if (destination == nullptr || source == nullptr) return;
  if (trace_ && trace_->enabled()) {
    trace_->AddF("%s.BlitTexture %s %d %d %d %d %s %d %d %d %d %s", name_.c_str(), GpuTraceName(destination).c_str(),
                 destination_rect.left, destination_rect.top, destination_rect.right, destination_rect.bottom,
                 GpuTraceName(source).c_str(), source_rect.left, source_rect.top, source_rect.right, source_rect.bottom,
                 filter == GpuFilter::kLinear ? "linear" : "point");
  }
  std::lock_guard<RecordingGuard> lock(guard_);
  auto* c = stream_.Append<GpuCmdBlitTexture>(GpuCommandId::kBlitTexture);
  if (c == nullptr) return;
  c->destination = stream_.Hold(destination);
  c->source = stream_.Hold(source);
  c->destination_rect = destination_rect;
  c->source_rect = source_rect;
  c->filter = filter;
}

GpuPtr<GpuCommandList> GpuDeferredContext::FinishCommandList(bool restore_state) {
  GpuCommandStream taken = [this] {
    std::lock_guard<RecordingGuard> lock(guard_);
    discards_.clear();
    return stream_.Take();
  }();
  if (trace_ && trace_->enabled()) trace_->AddF("%s.FinishCommandList %zu", name_.c_str(), taken.CommandCount());
  auto* list = new GpuRecordedCommandList(std::move(taken));
  if (list == nullptr) return nullptr;
  GpuPtr<GpuCommandList> finished = GpuPtr<GpuCommandList>::Adopt(list);
  // Every list runs from the default state, so a context that keeps its state
  // starts the next list by binding it again; otherwise it starts at the defaults.
  if (restore_state) GpuStateAfterCommandList(finished.get()).ApplyTo(this);
  return finished;
}

void GpuDeferredContext::ExecuteCommandList(GpuCommandList* list, bool restore_state) {
  auto* recorded = dynamic_cast<GpuRecordedCommandList*>(list);
  if (recorded == nullptr) return;
  if (trace_ && trace_->enabled()) trace_->AddF("%s.ExecuteCommandList %zu", name_.c_str(), recorded->OperationCount());
  std::lock_guard<RecordingGuard> lock(guard_);
  auto* c = stream_.Append<GpuCmdExecuteCommandList>(GpuCommandId::kExecuteCommandList);
  if (c == nullptr) return;
  c->list = stream_.Hold(list);
  c->restore_state = restore_state;
}

bool GpuDeferredContext::MapSubresource(GpuTexture2D* staging, uint32_t subresource, GpuMapMode mode,
                                        GpuMappedTexture* mapped) {
  (void)staging;
  (void)subresource;
  (void)mode;
  if (mapped) *mapped = {};
  return false;
}

void GpuDeferredContext::PSSetShaderResources(uint32_t start, uint32_t count, GpuShaderResourceView* const* views) {
  if (trace_ && trace_->enabled()) {
    std::string names;
    for (uint32_t i = 0; i < count; ++i) {
      names += ' ';
      names += views && views[i] ? GpuTraceName(static_cast<const GpuObject*>(views[i])) : "null";
    }
    trace_->AddF("%s.PSSetShaderResources %u %u%s", name_.c_str(), start, count, names.c_str());
  }
  std::lock_guard<RecordingGuard> lock(guard_);
  auto* c = stream_.AppendData<GpuCmdPSSetShaderResources>(GpuCommandId::kPSSetShaderResources,
                                                           size_t{count} * sizeof(GpuShaderResourceView*));
  if (c == nullptr) return;
  c->start = start;
  c->count = count;
  for (uint32_t i = 0; i < count; ++i) c->Views()[i] = views != nullptr ? stream_.Hold(views[i]) : nullptr;
}

void GpuDeferredContext::PSSetSamplers(uint32_t start, uint32_t count, GpuSamplerState* const* samplers) {
  if (trace_ && trace_->enabled()) {
    std::string flags;
    for (uint32_t i = 0; i < count; ++i) flags += samplers && samplers[i] ? " sampler" : " null";
    trace_->AddF("%s.PSSetSamplers %u %u%s", name_.c_str(), start, count, flags.c_str());
  }
  std::lock_guard<RecordingGuard> lock(guard_);
  auto* c =
      stream_.AppendData<GpuCmdPSSetSamplers>(GpuCommandId::kPSSetSamplers, size_t{count} * sizeof(GpuSamplerState*));
  if (c == nullptr) return;
  c->start = start;
  c->count = count;
  for (uint32_t i = 0; i < count; ++i) c->Samplers()[i] = samplers != nullptr ? stream_.Hold(samplers[i]) : nullptr;
}

// ---------------------------------------------------------------------------
// The drawing calls

template <class T>
T* GpuDeferredContext::Append(GpuCommandId id, size_t extra) {
  return stream_.Append<T>(id, extra);
}

template <class T>
void GpuDeferredContext::RecordObject(GpuCommandId id, T* object) {
  std::lock_guard<RecordingGuard> lock(guard_);
  auto* c = Append<GpuCmdSetObject<T>>(id);
  if (c != nullptr) c->object = stream_.Hold(object);
}

template <class T>
void GpuDeferredContext::RecordObjects(GpuCommandId id, uint32_t start, uint32_t count, T* const* items) {
  std::lock_guard<RecordingGuard> lock(guard_);
  auto* c = stream_.AppendData<GpuCmdSetObjects<T>>(id, size_t{count} * sizeof(T*));
  if (c == nullptr) return;
  c->start = start;
  c->count = count;
  for (uint32_t i = 0; i < count; ++i) c->Items()[i] = items != nullptr ? stream_.Hold(items[i]) : nullptr;
}

void GpuDeferredContext::ClearState() {
  GpuTraceCall(trace_, name_, "ClearState");
  std::lock_guard<RecordingGuard> lock(guard_);
  Append<GpuCmdClearState>(GpuCommandId::kClearState);
}

void GpuDeferredContext::UpdateBuffer(GpuBuffer* buffer, uint32_t offset, uint32_t size, const void* data) {
  // The data are copied now; a write the buffer cannot hold is refused here, since its bytes cannot be taken.
  const bool ok = buffer != nullptr && data != nullptr && size != 0 && offset <= buffer->desc().size &&
                  size <= buffer->desc().size - offset;
  GpuTraceCall(trace_, name_, "UpdateBuffer", buffer, offset, size, ok ? "" : "refused");
  if (!ok) return;
  std::lock_guard<RecordingGuard> lock(guard_);
  auto* c = stream_.AppendData<GpuCmdUpdateBuffer>(GpuCommandId::kUpdateBuffer, size);
  if (c == nullptr) return;
  c->buffer = stream_.Hold(buffer);
  c->offset = offset;
  c->size = size;
  std::memcpy(c->Data(), data, size);
}

void GpuDeferredContext::UpdateTexture(GpuTexture2D* texture, uint32_t subresource, const GpuRect* rect,
                                       const void* data, uint32_t row_pitch) {
  GpuTextureRegion region;
  const bool ok = texture != nullptr && data != nullptr &&
                  GpuResolveTextureRegion(texture->desc(), subresource, rect, &region) == nullptr;
  GpuTraceCall(trace_, name_, "UpdateTexture", texture, subresource, GpuTraceRect{rect}, ok ? "" : "refused");
  if (!ok) return;
  const size_t bytes = size_t{region.rows} * region.row_bytes;
  const uint32_t pitch = row_pitch ? row_pitch : region.row_bytes;
  std::lock_guard<RecordingGuard> lock(guard_);
  auto* c = stream_.AppendData<GpuCmdUpdateTexture>(GpuCommandId::kUpdateTexture, bytes);
  if (c == nullptr) return;
  c->texture = stream_.Hold(texture);
  c->subresource = subresource;
  c->row_pitch = region.row_bytes;
  c->rows = region.rows;
  c->has_rect = rect != nullptr;
  if (rect != nullptr) c->rect = *rect;
  for (uint32_t y = 0; y < region.rows; ++y) {
    std::memcpy(static_cast<uint8_t*>(c->Data()) + size_t{y} * region.row_bytes,
                static_cast<const uint8_t*>(data) + size_t{y} * pitch, region.row_bytes);
  }
}

bool GpuDeferredContext::MapBuffer(GpuBuffer* buffer, GpuMapMode mode, void** data) {
  if (data != nullptr) *data = nullptr;
  bool ok = buffer != nullptr && data != nullptr && buffer->desc().usage == GpuUsage::kDynamic &&
            (mode == GpuMapMode::kWriteDiscard || mode == GpuMapMode::kWriteNoOverwrite);
  std::lock_guard<RecordingGuard> lock(guard_);
  auto last = discards_.end();
  if (ok && mode == GpuMapMode::kWriteNoOverwrite) {
    for (auto it = discards_.begin(); it != discards_.end(); ++it)
      if (it->first == buffer) last = it;
    ok = last != discards_.end();
  }
  GpuTraceCall(trace_, name_, "MapBuffer", buffer, mode, ok ? "" : "refused");
  if (!ok) return false;
  const uint32_t size = mode == GpuMapMode::kWriteDiscard ? buffer->desc().size : 0;
  auto* c = Append<GpuCmdMapBuffer>(GpuCommandId::kMapBuffer, size + GpuCmdMapBuffer::kDataAlign);
  if (c == nullptr) return false;
  c->buffer = stream_.Hold(buffer);
  c->mode = mode;
  c->size = size;
  const uintptr_t end = reinterpret_cast<uintptr_t>(c + 1);
  const uintptr_t aligned = (end + GpuCmdMapBuffer::kDataAlign - 1) & ~uintptr_t{GpuCmdMapBuffer::kDataAlign - 1};
  c->data_offset = static_cast<uint32_t>(aligned - reinterpret_cast<uintptr_t>(c));
  if (mode == GpuMapMode::kWriteDiscard) {
    *data = c->Data();
    discards_.emplace_back(buffer, c->Data());
  } else {
    *data = last->second;
  }
  return true;
}

void GpuDeferredContext::UnmapBuffer(GpuBuffer* buffer) {
  // The bytes are in the recording already; the replay unmaps.
  GpuTraceCall(trace_, name_, "UnmapBuffer", buffer);
}

void GpuDeferredContext::CopyBuffer(GpuBuffer* destination, GpuBuffer* source) {
  if (destination == nullptr || source == nullptr) return;
  GpuTraceCall(trace_, name_, "CopyBuffer", destination, source);
  std::lock_guard<RecordingGuard> lock(guard_);
  auto* c = Append<GpuCmdCopyBuffer>(GpuCommandId::kCopyBuffer);
  if (c == nullptr) return;
  c->destination = stream_.Hold(destination);
  c->source = stream_.Hold(source);
}

void GpuDeferredContext::IASetInputLayout(GpuInputLayout* layout) {
  GpuTraceCall(trace_, name_, "IASetInputLayout", layout);
  RecordObject(GpuCommandId::kIASetInputLayout, layout);
}

void GpuDeferredContext::IASetVertexBuffers(uint32_t start, uint32_t count, GpuBuffer* const* buffers,
                                            const uint32_t* strides, const uint32_t* offsets) {
  GpuTraceCall(trace_, name_, "IASetVertexBuffers", start, count,
               GpuTraceVertexBuffers{count, buffers, strides, offsets});
  std::lock_guard<RecordingGuard> lock(guard_);
  auto* c = stream_.AppendData<GpuCmdIASetVertexBuffers>(GpuCommandId::kIASetVertexBuffers,
                                                         GpuCmdIASetVertexBuffers::Extra(count));
  if (c == nullptr) return;
  c->start = start;
  c->count = count;
  for (uint32_t i = 0; i < count; ++i) {
    c->Buffers()[i] = buffers ? stream_.Hold(buffers[i]) : nullptr;
    c->Strides()[i] = strides ? strides[i] : 0;
    c->Offsets()[i] = offsets ? offsets[i] : 0;
  }
}

void GpuDeferredContext::IASetIndexBuffer(GpuBuffer* buffer, GpuIndexFormat format, uint32_t offset) {
  GpuTraceCall(trace_, name_, "IASetIndexBuffer", buffer, format, offset);
  std::lock_guard<RecordingGuard> lock(guard_);
  auto* c = Append<GpuCmdIASetIndexBuffer>(GpuCommandId::kIASetIndexBuffer);
  if (c == nullptr) return;
  c->buffer = stream_.Hold(buffer);
  c->format = format;
  c->offset = offset;
}

void GpuDeferredContext::IASetPrimitiveTopology(GpuTopology topology) {
  GpuTraceCall(trace_, name_, "IASetPrimitiveTopology", topology);
  std::lock_guard<RecordingGuard> lock(guard_);
  auto* c = Append<GpuCmdIASetPrimitiveTopology>(GpuCommandId::kIASetPrimitiveTopology);
  if (c != nullptr) c->topology = topology;
}

void GpuDeferredContext::VSSetShader(GpuVertexShader* shader) {
  GpuTraceCall(trace_, name_, "VSSetShader", shader);
  RecordObject(GpuCommandId::kVSSetShader, shader);
}

void GpuDeferredContext::VSSetConstantBuffers(uint32_t start, uint32_t count, GpuBuffer* const* buffers) {
  GpuTraceCall(trace_, name_, "VSSetConstantBuffers", start, count,
               GpuTraceList<GpuBuffer>{count, buffers, kGpuConstantBufferSlots});
  RecordObjects(GpuCommandId::kVSSetConstantBuffers, start, count, buffers);
}

void GpuDeferredContext::VSSetShaderResources(uint32_t start, uint32_t count, GpuShaderResourceView* const* views) {
  GpuTraceCall(trace_, name_, "VSSetShaderResources", start, count,
               GpuTraceList<GpuShaderResourceView>{count, views, kGpuShaderResourceSlots});
  RecordObjects(GpuCommandId::kVSSetShaderResources, start, count, views);
}

void GpuDeferredContext::VSSetSamplers(uint32_t start, uint32_t count, GpuSamplerState* const* samplers) {
  GpuTraceCall(trace_, name_, "VSSetSamplers", start, count,
               GpuTraceList<GpuSamplerState>{count, samplers, kGpuSamplerSlots});
  RecordObjects(GpuCommandId::kVSSetSamplers, start, count, samplers);
}

void GpuDeferredContext::PSSetShader(GpuPixelShader* shader) {
  GpuTraceCall(trace_, name_, "PSSetShader", shader);
  RecordObject(GpuCommandId::kPSSetShader, shader);
}

void GpuDeferredContext::PSSetConstantBuffers(uint32_t start, uint32_t count, GpuBuffer* const* buffers) {
  GpuTraceCall(trace_, name_, "PSSetConstantBuffers", start, count,
               GpuTraceList<GpuBuffer>{count, buffers, kGpuConstantBufferSlots});
  RecordObjects(GpuCommandId::kPSSetConstantBuffers, start, count, buffers);
}

void GpuDeferredContext::RSSetState(GpuRasterizerState* state) {
  GpuTraceCall(trace_, name_, "RSSetState", state);
  RecordObject(GpuCommandId::kRSSetState, state);
}

void GpuDeferredContext::RSSetViewports(uint32_t count, const GpuViewport* viewports) {
  if (viewports == nullptr) count = 0;
  GpuTraceCall(trace_, name_, "RSSetViewports", count, GpuTraceViewports{count, viewports});
  std::lock_guard<RecordingGuard> lock(guard_);
  auto* c = stream_.AppendData<GpuCmdRSSetViewports>(GpuCommandId::kRSSetViewports, size_t{count} * sizeof(GpuViewport));
  if (c == nullptr) return;
  c->count = count;
  if (count != 0) std::memcpy(c->Viewports(), viewports, size_t{count} * sizeof(GpuViewport));
}

void GpuDeferredContext::RSSetScissorRects(uint32_t count, const GpuRect* rects) {
  if (rects == nullptr) count = 0;
  GpuTraceCall(trace_, name_, "RSSetScissorRects", count, GpuTraceRects{count, rects});
  std::lock_guard<RecordingGuard> lock(guard_);
  auto* c = stream_.AppendData<GpuCmdRSSetScissorRects>(GpuCommandId::kRSSetScissorRects, size_t{count} * sizeof(GpuRect));
  if (c == nullptr) return;
  c->count = count;
  if (count != 0) std::memcpy(c->Rects(), rects, size_t{count} * sizeof(GpuRect));
}

void GpuDeferredContext::OMSetBlendState(GpuBlendState* state, const float factor[4], uint32_t sample_mask) {
  GpuTraceCall(trace_, name_, "OMSetBlendState", state, GpuTraceColor{factor}, GpuTraceHex{sample_mask});
  std::lock_guard<RecordingGuard> lock(guard_);
  auto* c = Append<GpuCmdOMSetBlendState>(GpuCommandId::kOMSetBlendState);
  if (c == nullptr) return;
  c->state = stream_.Hold(state);
  c->has_factor = factor != nullptr;
  if (factor != nullptr) std::memcpy(c->factor, factor, sizeof(c->factor));
  c->sample_mask = sample_mask;
}

void GpuDeferredContext::OMSetDepthStencilState(GpuDepthStencilState* state, uint32_t stencil_ref) {
  GpuTraceCall(trace_, name_, "OMSetDepthStencilState", state, stencil_ref);
  std::lock_guard<RecordingGuard> lock(guard_);
  auto* c = Append<GpuCmdOMSetDepthStencilState>(GpuCommandId::kOMSetDepthStencilState);
  if (c == nullptr) return;
  c->state = stream_.Hold(state);
  c->stencil_ref = stencil_ref;
}

void GpuDeferredContext::OMSetRenderTargets(uint32_t count, GpuRenderTargetView* const* views,
                                            GpuDepthStencilView* depth) {
  GpuTraceCall(trace_, name_, "OMSetRenderTargets", count,
               GpuTraceList<GpuRenderTargetView>{count, views, kGpuRenderTargetSlots}, depth);
  std::lock_guard<RecordingGuard> lock(guard_);
  auto* c = stream_.AppendData<GpuCmdOMSetRenderTargets>(GpuCommandId::kOMSetRenderTargets,
                                                         size_t{count} * sizeof(GpuRenderTargetView*));
  if (c == nullptr) return;
  c->count = count;
  c->depth = stream_.Hold(depth);
  for (uint32_t i = 0; i < count; ++i) c->Views()[i] = views != nullptr ? stream_.Hold(views[i]) : nullptr;
}

void GpuDeferredContext::Draw(uint32_t vertex_count, uint32_t start_vertex) {
  GpuTraceCall(trace_, name_, "Draw", vertex_count, start_vertex);
  std::lock_guard<RecordingGuard> lock(guard_);
  auto* c = Append<GpuCmdDraw>(GpuCommandId::kDraw);
  if (c == nullptr) return;
  c->vertex_count = vertex_count;
  c->start_vertex = start_vertex;
}

void GpuDeferredContext::DrawIndexed(uint32_t index_count, uint32_t start_index, int32_t base_vertex) {
  GpuTraceCall(trace_, name_, "DrawIndexed", index_count, start_index, base_vertex);
  std::lock_guard<RecordingGuard> lock(guard_);
  auto* c = Append<GpuCmdDrawIndexed>(GpuCommandId::kDrawIndexed);
  if (c == nullptr) return;
  c->index_count = index_count;
  c->start_index = start_index;
  c->base_vertex = base_vertex;
}

void GpuDeferredContext::DrawInstanced(uint32_t vertex_count, uint32_t instance_count, uint32_t start_vertex,
                                       uint32_t start_instance) {
  GpuTraceCall(trace_, name_, "DrawInstanced", vertex_count, instance_count, start_vertex, start_instance);
  std::lock_guard<RecordingGuard> lock(guard_);
  auto* c = Append<GpuCmdDrawInstanced>(GpuCommandId::kDrawInstanced);
  if (c == nullptr) return;
  c->vertex_count = vertex_count;
  c->instance_count = instance_count;
  c->start_vertex = start_vertex;
  c->start_instance = start_instance;
}

void GpuDeferredContext::DrawIndexedInstanced(uint32_t index_count, uint32_t instance_count, uint32_t start_index,
                                              int32_t base_vertex, uint32_t start_instance) {
  GpuTraceCall(trace_, name_, "DrawIndexedInstanced", index_count, instance_count, start_index, base_vertex,
               start_instance);
  std::lock_guard<RecordingGuard> lock(guard_);
  auto* c = Append<GpuCmdDrawIndexedInstanced>(GpuCommandId::kDrawIndexedInstanced);
  if (c == nullptr) return;
  c->index_count = index_count;
  c->instance_count = instance_count;
  c->start_index = start_index;
  c->base_vertex = base_vertex;
  c->start_instance = start_instance;
}

void GpuDeferredContext::CSSetShader(GpuComputeShader* shader) {
  GpuTraceCall(trace_, name_, "CSSetShader", shader);
  RecordObject(GpuCommandId::kCSSetShader, shader);
}

void GpuDeferredContext::CSSetConstantBuffers(uint32_t start, uint32_t count, GpuBuffer* const* buffers) {
  GpuTraceCall(trace_, name_, "CSSetConstantBuffers", start, count,
               GpuTraceList<GpuBuffer>{count, buffers, kGpuConstantBufferSlots});
  RecordObjects(GpuCommandId::kCSSetConstantBuffers, start, count, buffers);
}

void GpuDeferredContext::CSSetShaderResources(uint32_t start, uint32_t count, GpuShaderResourceView* const* views) {
  GpuTraceCall(trace_, name_, "CSSetShaderResources", start, count,
               GpuTraceList<GpuShaderResourceView>{count, views, kGpuShaderResourceSlots});
  RecordObjects(GpuCommandId::kCSSetShaderResources, start, count, views);
}

void GpuDeferredContext::CSSetUnorderedAccessViews(uint32_t start, uint32_t count,
                                                   GpuUnorderedAccessView* const* views) {
  GpuTraceCall(trace_, name_, "CSSetUnorderedAccessViews", start, count,
               GpuTraceList<GpuUnorderedAccessView>{count, views, kGpuUnorderedAccessSlots});
  RecordObjects(GpuCommandId::kCSSetUnorderedAccessViews, start, count, views);
}

void GpuDeferredContext::Dispatch(uint32_t x, uint32_t y, uint32_t z) {
  GpuTraceCall(trace_, name_, "Dispatch", x, y, z);
  std::lock_guard<RecordingGuard> lock(guard_);
  auto* c = Append<GpuCmdDispatch>(GpuCommandId::kDispatch);
  if (c == nullptr) return;
  c->x = x;
  c->y = y;
  c->z = z;
}

void GpuDeferredContext::GSSetShader(GpuGeometryShader* shader) {
  GpuTraceCall(trace_, name_, "GSSetShader", shader);
  RecordObject(GpuCommandId::kGSSetShader, shader);
}

void GpuDeferredContext::SOSetTargets(uint32_t count, GpuBuffer* const* buffers, const uint32_t* offsets) {
  count = count < kGpuStreamOutputSlots ? count : kGpuStreamOutputSlots;
  GpuTraceCall(trace_, name_, "SOSetTargets", count, GpuTraceStreamTargets{count, buffers, offsets});
  std::lock_guard<RecordingGuard> lock(guard_);
  auto* c = stream_.AppendData<GpuCmdSOSetTargets>(GpuCommandId::kSOSetTargets, GpuCmdSOSetTargets::Extra(count));
  if (c == nullptr) return;
  c->count = count;
  for (uint32_t i = 0; i < count; ++i) {
    c->Buffers()[i] = buffers ? stream_.Hold(buffers[i]) : nullptr;
    c->Offsets()[i] = offsets ? offsets[i] : 0;
  }
}

void GpuDeferredContext::End(GpuQuery* query) {
  if (query == nullptr) return;
  GpuTraceCall(trace_, name_, "End", query);
  RecordObject(GpuCommandId::kEnd, query);
}

bool GpuDeferredContext::GetQueryData(GpuQuery* query, bool* done) {
  GpuTraceCall(trace_, name_, "GetQueryData", query, "refused");
  if (done != nullptr) *done = false;
  return false;
}

}  // namespace platform
