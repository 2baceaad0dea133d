// The chunked command stream of the deferred contexts: chunk pool, recording,
// and the two switches over command ids (replay, and giving back references).
#include "platform/gpu/gpu_command_stream.h"

#include <cstring>
#include <new>
#include <utility>

namespace platform {

namespace {

GpuCommandChunk* NewChunk(uint32_t capacity) {
  void* memory = ::operator new(sizeof(GpuCommandChunk) + capacity, std::nothrow);
  if (memory == nullptr) return nullptr;
  return new (memory) GpuCommandChunk{nullptr, capacity, 0};
}

void DeleteChunk(GpuCommandChunk* chunk) { ::operator delete(static_cast<void*>(chunk)); }

template <class T>
const T& As(const GpuCommandHeader& header) {
  return reinterpret_cast<const T&>(header);
}

void ReleaseObject(GpuObject* object) {
  if (object != nullptr) object->Release();
}

// Gives back the references one record holds.
void ReleaseCommand(const GpuCommandHeader& header) {
  switch (header.id) {
    case GpuCommandId::kClearRenderTargetView:
      ReleaseObject(As<GpuCmdClearRenderTargetView>(header).view);
      break;
    case GpuCommandId::kClearDepthStencilView:
      ReleaseObject(As<GpuCmdClearDepthStencilView>(header).view);
      break;
    case GpuCommandId::kCopyResource: {
      const auto& c = As<GpuCmdCopyResource>(header);
      ReleaseObject(c.destination);
      ReleaseObject(c.source);
      break;
    }
    case GpuCommandId::kBlitTexture: {
      const auto& c = As<GpuCmdBlitTexture>(header);
      ReleaseObject(c.destination);
      ReleaseObject(c.source);
      break;
    }
    case GpuCommandId::kPSSetShaderResources: {
      const auto& c = As<GpuCmdPSSetShaderResources>(header);
      for (uint32_t i = 0; i < c.count; ++i) ReleaseObject(c.Views()[i]);
      break;
    }
    case GpuCommandId::kPSSetSamplers: {
      const auto& c = As<GpuCmdPSSetSamplers>(header);
      for (uint32_t i = 0; i < c.count; ++i) ReleaseObject(c.Samplers()[i]);
      break;
    }
    case GpuCommandId::kExecuteCommandList:
      ReleaseObject(As<GpuCmdExecuteCommandList>(header).list);
      break;
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Chunk pool

GpuCommandChunkPool::~GpuCommandChunkPool() {
  while (free_ != nullptr) DeleteChunk(std::exchange(free_, free_->next));
}

GpuCommandChunk* GpuCommandChunkPool::Acquire(uint32_t bytes) {
  if (bytes <= kChunkCapacity) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (free_ != nullptr) {
      GpuCommandChunk* chunk = std::exchange(free_, free_->next);
      --free_count_;
      chunk->next = nullptr;
      chunk->used = 0;
      return chunk;
    }
  }
  GpuCommandChunk* chunk = NewChunk(bytes <= kChunkCapacity ? kChunkCapacity : bytes);
  if (chunk == nullptr) return nullptr;
  std::lock_guard<std::mutex> lock(mutex_);
  ++live_count_;
  return chunk;
}

void GpuCommandChunkPool::Recycle(GpuCommandChunk* chain) {
  std::lock_guard<std::mutex> lock(mutex_);
  while (chain != nullptr) {
    GpuCommandChunk* chunk = std::exchange(chain, chain->next);
    if (chunk->capacity == kChunkCapacity && free_count_ < kMaxFreeChunks) {
      chunk->next = free_;
      free_ = chunk;
      ++free_count_;
    } else {
      DeleteChunk(chunk);
      --live_count_;
    }
  }
}

size_t GpuCommandChunkPool::LiveChunks() {
  std::lock_guard<std::mutex> lock(mutex_);
  return live_count_;
}

size_t GpuCommandChunkPool::FreeChunks() {
  std::lock_guard<std::mutex> lock(mutex_);
  return free_count_;
}

// ---------------------------------------------------------------------------
// Stream

GpuCommandStream::GpuCommandStream(GpuCommandStream&& other) noexcept
    : pool_(other.pool_),
      first_(std::exchange(other.first_, nullptr)),
      last_(std::exchange(other.last_, nullptr)),
      commands_(std::exchange(other.commands_, 0)),
      chunks_(std::exchange(other.chunks_, 0)) {}

GpuCommandStream GpuCommandStream::Take() { return GpuCommandStream(std::move(*this)); }

void* GpuCommandStream::Allocate(size_t size) {
  size = (size + kGpuCommandAlign - 1) & ~size_t{kGpuCommandAlign - 1};
  if (size > UINT32_MAX - kGpuCommandAlign) return nullptr;
  if (last_ == nullptr || last_->capacity - last_->used < size) {
    // What does not fit in the current chunk starts the next one; the rest of
    // the current one stays unused (its `used` says where its records end).
    GpuCommandChunk* chunk = pool_ ? pool_->Acquire(static_cast<uint32_t>(size)) : nullptr;
    if (chunk == nullptr) return nullptr;
    (last_ ? last_->next : first_) = chunk;
    last_ = chunk;
    ++chunks_;
  }
  std::byte* at = last_->Records() + last_->used;
  last_->used += static_cast<uint32_t>(size);
  ++commands_;
  std::memset(at, 0, size);
  reinterpret_cast<GpuCommandHeader*>(at)->size = static_cast<uint32_t>(size);
  return at;
}

void GpuCommandStream::Reset() {
  if (first_ == nullptr) return;
  ForEach(ReleaseCommand);
  pool_->Recycle(first_);
  first_ = last_ = nullptr;
  commands_ = chunks_ = 0;
}

// ---------------------------------------------------------------------------
// Replay

void GpuReplayCommand(const GpuCommandHeader& header, GpuContext* context) {
  switch (header.id) {
    case GpuCommandId::kClearRenderTargetView: {
      const auto& c = As<GpuCmdClearRenderTargetView>(header);
      context->ClearRenderTargetView(c.view, c.rgba);
      break;
    }
    case GpuCommandId::kClearDepthStencilView: {
      const auto& c = As<GpuCmdClearDepthStencilView>(header);
      context->ClearDepthStencilView(c.view, c.flags, c.depth, c.stencil);
      break;
    }
    case GpuCommandId::kCopyResource: {
      const auto& c = As<GpuCmdCopyResource>(header);
      context->CopyResource(c.destination, c.source);
      break;
    }
    case GpuCommandId::kBlitTexture: {
      const auto& c = As<GpuCmdBlitTexture>(header);
      context->BlitTexture(c.destination, c.destination_rect, c.source, c.source_rect, c.filter);
      break;
    }
    case GpuCommandId::kPSSetShaderResources: {
      const auto& c = As<GpuCmdPSSetShaderResources>(header);
      context->PSSetShaderResources(c.start, c.count, c.Views());
      break;
    }
    case GpuCommandId::kPSSetSamplers: {
      const auto& c = As<GpuCmdPSSetSamplers>(header);
      context->PSSetSamplers(c.start, c.count, c.Samplers());
      break;
    }
    case GpuCommandId::kExecuteCommandList:
      context->ExecuteCommandList(As<GpuCmdExecuteCommandList>(header).list, false);
      break;
  }
}

}  // namespace platform
