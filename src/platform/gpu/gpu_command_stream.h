#pragma once
// What a deferred context records: typed command records packed one after the
// other into chunks of 64 KB. A record is plain data (a header with the command
// id and the record's size, then the call's arguments, then any array it
// passes); objects it names are raw pointers holding one reference each, which
// the stream gives back when it is reset. Chunks come from a pool that the
// deferred context shares with its command lists, so a list's chunks are
// recorded into again once the list is gone: after the first frames, recording
// allocates nothing. Not for code outside the GPU layer.
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <type_traits>
#include <utility>

#include "platform/gpu/gpu.h"

namespace platform {

enum class GpuCommandId : uint16_t {
  kClearRenderTargetView,
  kClearDepthStencilView,
  kCopyResource,
  kBlitTexture,
  kPSSetShaderResources,
  kPSSetSamplers,
  kExecuteCommandList,
};

// Every record starts with this; `size` counts the whole record, padded to
// kGpuCommandAlign, so the next record starts `size` bytes further on.
struct GpuCommandHeader {
  GpuCommandId id;
  uint16_t reserved;
  uint32_t size;
};

constexpr uint32_t kGpuCommandAlign = 8;

struct GpuCmdClearRenderTargetView {
  GpuCommandHeader header;
  GpuRenderTargetView* view;
  float rgba[4];
};

struct GpuCmdClearDepthStencilView {
  GpuCommandHeader header;
  GpuDepthStencilView* view;
  uint32_t flags;
  float depth;
  uint8_t stencil;
};

struct GpuCmdCopyResource {
  GpuCommandHeader header;
  GpuTexture2D* destination;
  GpuTexture2D* source;
};

struct GpuCmdBlitTexture {
  GpuCommandHeader header;
  GpuTexture2D* destination;
  GpuTexture2D* source;
  GpuRect destination_rect;
  GpuRect source_rect;
  GpuFilter filter;
};

// Followed by `count` view pointers (null entries unbind).
struct GpuCmdPSSetShaderResources {
  GpuCommandHeader header;
  uint32_t start;
  uint32_t count;
  GpuShaderResourceView** Views() { return reinterpret_cast<GpuShaderResourceView**>(this + 1); }
  GpuShaderResourceView* const* Views() const { return reinterpret_cast<GpuShaderResourceView* const*>(this + 1); }
};

// Followed by `count` sampler pointers.
struct GpuCmdPSSetSamplers {
  GpuCommandHeader header;
  uint32_t start;
  uint32_t count;
  GpuSamplerState** Samplers() { return reinterpret_cast<GpuSamplerState**>(this + 1); }
  GpuSamplerState* const* Samplers() const { return reinterpret_cast<GpuSamplerState* const*>(this + 1); }
};

struct GpuCmdExecuteCommandList {
  GpuCommandHeader header;
  GpuCommandList* list;
};

// One block of records. The records start right after this header.
struct GpuCommandChunk {
  GpuCommandChunk* next;
  uint32_t capacity;  // bytes of records it can hold
  uint32_t used;
  std::byte* Records() { return reinterpret_cast<std::byte*>(this + 1); }
  const std::byte* Records() const { return reinterpret_cast<const std::byte*>(this + 1); }
};
static_assert(sizeof(GpuCommandChunk) % 16 == 0);

// Chunks free for recording. Shared by a deferred context and every list it
// made (each holds a reference), locked, since lists die on another thread
// than the one recording.
class GpuCommandChunkPool final : public GpuObject {
 public:
  // Bytes of one chunk, header included.
  static constexpr uint32_t kChunkBytes = 64 * 1024;
  static constexpr uint32_t kChunkCapacity = kChunkBytes - sizeof(GpuCommandChunk);
  // Free chunks kept beyond that are given back to the heap (2 MB).
  static constexpr uint32_t kMaxFreeChunks = 32;

  GpuCommandChunkPool() = default;
  ~GpuCommandChunkPool() override;

  // An empty chunk with room for at least `bytes`: a free one when it fits,
  // else a new one (larger than kChunkBytes for a record that needs it). Null
  // when there is no memory.
  GpuCommandChunk* Acquire(uint32_t bytes);
  // Takes back a chain of chunks (linked by `next`); oversized ones and those
  // past kMaxFreeChunks are freed.
  void Recycle(GpuCommandChunk* chain);

  // Chunks alive now (free or in streams), and those of them that are free.
  size_t LiveChunks();
  size_t FreeChunks();

 private:
  std::mutex mutex_;
  GpuCommandChunk* free_ = nullptr;
  size_t free_count_ = 0;
  size_t live_count_ = 0;
};

// A sequence of records in chunks. Recording appends; reading walks the
// records in order. Reset gives back every reference the records hold and
// returns the chunks to the pool.
class GpuCommandStream {
 public:
  explicit GpuCommandStream(GpuPtr<GpuCommandChunkPool> pool) : pool_(std::move(pool)) {}
  GpuCommandStream(GpuCommandStream&& other) noexcept;
  GpuCommandStream& operator=(GpuCommandStream&&) = delete;
  GpuCommandStream(const GpuCommandStream&) = delete;
  ~GpuCommandStream() { Reset(); }

  // A record of type T with `extra` bytes after it (an array argument), its
  // header filled in and the rest zero; null when there is no memory. The
  // caller fills in the arguments and takes the references they hold.
  template <class T>
  T* Append(GpuCommandId id, size_t extra = 0) {
    static_assert(std::is_trivially_copyable_v<T> && std::is_standard_layout_v<T>);
    static_assert(offsetof(T, header) == 0 && alignof(T) <= kGpuCommandAlign);
    auto* header = static_cast<GpuCommandHeader*>(Allocate(sizeof(T) + extra));
    if (header == nullptr) return nullptr;
    header->id = id;
    return reinterpret_cast<T*>(header);
  }

  // Calls `visit(const GpuCommandHeader&)` for every record, oldest first.
  template <class Visit>
  void ForEach(Visit&& visit) const {
    for (const GpuCommandChunk* chunk = first_; chunk != nullptr; chunk = chunk->next) {
      const std::byte* at = chunk->Records();
      const std::byte* end = at + chunk->used;
      while (at < end) {
        const auto* header = reinterpret_cast<const GpuCommandHeader*>(at);
        visit(*header);
        at += header->size;
      }
    }
  }

  size_t CommandCount() const { return commands_; }
  size_t ChunkCount() const { return chunks_; }
  // Releases what the records hold and gives the chunks back; the stream is empty after.
  void Reset();
  // Moves the records out into a new stream over the same pool; this one starts empty.
  GpuCommandStream Take();

 private:
  // Room for one record of `size` bytes (padded to kGpuCommandAlign), zeroed, with its size set.
  void* Allocate(size_t size);

  GpuPtr<GpuCommandChunkPool> pool_;
  GpuCommandChunk* first_ = nullptr;
  GpuCommandChunk* last_ = nullptr;
  size_t commands_ = 0;
  size_t chunks_ = 0;
};

// Runs one record on a context (the switch over command ids).
void GpuReplayCommand(const GpuCommandHeader& header, GpuContext* context);

}  // namespace platform
