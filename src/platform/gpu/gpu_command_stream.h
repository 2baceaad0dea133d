#pragma once
// What a deferred context records: typed command records packed one after the
// other into chunks of 64 KB. A record is plain data (a header with the command
// id and the record's size, then the call's arguments, then any array it
// passes); objects it names are raw pointers, kept alive by the stream until it
// is reset. The stream takes one reference per distinct object, however many of
// its records name it: a frame names the same few buffers and states thousands
// of times, and a reference per record cost two atomic operations each and a
// walk of every record to give them back. A finished stream keeps those
// references in a held set, which the next recording shares when it names
// exactly the same objects while the list is still alive (see GpuHeldSet).
// Chunks come from a pool that the
// deferred context shares with its command lists, so a list's chunks are
// recorded into again once the list is gone: after the first frames, recording
// allocates nothing. Not for code outside the GPU layer.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/gpu/gpu_objects.h"

namespace platform {

enum class GpuCommandId : uint16_t {
  kClearRenderTargetView,
  kClearDepthStencilView,
  kCopyResource,
  kBlitTexture,
  kPSSetShaderResources,
  kPSSetSamplers,
  kExecuteCommandList,
  kClearState,
  kUpdateBuffer,
  kUpdateTexture,
  kMapBuffer,
  kCopyBuffer,
  kIASetInputLayout,
  kIASetVertexBuffers,
  kIASetIndexBuffer,
  kIASetPrimitiveTopology,
  kVSSetShader,
  kVSSetConstantBuffers,
  kVSSetShaderResources,
  kVSSetSamplers,
  kPSSetShader,
  kPSSetConstantBuffers,
  kRSSetState,
  kRSSetViewports,
  kRSSetScissorRects,
  kOMSetBlendState,
  kOMSetDepthStencilState,
  kOMSetRenderTargets,
  kDraw,
  kDrawIndexed,
  kDrawInstanced,
  kDrawIndexedInstanced,
  kCSSetShader,
  kCSSetConstantBuffers,
  kCSSetShaderResources,
  kCSSetUnorderedAccessViews,
  kDispatch,
  kEnd,
  kGSSetShader,
  kSOSetTargets,
};

// Every record starts with this; `size` counts the whole record, padded to
// kGpuCommandAlign, so the next record starts `size` bytes further on.
struct GpuCommandHeader {
  GpuCommandId id;
  uint16_t reserved;
  uint32_t size;
};

constexpr uint32_t kGpuCommandAlign = 8;

// Records whose work outlasts the list's bindings: clears, copies, updates
// and maps of resources, query ends, and nested lists. The rest bind state,
// draw or dispatch. A stream lists where these lie (GpuCommandStream::
// ForEachChange), for a replay that runs only them.
constexpr bool GpuCommandChangesResources(GpuCommandId id) {
  switch (id) {
    case GpuCommandId::kClearRenderTargetView:
    case GpuCommandId::kClearDepthStencilView:
    case GpuCommandId::kCopyResource:
    case GpuCommandId::kBlitTexture:
    case GpuCommandId::kExecuteCommandList:
    case GpuCommandId::kUpdateBuffer:
    case GpuCommandId::kUpdateTexture:
    case GpuCommandId::kMapBuffer:
    case GpuCommandId::kCopyBuffer:
    case GpuCommandId::kEnd:
      return true;
    default:
      return false;
  }
}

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
  bool restore_state;
};

// ---- The drawing calls.

struct GpuCmdClearState {
  GpuCommandHeader header;
};

// Followed by `size` bytes: the data, copied when the call was recorded.
struct GpuCmdUpdateBuffer {
  GpuCommandHeader header;
  GpuBuffer* buffer;
  uint32_t offset;
  uint32_t size;
  const void* Data() const { return this + 1; }
  void* Data() { return this + 1; }
};

// Followed by `rows` x `row_pitch` bytes: the rectangle's rows, packed, copied
// when the call was recorded.
struct GpuCmdUpdateTexture {
  GpuCommandHeader header;
  GpuTexture2D* texture;
  uint32_t subresource;
  uint32_t row_pitch;
  uint32_t rows;
  bool has_rect;  // false: the whole subresource
  GpuRect rect;
  const void* Data() const { return this + 1; }
  void* Data() { return this + 1; }
};

// A dynamic buffer mapped on a deferred context. kWriteDiscard: followed by
// the buffer's size in bytes, the memory MapBuffer gave the caller; the replay
// maps the buffer, copies them in and unmaps it. kWriteNoOverwrite: `size` 0;
// its writes went into the memory of the discard before it, so the replay
// only maps and unmaps.
// The data start 16-byte aligned, as mapped memory does elsewhere (the
// caller may write it with vector stores): `data_offset` bytes into the record.
struct GpuCmdMapBuffer {
  GpuCommandHeader header;
  GpuBuffer* buffer;
  uint32_t size;
  uint32_t data_offset;
  GpuMapMode mode;
  static constexpr size_t kDataAlign = 16;
  const void* Data() const { return reinterpret_cast<const std::byte*>(this) + data_offset; }
  void* Data() { return reinterpret_cast<std::byte*>(this) + data_offset; }
};

struct GpuCmdCopyBuffer {
  GpuCommandHeader header;
  GpuBuffer* destination;
  GpuBuffer* source;
};

// A call that binds one object (null unbinds): the input layout, the shaders,
// the rasterizer state, and the End of a query.
template <class T>
struct GpuCmdSetObject {
  GpuCommandHeader header;
  T* object;
};

// A call that binds `count` slots from `start`; followed by `count` object
// pointers (null entries unbind).
template <class T>
struct GpuCmdSetObjects {
  GpuCommandHeader header;
  uint32_t start;
  uint32_t count;
  T** Items() { return reinterpret_cast<T**>(this + 1); }
  T* const* Items() const { return reinterpret_cast<T* const*>(this + 1); }
};

// Followed by `count` buffer pointers, then `count` strides, then `count` offsets.
struct GpuCmdIASetVertexBuffers {
  GpuCommandHeader header;
  uint32_t start;
  uint32_t count;
  GpuBuffer** Buffers() { return reinterpret_cast<GpuBuffer**>(this + 1); }
  GpuBuffer* const* Buffers() const { return reinterpret_cast<GpuBuffer* const*>(this + 1); }
  uint32_t* Strides() { return reinterpret_cast<uint32_t*>(Buffers() + count); }
  const uint32_t* Strides() const { return reinterpret_cast<const uint32_t*>(Buffers() + count); }
  uint32_t* Offsets() { return Strides() + count; }
  const uint32_t* Offsets() const { return Strides() + count; }
  static size_t Extra(uint32_t count) { return size_t{count} * (sizeof(GpuBuffer*) + 2 * sizeof(uint32_t)); }
};

struct GpuCmdIASetIndexBuffer {
  GpuCommandHeader header;
  GpuBuffer* buffer;
  GpuIndexFormat format;
  uint32_t offset;
};

struct GpuCmdIASetPrimitiveTopology {
  GpuCommandHeader header;
  GpuTopology topology;
};

// Followed by `count` viewports.
struct GpuCmdRSSetViewports {
  GpuCommandHeader header;
  uint32_t count;
  const GpuViewport* Viewports() const { return reinterpret_cast<const GpuViewport*>(this + 1); }
  GpuViewport* Viewports() { return reinterpret_cast<GpuViewport*>(this + 1); }
};

// Followed by `count` rectangles.
struct GpuCmdRSSetScissorRects {
  GpuCommandHeader header;
  uint32_t count;
  const GpuRect* Rects() const { return reinterpret_cast<const GpuRect*>(this + 1); }
  GpuRect* Rects() { return reinterpret_cast<GpuRect*>(this + 1); }
};

struct GpuCmdOMSetBlendState {
  GpuCommandHeader header;
  GpuBlendState* state;
  float factor[4];
  bool has_factor;  // false: the call passed none
  uint32_t sample_mask;
};

struct GpuCmdOMSetDepthStencilState {
  GpuCommandHeader header;
  GpuDepthStencilState* state;
  uint32_t stencil_ref;
};

// Followed by `count` render-target view pointers.
struct GpuCmdOMSetRenderTargets {
  GpuCommandHeader header;
  GpuDepthStencilView* depth;
  uint32_t count;
  GpuRenderTargetView** Views() { return reinterpret_cast<GpuRenderTargetView**>(this + 1); }
  GpuRenderTargetView* const* Views() const { return reinterpret_cast<GpuRenderTargetView* const*>(this + 1); }
};

struct GpuCmdDraw {
  GpuCommandHeader header;
  uint32_t vertex_count;
  uint32_t start_vertex;
};

struct GpuCmdDrawIndexed {
  GpuCommandHeader header;
  uint32_t index_count;
  uint32_t start_index;
  int32_t base_vertex;
};

struct GpuCmdDrawInstanced {
  GpuCommandHeader header;
  uint32_t vertex_count;
  uint32_t instance_count;
  uint32_t start_vertex;
  uint32_t start_instance;
};

struct GpuCmdDrawIndexedInstanced {
  GpuCommandHeader header;
  uint32_t index_count;
  uint32_t instance_count;
  uint32_t start_index;
  int32_t base_vertex;
  uint32_t start_instance;
};

// Followed by `count` buffer pointers, then `count` offsets.
struct GpuCmdSOSetTargets {
  GpuCommandHeader header;
  uint32_t count;
  uint32_t pad;  // the buffer pointers after the record start 8-byte aligned
  GpuBuffer** Buffers() { return reinterpret_cast<GpuBuffer**>(this + 1); }
  GpuBuffer* const* Buffers() const { return reinterpret_cast<GpuBuffer* const*>(this + 1); }
  uint32_t* Offsets() { return reinterpret_cast<uint32_t*>(Buffers() + count); }
  const uint32_t* Offsets() const { return reinterpret_cast<const uint32_t*>(Buffers() + count); }
  static size_t Extra(uint32_t count) { return size_t{count} * (sizeof(GpuBuffer*) + sizeof(uint32_t)); }
};

struct GpuCmdDispatch {
  GpuCommandHeader header;
  uint32_t x, y, z;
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
  // Free chunks kept; beyond that they go back to the heap (8 MB: a frame of
  // 20,000 draws records about 5 MB, which then never meets the heap again).
  static constexpr uint32_t kMaxFreeChunks = 128;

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

  // The lists a stream keeps its held objects in, emptied, kept with their
  // room for the next stream that starts recording: a deferred context hands
  // its lists to a command list every frame and would otherwise grow new ones
  // a push at a time. `TakeHeldLists` fills two empty lists (left as they are
  // when none is kept); `KeepHeldLists` takes them back, at most
  // kMaxSpareHeldLists pairs.
  static constexpr size_t kMaxSpareHeldLists = 4;
  void TakeHeldLists(std::vector<GpuObject*>* held, std::vector<GpuObject*>* index);
  void KeepHeldLists(std::vector<GpuObject*>* held, std::vector<GpuObject*>* index);
  size_t SpareHeldLists();
  // The same for the lists of a stream's resource-changing records.
  void TakeChangeList(std::vector<const GpuCommandHeader*>* changes);
  void KeepChangeList(std::vector<const GpuCommandHeader*>* changes);

 private:
  std::mutex mutex_;
  GpuCommandChunk* free_ = nullptr;
  size_t free_count_ = 0;
  size_t live_count_ = 0;
  std::vector<GpuObject*> spare_held_[kMaxSpareHeldLists];
  std::vector<GpuObject*> spare_index_[kMaxSpareHeldLists];
  size_t spare_count_ = 0;
  std::vector<const GpuCommandHeader*> spare_changes_[kMaxSpareHeldLists];
  size_t spare_change_count_ = 0;
};

// The references a finished stream holds: one on each distinct object its
// records name, and an open-addressed index over them (a power of two of
// slots, at most half full). Its last owner gives them back. A frame's list
// names the same few hundred objects as the frame before: the recording after
// it looks here first, and while the set is alive (the list, or the recording
// itself, holds it) an object found here needs no reference of its own. When
// the recording names exactly this set's objects its list shares the set, so
// a steady frame touches no object's count at all (each count's line would
// otherwise move to the recording thread and back to the one that lets the
// list go, twice a frame).
struct GpuHeldSet {
  GpuHeldSet(GpuPtr<GpuCommandChunkPool> owner, std::vector<GpuObject*> held, std::vector<GpuObject*> held_index)
      : pool(std::move(owner)), objects(std::move(held)), index(std::move(held_index)) {}
  GpuHeldSet(const GpuHeldSet&) = delete;
  GpuHeldSet& operator=(const GpuHeldSet&) = delete;
  // Releases the objects; the lists go back to the pool for the next recording.
  ~GpuHeldSet();

  GpuPtr<GpuCommandChunkPool> pool;
  std::vector<GpuObject*> objects;
  std::vector<GpuObject*> index;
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
  // caller fills in the arguments and passes the objects they name through Hold.
  template <class T>
  T* Append(GpuCommandId id, size_t extra = 0) {
    return Make<T>(id, extra, true);
  }
  // The same with the `extra` bytes left as they are: for data or an array
  // the caller writes in whole right after (zeroing it first would write it
  // twice, through a call, as its size is known only when running).
  template <class T>
  T* AppendData(GpuCommandId id, size_t extra) {
    return Make<T>(id, extra, false);
  }

  // `object`, kept alive by the stream until Reset (one reference per distinct object).
  template <class T>
  T* Hold(T* object) {
    if (object != nullptr && recent_held_[RecentSlot(object)] != object) HoldObject(object);
    return object;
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

  // Calls `visit(const GpuCommandHeader&)` for the records for which
  // GpuCommandChangesResources holds, oldest first: what ForEach would give
  // them, without a walk over the others.
  template <class Visit>
  void ForEachChange(Visit&& visit) const {
    for (const GpuCommandHeader* header : changes_) visit(*header);
  }

  size_t CommandCount() const { return commands_; }
  size_t ChunkCount() const { return chunks_; }
  // Distinct objects the stream holds.
  size_t HeldCount() const { return sealed_ ? sealed_->objects.size() : held_.size() + shared_count_; }
  // The set a taken stream holds its objects in (null when it names none).
  const GpuHeldSet* held_set() const { return sealed_.get(); }
  // Releases what the records hold and gives the chunks back; the stream is empty after.
  void Reset();
  // Moves the records out into a new stream over the same pool, their objects
  // held by one set (the last taken stream's, when the records name exactly
  // its objects and it is still alive); this one starts empty and looks in
  // that set first for what it names next.
  GpuCommandStream Take();

 private:
  template <class T>
  T* Make(GpuCommandId id, size_t extra, bool zero_extra) {
    static_assert(std::is_trivially_copyable_v<T> && std::is_standard_layout_v<T>);
    static_assert(offsetof(T, header) == 0 && alignof(T) <= kGpuCommandAlign);
    const size_t wanted = sizeof(T) + extra;
    const size_t padded = (wanted + kGpuCommandAlign - 1) & ~size_t{kGpuCommandAlign - 1};
    std::byte* at;
    uint32_t size;
    if (last_ != nullptr && padded <= last_->capacity - last_->used) {
      // Room in the current chunk: the common case, kept inline.
      at = last_->Records() + last_->used;
      last_->used += static_cast<uint32_t>(padded);
      ++commands_;
      __builtin_prefetch(at + kPrefetchAhead, 1);
      // The padding (under 8 bytes) with one store of the record's last 8
      // bytes, before the record and its data are written over the rest.
      static_assert(sizeof(T) >= kGpuCommandAlign);
      if (padded != wanted) std::memset(at + padded - kGpuCommandAlign, 0, kGpuCommandAlign);
      size = static_cast<uint32_t>(padded);
    } else {
      at = static_cast<std::byte*>(Allocate(wanted, &size));
      if (at == nullptr) return nullptr;
    }
    // Zeroed here, where the record's size is known when compiling: a few
    // stores instead of a call per record.
    std::memset(at, 0, sizeof(T));
    if (zero_extra && extra != 0) std::memset(at + sizeof(T), 0, extra);
    auto* header = reinterpret_cast<GpuCommandHeader*>(at);
    header->id = id;
    header->size = size;
    if (GpuCommandChangesResources(id)) changes_.push_back(header);
    return reinterpret_cast<T*>(header);
  }
  // Room for one record of `size` bytes, padded to kGpuCommandAlign (the
  // padding zero, the rest as it was); `padded` gets the padded size.
  void* Allocate(size_t size, uint32_t* padded);
  void HoldObject(GpuObject* object);
  // Takes a reference on an object not held yet and lists it.
  void HoldNew(GpuObject* object);
  // The held set of the records so far (see Take); null when they name nothing.
  std::shared_ptr<GpuHeldSet> Seal();
  // Chunks come back cold from the pool: owning the lines a few records ahead
  // keeps the writes of the records (their data copies above all) from waiting
  // on memory. A prefetch past the chunk's end does no harm.
  static constexpr size_t kPrefetchAhead = 512;  // bytes: a few draws' records
  // The slot of the recent-objects table an object goes to.
  static size_t RecentSlot(const void* object) {
    // Objects are at least 8-byte aligned; a multiplicative hash spreads the rest.
    return size_t((reinterpret_cast<uintptr_t>(object) >> 3) * 0x9E3779B97F4A7C15ull >> (64 - kRecentHeldBits));
  }

  GpuPtr<GpuCommandChunkPool> pool_;
  GpuCommandChunk* first_ = nullptr;
  GpuCommandChunk* last_ = nullptr;
  // The records GpuCommandChangesResources picks, in order.
  std::vector<const GpuCommandHeader*> changes_;
  size_t commands_ = 0;
  size_t chunks_ = 0;
  // The objects the recording took a reference on (those not in the last
  // taken stream's set), in the order first named, and an open-addressed index
  // over them (a power of two of slots, at most half full; empty when none).
  std::vector<GpuObject*> held_;
  std::vector<GpuObject*> held_index_;
  // The last taken stream's set: looked up once the recording names its first
  // object, and held from then on if still alive (so what the records found
  // in it stays alive without a reference of their own). `shared_seen_` marks
  // its index slots the records named, `shared_count_` counts them.
  std::weak_ptr<GpuHeldSet> last_sealed_;
  std::shared_ptr<GpuHeldSet> shared_;
  bool shared_looked_ = false;
  std::vector<uint8_t> shared_seen_;
  size_t shared_count_ = 0;
  // A taken stream's objects (null while recording).
  std::shared_ptr<GpuHeldSet> sealed_;
  // Objects held lately, by a few address bits: a draw names the same upload
  // and constant buffers, shaders and layout over and over, and a look here
  // saves the walk of the index. A sorted frame's draws name some thirty
  // objects in turn (upload and constant buffers, shaders, layouts, views,
  // samplers, states): with room for few more, colliding pairs pushed each
  // other out on most draws.
  static constexpr int kRecentHeldBits = 8;
  static constexpr size_t kRecentHeld = size_t{1} << kRecentHeldBits;
  const GpuObject* recent_held_[kRecentHeld] = {};
};

// Runs one record on a context (the switch over command ids).
void GpuReplayCommand(const GpuCommandHeader& header, GpuContext* context);

}  // namespace platform
