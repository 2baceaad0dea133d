#pragma once
// The deferred context every backend hands out, and the command lists it
// makes. Not for code outside the GPU layer.
#include <mutex>
#include <string>

#include "platform/gpu/gpu.h"
#include "platform/gpu/gpu_command_stream.h"

namespace platform {

class GpuCallTrace;

// The records of one FinishCommandList. Replaying does not use them up: a
// list runs again each time it is executed. Its chunks go back to the
// recording context's pool when the last reference goes.
class GpuRecordedCommandList final : public GpuCommandList {
 public:
  explicit GpuRecordedCommandList(GpuCommandStream stream) : stream_(std::move(stream)) {}
  size_t OperationCount() const override { return stream_.CommandCount(); }
  void Replay(GpuContext* context) const {
    stream_.ForEach([context](const GpuCommandHeader& header) { GpuReplayCommand(header, context); });
  }
  const GpuCommandStream& stream() const { return stream_; }

 private:
  GpuCommandStream stream_;
};

// Replays a list on an immediate context; false when the list is not one of ours.
bool GpuReplayCommandList(GpuCommandList* list, GpuContext* context);

// It records each call as a command record (holding references to what it
// names) and FinishCommandList hands them over as a list that the immediate
// context replays. `trace` (optional) records the calls as they are made.
class GpuDeferredContext final : public GpuContext {
 public:
  GpuDeferredContext(GpuCallTrace* trace, std::string name);
  bool IsDeferred() const override { return true; }
  void ClearRenderTargetView(GpuRenderTargetView* view, const float rgba[4]) override;
  void ClearDepthStencilView(GpuDepthStencilView* view, uint32_t flags, float depth, uint8_t stencil) override;
  void CopyResource(GpuTexture2D* destination, GpuTexture2D* source) override;
  void BlitTexture(GpuTexture2D* destination, const GpuRect& destination_rect, GpuTexture2D* source,
                   const GpuRect& source_rect, GpuFilter filter) override;
  GpuPtr<GpuCommandList> FinishCommandList(bool restore_state) override;
  void ExecuteCommandList(GpuCommandList* list, bool restore_state) override;
  bool MapSubresource(GpuTexture2D* staging, uint32_t subresource, GpuMapMode mode, GpuMappedTexture* mapped) override;
  void Unmap(GpuTexture2D*) override {}
  void Flush() override {}
  void PSSetShaderResources(uint32_t start, uint32_t count, GpuShaderResourceView* const* views) override;
  void PSSetSamplers(uint32_t start, uint32_t count, GpuSamplerState* const* samplers) override;
  GpuShaderResourceView* PSGetShaderResource(uint32_t) override { return nullptr; }
  GpuSamplerState* PSGetSampler(uint32_t) override { return nullptr; }

  // The chunks this context and its lists record into (for tests).
  GpuCommandChunkPool* chunk_pool() const { return pool_.get(); }

 private:
  GpuCallTrace* trace_;
  std::string name_;
  GpuPtr<GpuCommandChunkPool> pool_;
  std::mutex mutex_;  // a deferred context is driven by one thread at a time; this guards misuse
  GpuCommandStream stream_;
};

}  // namespace platform
