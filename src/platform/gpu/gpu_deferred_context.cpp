// The deferred context: each call becomes one command record in the context's
// stream (a reference taken on every object it names); FinishCommandList moves
// the stream into a command list.
#include "platform/gpu/gpu_deferred_context.h"

#include "platform/gpu/gpu_backend.h"

namespace platform {

namespace {

// One more reference for a record to hold.
template <class T>
T* Hold(T* object) {
  if (object != nullptr) object->AddRef();
  return object;
}

}  // namespace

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
  if (trace_) {
    trace_->AddF("%s.ClearRenderTargetView %s %g %g %g %g", name_.c_str(), GpuTraceName(view->texture()).c_str(),
                 rgba[0], rgba[1], rgba[2], rgba[3]);
  }
  std::lock_guard<std::mutex> lock(mutex_);
  auto* c = stream_.Append<GpuCmdClearRenderTargetView>(GpuCommandId::kClearRenderTargetView);
  if (c == nullptr) return;
  c->view = Hold(view);
  for (int i = 0; i < 4; ++i) c->rgba[i] = rgba[i];
}

void GpuDeferredContext::ClearDepthStencilView(GpuDepthStencilView* view, uint32_t flags, float depth,
                                               uint8_t stencil) {
  if (view == nullptr) return;
  if (trace_) {
    trace_->AddF("%s.ClearDepthStencilView %s %u %g %u", name_.c_str(), GpuTraceName(view->texture()).c_str(), flags,
                 depth, stencil);
  }
  std::lock_guard<std::mutex> lock(mutex_);
  auto* c = stream_.Append<GpuCmdClearDepthStencilView>(GpuCommandId::kClearDepthStencilView);
  if (c == nullptr) return;
  c->view = Hold(view);
  c->flags = flags;
  c->depth = depth;
  c->stencil = stencil;
}

void GpuDeferredContext::CopyResource(GpuTexture2D* destination, GpuTexture2D* source) {
  if (destination == nullptr || source == nullptr) return;
  if (trace_) {
    trace_->AddF("%s.CopyResource %s %s", name_.c_str(), GpuTraceName(destination).c_str(),
                 GpuTraceName(source).c_str());
  }
  std::lock_guard<std::mutex> lock(mutex_);
  auto* c = stream_.Append<GpuCmdCopyResource>(GpuCommandId::kCopyResource);
  if (c == nullptr) return;
  c->destination = Hold(destination);
  c->source = Hold(source);
}

void GpuDeferredContext::BlitTexture(GpuTexture2D* destination, const GpuRect& destination_rect, GpuTexture2D* source,
                                     const GpuRect& source_rect, GpuFilter filter) {
  if (destination == nullptr || source == nullptr) return;
  if (trace_) {
    trace_->AddF("%s.BlitTexture %s %d %d %d %d %s %d %d %d %d %s", name_.c_str(), GpuTraceName(destination).c_str(),
                 destination_rect.left, destination_rect.top, destination_rect.right, destination_rect.bottom,
                 GpuTraceName(source).c_str(), source_rect.left, source_rect.top, source_rect.right, source_rect.bottom,
                 filter == GpuFilter::kLinear ? "linear" : "point");
  }
  std::lock_guard<std::mutex> lock(mutex_);
  auto* c = stream_.Append<GpuCmdBlitTexture>(GpuCommandId::kBlitTexture);
  if (c == nullptr) return;
  c->destination = Hold(destination);
  c->source = Hold(source);
  c->destination_rect = destination_rect;
  c->source_rect = source_rect;
  c->filter = filter;
}

GpuPtr<GpuCommandList> GpuDeferredContext::FinishCommandList(bool restore_state) {
  (void)restore_state;  // no pipeline state is kept yet
  GpuCommandStream taken = [this] {
    std::lock_guard<std::mutex> lock(mutex_);
    return stream_.Take();
  }();
  if (trace_) trace_->AddF("%s.FinishCommandList %zu", name_.c_str(), taken.CommandCount());
  auto* list = new GpuRecordedCommandList(std::move(taken));
  if (list == nullptr) return nullptr;
  return GpuPtr<GpuCommandList>::Adopt(list);
}

void GpuDeferredContext::ExecuteCommandList(GpuCommandList* list, bool restore_state) {
  (void)restore_state;
  auto* recorded = dynamic_cast<GpuRecordedCommandList*>(list);
  if (recorded == nullptr) return;
  if (trace_) trace_->AddF("%s.ExecuteCommandList %zu", name_.c_str(), recorded->OperationCount());
  std::lock_guard<std::mutex> lock(mutex_);
  auto* c = stream_.Append<GpuCmdExecuteCommandList>(GpuCommandId::kExecuteCommandList);
  if (c == nullptr) return;
  c->list = Hold(list);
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
  if (trace_) {
    std::string names;
    for (uint32_t i = 0; i < count; ++i) {
      names += ' ';
      names += views && views[i] ? GpuTraceName(views[i]->texture()) : "null";
    }
    trace_->AddF("%s.PSSetShaderResources %u %u%s", name_.c_str(), start, count, names.c_str());
  }
  std::lock_guard<std::mutex> lock(mutex_);
  auto* c = stream_.Append<GpuCmdPSSetShaderResources>(GpuCommandId::kPSSetShaderResources,
                                                       size_t{count} * sizeof(GpuShaderResourceView*));
  if (c == nullptr) return;
  c->start = start;
  c->count = count;
  if (views != nullptr) {
    for (uint32_t i = 0; i < count; ++i) c->Views()[i] = Hold(views[i]);
  }
}

void GpuDeferredContext::PSSetSamplers(uint32_t start, uint32_t count, GpuSamplerState* const* samplers) {
  if (trace_) trace_->AddF("%s.PSSetSamplers %u %u", name_.c_str(), start, count);
  std::lock_guard<std::mutex> lock(mutex_);
  auto* c = stream_.Append<GpuCmdPSSetSamplers>(GpuCommandId::kPSSetSamplers, size_t{count} * sizeof(GpuSamplerState*));
  if (c == nullptr) return;
  c->start = start;
  c->count = count;
  if (samplers != nullptr) {
    for (uint32_t i = 0; i < count; ++i) c->Samplers()[i] = Hold(samplers[i]);
  }
}

}  // namespace platform
