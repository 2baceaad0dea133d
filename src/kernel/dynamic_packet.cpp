#include "kernel/dynamic_packet.h"

#include <cstdint>

#include "kernel/heap.h"
#include "kernel/log.h"

namespace {

constexpr uint64_t kAlign = 16;

// Rounds up to 16; sizes that would wrap stay out of reach of any pool.
uint64_t RoundUp16(uint64_t size) {
  if (size > UINT64_MAX - (kAlign - 1)) return UINT64_MAX & ~(kAlign - 1);
  return (size + kAlign - 1) & ~(kAlign - 1);
}

char* AlignDown16(char* p) { return reinterpret_cast<char*>(reinterpret_cast<uintptr_t>(p) & ~uintptr_t{kAlign - 1}); }

}  // namespace

void KtDynamicPacketListAppend(KtDynamicPacketList* list, KtDynamicPacketNode* node, KtDynamicPacket* owner) {
  node->owner = owner;
  node->next = nullptr;
  node->previous = list->last;
  if (list->last != nullptr) {
    list->last->next = node;
  } else {
    list->first = node;
  }
  list->last = node;
  ++list->count;
}

void KtDynamicPacketListRemove(KtDynamicPacketList* list, KtDynamicPacketNode* node) {
  // A node without a previous link is in the list only as its first node.
  if (node->previous == nullptr && list->first != node) return;
  if (node->previous != nullptr) {
    node->previous->next = node->next;
  } else {
    list->first = node->next;
  }
  if (node->next != nullptr) {
    node->next->previous = node->previous;
  } else {
    list->last = node->previous;
  }
  node->previous = nullptr;
  node->next = nullptr;
  --list->count;
}

KtDynamicPacketServer::KtDynamicPacketServer(const KtDynamicPacketServerParameters& parameters) {
  _Init(parameters.pools, parameters.pool_count, parameters.pool_size);
}

KtDynamicPacketServer::KtDynamicPacketServer(int32_t pool_size) {
  void* pools[kKtDynamicPacketPoolCount] = {};
  int64_t size = pool_size > 0 ? static_cast<int64_t>(RoundUp16(static_cast<uint64_t>(pool_size))) : 0;
  if (size > INT32_MAX) size = 0;
  if (size > 0) {
    owned_block_ = KtHeapAlloc(kKtHeapMain, static_cast<uint64_t>(size) * kKtDynamicPacketPoolCount, 16, kKtHeapFront);
    if (owned_block_ == nullptr) {
      KtLog(KtLogLevel::kError, "dynamic_packet: no memory for %d pools of %lld bytes", kKtDynamicPacketPoolCount,
            static_cast<long long>(size));
    }
  }
  if (owned_block_ != nullptr) {
    for (int32_t i = 0; i < kKtDynamicPacketPoolCount; ++i) pools[i] = static_cast<char*>(owned_block_) + i * size;
  } else {
    size = 0;
  }
  _Init(pools, kKtDynamicPacketPoolCount, static_cast<int32_t>(size));
}

void KtDynamicPacketServer::_Init(void* const* pools, int32_t pool_count, int32_t pool_size) {
  // A bad record leaves the server with pools that serve nothing.
  if (pools == nullptr || pool_count <= 0 || pool_size < 0) {
    pool_count = pools == nullptr || pool_count <= 0 ? 1 : pool_count;
    pool_size = 0;
  }
  if (pool_count > kKtDynamicPacketPoolCount) pool_count = kKtDynamicPacketPoolCount;
  for (int32_t i = 0; i < pool_count; ++i) pools_[i] = pools != nullptr ? pools[i] : nullptr;
  pool_count_ = pool_count;
  pool_size_ = pool_size;
  pool_index_ = 0;
  _SelectPoolLocked();
}

KtDynamicPacketServer::~KtDynamicPacketServer() {
  {
    // Packets that outlive the server keep nothing of it.
    std::lock_guard<std::mutex> guard(list_lock_);
    while (packets_.first != nullptr) {
      KtDynamicPacketNode* node = packets_.first;
      if (node->owner != nullptr) node->owner->Reset();
      KtDynamicPacketListRemove(&packets_, node);
    }
  }
  if (owned_block_ != nullptr) KtHeapFree(owned_block_);
}

void KtDynamicPacketServer::_SelectPoolLocked() {
  base_ = static_cast<char*>(pools_[pool_index_]);
  if (base_ == nullptr) {
    end_ = top_ = nullptr;
  } else {
    end_ = base_ + pool_size_;
    // Caller memory of any size still gives 16-byte aligned blocks.
    top_ = AlignDown16(end_);
    if (top_ < base_) top_ = base_;
  }
  exhaustion_logged_ = 0;
}

void* KtDynamicPacketServer::AllocBlock(uint64_t size) {
  const uint64_t n = RoundUp16(size);
  std::lock_guard<std::mutex> guard(alloc_lock_);
  if (base_ == nullptr || n > static_cast<uint64_t>(top_ - base_)) {
    ++exhausted_count_;
    if (!exhaustion_logged_) {
      exhaustion_logged_ = 1;
      KtLog(KtLogLevel::kWarning,
            "dynamic_packet: frame memory exhausted: %llu bytes asked, %lld of %d left in pool %d",
            static_cast<unsigned long long>(size), static_cast<long long>(base_ != nullptr ? top_ - base_ : 0),
            pool_size_, pool_index_);
    }
    return nullptr;
  }
  top_ -= n;
  return top_;
}

void KtDynamicPacketServer::ResetPackets() {
  std::lock_guard<std::mutex> guard(list_lock_);
  for (KtDynamicPacketNode* node = packets_.first; node != nullptr; node = node->next) {
    if (node->owner != nullptr) node->owner->Reset();
  }
}

void KtDynamicPacketServer::SelectPool() {
  std::lock_guard<std::mutex> guard(alloc_lock_);
  _SelectPoolLocked();
}

void KtDynamicPacketServer::EndFrame() {
  ResetPackets();
  std::lock_guard<std::mutex> guard(alloc_lock_);
  if (base_ != nullptr && end_ - top_ > high_water_) high_water_ = end_ - top_;
  pool_index_ = (pool_index_ + 1) % pool_count_;
  _SelectPoolLocked();
  // Nothing has been taken from the new pool yet: its pages are free to touch.
  if (touch_pages_per_frame_ > 0) _TouchLocked(pool_index_, touch_target_, touch_pages_per_frame_);
}

int64_t KtDynamicPacketServer::_TouchLocked(int32_t index, int64_t bytes, int64_t max_pages) {
  // Every page size in use is a multiple of this one.
  constexpr int64_t kPage = 4096;
  char* base = static_cast<char*>(pools_[index]);
  if (base == nullptr || pool_size_ <= 0) return 0;
  if (bytes > pool_size_) bytes = pool_size_;
  int64_t pages = 0;
  // A write maps the page for good (a read alone would map the shared zero
  // page); the byte keeps its value.
  while (touched_[index] < bytes && pages < max_pages) {
    volatile char* byte = base + (pool_size_ - 1 - touched_[index]);
    *byte = *byte;
    touched_[index] += kPage < bytes - touched_[index] ? kPage : bytes - touched_[index];
    ++pages;
  }
  return pages;
}

int64_t KtDynamicPacketServer::PreTouch(int64_t bytes) {
  if (bytes <= 0) return 0;
  std::lock_guard<std::mutex> guard(alloc_lock_);
  int64_t pages = 0;
  for (int32_t i = 0; i < pool_count_; ++i) pages += _TouchLocked(i, bytes, INT64_MAX);
  return pages;
}

void KtDynamicPacketServer::SetPreTouch(int64_t bytes, int32_t pages_per_frame) {
  std::lock_guard<std::mutex> guard(alloc_lock_);
  touch_target_ = bytes > 0 ? bytes : 0;
  touch_pages_per_frame_ = pages_per_frame > 0 ? pages_per_frame : 0;
}

void* KtDynamicPacketServer::GetPool(int32_t index) const {
  if (index < 0 || index >= pool_count_) return nullptr;
  return pools_[index];
}

int64_t KtDynamicPacketServer::GetUsedSize() const { return base_ != nullptr ? end_ - top_ : 0; }

void KtDynamicPacketServer::Register(KtDynamicPacket* packet) {
  std::lock_guard<std::mutex> guard(list_lock_);
  KtDynamicPacketListAppend(&packets_, packet->node(), packet);
}

void KtDynamicPacketServer::Unregister(KtDynamicPacket* packet) {
  std::lock_guard<std::mutex> guard(list_lock_);
  KtDynamicPacketListRemove(&packets_, packet->node());
}

KtDynamicPacket::KtDynamicPacket(const char* name, int32_t chunk_size)
    : name_(name),
      chunk_size_(chunk_size <= 0           ? 0
                  : chunk_size > 0x7FFFFFF0 ? 0x7FFFFFF0
                                            : static_cast<int32_t>(RoundUp16(static_cast<uint64_t>(chunk_size)))) {
  if (KtDynamicPacketServer* server = KtDynamicPacketServer::GetInstance()) server->Register(this);
}

KtDynamicPacket::~KtDynamicPacket() {
  if (KtDynamicPacketServer* server = KtDynamicPacketServer::GetInstance()) server->Unregister(this);
}

void* KtDynamicPacket::_AllocSlow(uint64_t size) {
  const uint64_t n = RoundUp16(size);
  KtDynamicPacketServer* server = KtDynamicPacketServer::GetInstance();
  if (n > static_cast<uint64_t>(chunk_size_ / 4)) {
    // Large requests would waste most of a chunk: the pool serves them directly.
    return server != nullptr ? server->AllocBlock(n) : nullptr;
  }
  if (static_cast<uint64_t>(bytes_left_) < n) {
    // The rest of the old chunk is abandoned.
    position_ =
        server != nullptr ? static_cast<char*>(server->AllocBlock(static_cast<uint64_t>(chunk_size_))) : nullptr;
    bytes_left_ = position_ != nullptr ? chunk_size_ : 0;
    if (position_ == nullptr) return nullptr;
  }
  char* result = position_;
  position_ += n;
  bytes_left_ -= static_cast<int32_t>(n);
  return result;
}
