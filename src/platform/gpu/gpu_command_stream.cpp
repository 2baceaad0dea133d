// The chunked command stream of the deferred contexts: chunk pool, recording,
// the objects a stream holds, and the replay's switch over command ids.
#include "platform/gpu/gpu_command_stream.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "platform/gpu/gpu_context.h"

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

// Slot of `object` in an open-addressed index of `mask + 1` slots (empty or its own).
size_t IndexSlot(const std::vector<GpuObject*>& index, size_t mask, const GpuObject* object) {
  // Objects are at least 8-byte aligned; a multiplicative hash spreads the rest.
  size_t at = size_t((reinterpret_cast<uintptr_t>(object) >> 3) * 0x9E3779B97F4A7C15ull >> 40) & mask;
  while (index[at] != nullptr && index[at] != object) at = (at + 1) & mask;
  return at;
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

void GpuCommandChunkPool::TakeHeldLists(std::vector<GpuObject*>* held, std::vector<GpuObject*>* index) {
  if (!held->empty() || !index->empty()) return;
  std::lock_guard<std::mutex> lock(mutex_);
  if (spare_count_ == 0) return;
  --spare_count_;
  held->swap(spare_held_[spare_count_]);
  index->swap(spare_index_[spare_count_]);
}

void GpuCommandChunkPool::KeepHeldLists(std::vector<GpuObject*>* held, std::vector<GpuObject*>* index) {
  held->clear();
  index->clear();
  if (held->capacity() == 0 && index->capacity() == 0) return;
  std::lock_guard<std::mutex> lock(mutex_);
  if (spare_count_ == kMaxSpareHeldLists) return;
  spare_held_[spare_count_].swap(*held);
  spare_index_[spare_count_].swap(*index);
  ++spare_count_;
}

void GpuCommandChunkPool::TakeChangeList(std::vector<const GpuCommandHeader*>* changes) {
  if (!changes->empty()) return;
  std::lock_guard<std::mutex> lock(mutex_);
  if (spare_change_count_ == 0) return;
  changes->swap(spare_changes_[--spare_change_count_]);
}

void GpuCommandChunkPool::KeepChangeList(std::vector<const GpuCommandHeader*>* changes) {
  changes->clear();
  if (changes->capacity() == 0) return;
  std::lock_guard<std::mutex> lock(mutex_);
  if (spare_change_count_ == kMaxSpareHeldLists) return;
  spare_changes_[spare_change_count_++].swap(*changes);
}

size_t GpuCommandChunkPool::SpareHeldLists() {
  std::lock_guard<std::mutex> lock(mutex_);
  return spare_count_;
}

// ---------------------------------------------------------------------------
// Stream

GpuCommandStream::GpuCommandStream(GpuCommandStream&& other) noexcept
    : pool_(other.pool_),
      first_(std::exchange(other.first_, nullptr)),
      last_(std::exchange(other.last_, nullptr)),
      changes_(std::move(other.changes_)),
      commands_(std::exchange(other.commands_, 0)),
      chunks_(std::exchange(other.chunks_, 0)),
      held_(std::move(other.held_)),
      held_index_(std::move(other.held_index_)),
      last_sealed_(std::move(other.last_sealed_)),
      shared_(std::move(other.shared_)),
      shared_looked_(std::exchange(other.shared_looked_, false)),
      shared_seen_(std::move(other.shared_seen_)),
      shared_count_(std::exchange(other.shared_count_, 0)),
      sealed_(std::move(other.sealed_)) {
  other.held_.clear();
  other.held_index_.clear();
  other.shared_seen_.clear();
  other.changes_.clear();
  // The stream moved from records on: lists given back by an earlier one spare it the regrowth.
  if (other.pool_) {
    other.pool_->TakeHeldLists(&other.held_, &other.held_index_);
    other.pool_->TakeChangeList(&other.changes_);
  }
  std::memcpy(recent_held_, other.recent_held_, sizeof(recent_held_));
  std::memset(other.recent_held_, 0, sizeof(other.recent_held_));
}

GpuCommandStream GpuCommandStream::Take() {
  std::shared_ptr<GpuHeldSet> sealed = Seal();
  GpuCommandStream taken(std::move(*this));
  taken.last_sealed_.reset();
  last_sealed_ = sealed;
  taken.sealed_ = std::move(sealed);
  return taken;
}

void* GpuCommandStream::Allocate(size_t wanted, uint32_t* padded) {
  const size_t size = (wanted + kGpuCommandAlign - 1) & ~size_t{kGpuCommandAlign - 1};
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
  __builtin_prefetch(at + kPrefetchAhead, 1);
  if (size != wanted) std::memset(at + wanted, 0, size - wanted);  // the padding
  *padded = static_cast<uint32_t>(size);
  return at;
}

GpuHeldSet::~GpuHeldSet() {
  // The pool stays through this set's own reference, whatever the releases end.
  for (GpuObject* object : objects) object->Release();
  if (pool) pool->KeepHeldLists(&objects, &index);
}

void GpuCommandStream::HoldObject(GpuObject* object) {
  recent_held_[RecentSlot(object)] = object;
  if (!shared_looked_) {
    // The recording's first object: the last taken stream's set, if its list is still alive.
    shared_looked_ = true;
    shared_ = last_sealed_.lock();
    if (shared_) {
      shared_seen_.assign(shared_->index.size(), 0);
      // The index comes cold from the frame before and the records probe it
      // in no order: asked for whole now, its lines arrive together instead
      // of one miss a probe.
      const char* lines = reinterpret_cast<const char*>(shared_->index.data());
      const size_t bytes = shared_->index.size() * sizeof(GpuObject*);
      for (size_t at = 0; at < bytes; at += 64) __builtin_prefetch(lines + at);
    }
  }
  if (shared_) {
    const size_t at = IndexSlot(shared_->index, shared_->index.size() - 1, object);
    if (shared_->index[at] == object) {
      // Alive as long as the set, which this stream holds.
      if (shared_seen_[at] == 0) {
        shared_seen_[at] = 1;
        ++shared_count_;
      }
      return;
    }
  }
  if (!held_index_.empty() && held_index_[IndexSlot(held_index_, held_index_.size() - 1, object)] == object) return;
  HoldNew(object);
}

void GpuCommandStream::HoldNew(GpuObject* object) {
  size_t mask = held_index_.size() - 1;
  if ((held_.size() + 1) * 2 > held_index_.size()) {
    // Grown (and rebuilt) before it is half full, so probes stay short.
    held_index_.assign(std::max<size_t>(64, held_index_.size() * 2), nullptr);
    mask = held_index_.size() - 1;
    for (GpuObject* held : held_) held_index_[IndexSlot(held_index_, mask, held)] = held;
  }
  object->AddRef();
  held_.push_back(object);
  held_index_[IndexSlot(held_index_, mask, object)] = object;
}

std::shared_ptr<GpuHeldSet> GpuCommandStream::Seal() {
  std::shared_ptr<GpuHeldSet> shared = std::move(shared_);
  shared_ = nullptr;
  shared_looked_ = false;
  const size_t seen = std::exchange(shared_count_, 0);
  if (shared && held_.empty() && seen == shared->objects.size()) {
    // The same objects as the last list: its set serves this one too.
    shared_seen_.clear();
    return shared;
  }
  // What the records found in the last set gets a reference of the new set's
  // own, taken while the old one still holds it (none of it is in held_).
  for (size_t at = 0; at < shared_seen_.size(); ++at)
    if (shared_seen_[at] != 0) HoldNew(shared->index[at]);
  shared_seen_.clear();
  if (held_.empty()) return nullptr;
  auto sealed = std::make_shared<GpuHeldSet>(pool_, std::move(held_), std::move(held_index_));
  held_.clear();
  held_index_.clear();
  // `shared`, when no list holds it any more, lets go of what this recording did not name.
  return sealed;
}

void GpuCommandStream::Reset() {
  // The records go before what they name.
  if (first_ != nullptr) pool_->Recycle(first_);
  first_ = last_ = nullptr;
  commands_ = chunks_ = 0;
  std::vector<const GpuCommandHeader*> changes;
  changes.swap(changes_);
  std::vector<GpuObject*> held;
  held.swap(held_);
  held_index_.clear();
  std::memset(recent_held_, 0, sizeof(recent_held_));
  std::shared_ptr<GpuHeldSet> sealed = std::move(sealed_);
  std::shared_ptr<GpuHeldSet> shared = std::move(shared_);
  sealed_ = nullptr;
  shared_ = nullptr;
  shared_looked_ = false;
  shared_seen_.clear();
  shared_count_ = 0;
  // A release may end whatever owns this stream: the lists go back through a
  // reference of the pool's own, nothing of the stream is touched after them.
  GpuPtr<GpuCommandChunkPool> pool = pool_;
  std::vector<GpuObject*> index;
  index.swap(held_index_);
  for (GpuObject* object : held) object->Release();
  if (pool) {
    pool->KeepHeldLists(&held, &index);
    pool->KeepChangeList(&changes);
  }
  shared.reset();
  sealed.reset();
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
    case GpuCommandId::kExecuteCommandList: {
      const auto& c = As<GpuCmdExecuteCommandList>(header);
      context->ExecuteCommandList(c.list, c.restore_state);
      break;
    }
    case GpuCommandId::kClearState:
      context->ClearState();
      break;
    case GpuCommandId::kUpdateBuffer: {
      const auto& c = As<GpuCmdUpdateBuffer>(header);
      context->UpdateBuffer(c.buffer, c.offset, c.size, c.Data());
      break;
    }
    case GpuCommandId::kUpdateTexture: {
      const auto& c = As<GpuCmdUpdateTexture>(header);
      context->UpdateTexture(c.texture, c.subresource, c.has_rect ? &c.rect : nullptr, c.Data(), c.row_pitch);
      break;
    }
    case GpuCommandId::kMapBuffer: {
      const auto& c = As<GpuCmdMapBuffer>(header);
      void* data = nullptr;
      if (context->MapBuffer(c.buffer, c.mode, &data)) {
        if (c.size != 0 && data != nullptr) std::memcpy(data, c.Data(), c.size);
        context->UnmapBuffer(c.buffer);
      }
      break;
    }
    case GpuCommandId::kCopyBuffer: {
      const auto& c = As<GpuCmdCopyBuffer>(header);
      context->CopyBuffer(c.destination, c.source);
      break;
    }
    case GpuCommandId::kIASetInputLayout:
      context->IASetInputLayout(As<GpuCmdSetObject<GpuInputLayout>>(header).object);
      break;
    case GpuCommandId::kIASetVertexBuffers: {
      const auto& c = As<GpuCmdIASetVertexBuffers>(header);
      context->IASetVertexBuffers(c.start, c.count, c.Buffers(), c.Strides(), c.Offsets());
      break;
    }
    case GpuCommandId::kIASetIndexBuffer: {
      const auto& c = As<GpuCmdIASetIndexBuffer>(header);
      context->IASetIndexBuffer(c.buffer, c.format, c.offset);
      break;
    }
    case GpuCommandId::kIASetPrimitiveTopology:
      context->IASetPrimitiveTopology(As<GpuCmdIASetPrimitiveTopology>(header).topology);
      break;
    case GpuCommandId::kVSSetShader:
      context->VSSetShader(As<GpuCmdSetObject<GpuVertexShader>>(header).object);
      break;
    case GpuCommandId::kVSSetConstantBuffers: {
      const auto& c = As<GpuCmdSetObjects<GpuBuffer>>(header);
      context->VSSetConstantBuffers(c.start, c.count, c.Items());
      break;
    }
    case GpuCommandId::kVSSetShaderResources: {
      const auto& c = As<GpuCmdSetObjects<GpuShaderResourceView>>(header);
      context->VSSetShaderResources(c.start, c.count, c.Items());
      break;
    }
    case GpuCommandId::kVSSetSamplers: {
      const auto& c = As<GpuCmdSetObjects<GpuSamplerState>>(header);
      context->VSSetSamplers(c.start, c.count, c.Items());
      break;
    }
    case GpuCommandId::kPSSetShader:
      context->PSSetShader(As<GpuCmdSetObject<GpuPixelShader>>(header).object);
      break;
    case GpuCommandId::kPSSetConstantBuffers: {
      const auto& c = As<GpuCmdSetObjects<GpuBuffer>>(header);
      context->PSSetConstantBuffers(c.start, c.count, c.Items());
      break;
    }
    case GpuCommandId::kRSSetState:
      context->RSSetState(As<GpuCmdSetObject<GpuRasterizerState>>(header).object);
      break;
    case GpuCommandId::kRSSetViewports: {
      const auto& c = As<GpuCmdRSSetViewports>(header);
      context->RSSetViewports(c.count, c.Viewports());
      break;
    }
    case GpuCommandId::kRSSetScissorRects: {
      const auto& c = As<GpuCmdRSSetScissorRects>(header);
      context->RSSetScissorRects(c.count, c.Rects());
      break;
    }
    case GpuCommandId::kOMSetBlendState: {
      const auto& c = As<GpuCmdOMSetBlendState>(header);
      context->OMSetBlendState(c.state, c.has_factor ? c.factor : nullptr, c.sample_mask);
      break;
    }
    case GpuCommandId::kOMSetDepthStencilState: {
      const auto& c = As<GpuCmdOMSetDepthStencilState>(header);
      context->OMSetDepthStencilState(c.state, c.stencil_ref);
      break;
    }
    case GpuCommandId::kOMSetRenderTargets: {
      const auto& c = As<GpuCmdOMSetRenderTargets>(header);
      context->OMSetRenderTargets(c.count, c.Views(), c.depth);
      break;
    }
    case GpuCommandId::kDraw: {
      const auto& c = As<GpuCmdDraw>(header);
      context->Draw(c.vertex_count, c.start_vertex);
      break;
    }
    case GpuCommandId::kDrawIndexed: {
      const auto& c = As<GpuCmdDrawIndexed>(header);
      context->DrawIndexed(c.index_count, c.start_index, c.base_vertex);
      break;
    }
    case GpuCommandId::kDrawInstanced: {
      const auto& c = As<GpuCmdDrawInstanced>(header);
      context->DrawInstanced(c.vertex_count, c.instance_count, c.start_vertex, c.start_instance);
      break;
    }
    case GpuCommandId::kDrawIndexedInstanced: {
      const auto& c = As<GpuCmdDrawIndexedInstanced>(header);
      context->DrawIndexedInstanced(c.index_count, c.instance_count, c.start_index, c.base_vertex, c.start_instance);
      break;
    }
    case GpuCommandId::kCSSetShader:
      context->CSSetShader(As<GpuCmdSetObject<GpuComputeShader>>(header).object);
      break;
    case GpuCommandId::kCSSetConstantBuffers: {
      const auto& c = As<GpuCmdSetObjects<GpuBuffer>>(header);
      context->CSSetConstantBuffers(c.start, c.count, c.Items());
      break;
    }
    case GpuCommandId::kCSSetShaderResources: {
      const auto& c = As<GpuCmdSetObjects<GpuShaderResourceView>>(header);
      context->CSSetShaderResources(c.start, c.count, c.Items());
      break;
    }
    case GpuCommandId::kCSSetUnorderedAccessViews: {
      const auto& c = As<GpuCmdSetObjects<GpuUnorderedAccessView>>(header);
      context->CSSetUnorderedAccessViews(c.start, c.count, c.Items());
      break;
    }
    case GpuCommandId::kDispatch: {
      const auto& c = As<GpuCmdDispatch>(header);
      context->Dispatch(c.x, c.y, c.z);
      break;
    }
    case GpuCommandId::kEnd:
      context->End(As<GpuCmdSetObject<GpuQuery>>(header).object);
      break;
    case GpuCommandId::kGSSetShader:
      context->GSSetShader(As<GpuCmdSetObject<GpuGeometryShader>>(header).object);
      break;
    case GpuCommandId::kSOSetTargets: {
      const auto& c = As<GpuCmdSOSetTargets>(header);
      context->SOSetTargets(c.count, c.Buffers(), c.Offsets());
      break;
    }
  }
}

}  // namespace platform
