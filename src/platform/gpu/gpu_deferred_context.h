#pragma once
// The deferred context every backend hands out, and the command lists it
// makes. Not for code outside the GPU layer.
#include <atomic>
#include <mutex>
#include <thread>
#include <string>
#include <utility>
#include <vector>

#include "platform/gpu/gpu_command_stream.h"
#include "platform/gpu/gpu_context.h"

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
  void BeginCallBatch() override { guard_.BeginBatch(); }
  void EndCallBatch() override { guard_.EndBatch(); }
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

  void ClearState() override;
  void UpdateBuffer(GpuBuffer* buffer, uint32_t offset, uint32_t size, const void* data) override;
  void UpdateTexture(GpuTexture2D* texture, uint32_t subresource, const GpuRect* rect, const void* data,
                     uint32_t row_pitch) override;
  // Dynamic buffers only. kWriteDiscard gives memory inside the recording (the
  // buffer's size) that the replay writes to the buffer; kWriteNoOverwrite
  // gives the memory of the buffer's last discard in this recording again (as
  // Direct3D 11 does on deferred contexts) and is refused without one.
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
  void Draw(uint32_t vertex_count, uint32_t start_vertex) override;
  void DrawIndexed(uint32_t index_count, uint32_t start_index, int32_t base_vertex) override;
  void DrawInstanced(uint32_t vertex_count, uint32_t instance_count, uint32_t start_vertex,
                     uint32_t start_instance) override;
  void DrawIndexedInstanced(uint32_t index_count, uint32_t instance_count, uint32_t start_index, int32_t base_vertex,
                            uint32_t start_instance) override;
  void CSSetShader(GpuComputeShader* shader) override;
  void CSSetConstantBuffers(uint32_t start, uint32_t count, GpuBuffer* const* buffers) override;
  void CSSetShaderResources(uint32_t start, uint32_t count, GpuShaderResourceView* const* views) override;
  void CSSetUnorderedAccessViews(uint32_t start, uint32_t count, GpuUnorderedAccessView* const* views) override;
  void Dispatch(uint32_t x, uint32_t y, uint32_t z) override;
  void GSSetShader(GpuGeometryShader* shader) override;
  void SOSetTargets(uint32_t count, GpuBuffer* const* buffers, const uint32_t* offsets) override;
  void End(GpuQuery* query) override;
  // Refused: the answer exists only once the list has run.
  bool GetQueryData(GpuQuery* query, bool* done) override;

  // The chunks this context and its lists record into (for tests).
  GpuCommandChunkPool* chunk_pool() const { return pool_.get(); }

 private:
  // A record with `extra` bytes after it; the caller holds the lock.
  template <class T>
  T* Append(GpuCommandId id, size_t extra = 0);
  template <class T>
  void RecordObject(GpuCommandId id, T* object);
  template <class T>
  void RecordObjects(GpuCommandId id, uint32_t start, uint32_t count, T* const* items);

  GpuCallTrace* trace_;
  std::string name_;
  GpuPtr<GpuCommandChunkPool> pool_;
  // A deferred context is driven by one thread at a time; this guards misuse.
  // One exchange per call: a draw makes several calls, and a full mutex
  // (two locked operations and the library's checks) cost as much as the
  // recording itself. Inside a call batch the thread already holds it, and a
  // call costs only the look at the owner (a draw's playback makes a dozen).
  class RecordingGuard {
   public:
    void lock() {
      if (owner_.load(std::memory_order_relaxed) == _Self()) return;
      while (busy_.exchange(true, std::memory_order_acquire)) std::this_thread::yield();
    }
    void unlock() {
      if (owner_.load(std::memory_order_relaxed) == _Self()) return;
      busy_.store(false, std::memory_order_release);
    }
    void BeginBatch() {
      lock();
      // Only the holder writes these; another thread never reads its own mark here.
      owner_.store(_Self(), std::memory_order_relaxed);
      ++depth_;
    }
    void EndBatch() {
      if (owner_.load(std::memory_order_relaxed) != _Self() || --depth_ > 0) return;
      owner_.store(nullptr, std::memory_order_relaxed);
      busy_.store(false, std::memory_order_release);
    }

   private:
    // A mark of the calling thread: its own address in thread-local storage.
    static const void* _Self() {
      static thread_local const char mark = 0;
      return &mark;
    }
    std::atomic<bool> busy_{false};
    std::atomic<const void*> owner_{nullptr};
    int32_t depth_ = 0;
  };
  RecordingGuard guard_;
  GpuCommandStream stream_;
  // The memory of each buffer's last kWriteDiscard in this recording (the
  // records hold the buffers), for the kWriteNoOverwrite maps after it.
  std::vector<std::pair<const GpuBuffer*, void*>> discards_;
};

}  // namespace platform
