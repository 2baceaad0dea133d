#pragma once
// Frame memory. Every thread that records drawing owns a KtDynamicPacket, which
// hands out 16-byte aligned pieces of chunks taken from the server's current
// pool. The server owns three pools and moves to the next one at every end of
// frame, so a block stays valid for the frame it was taken in and the two
// frames after it. There is no per-block free.
#include <cstdint>
#include <mutex>

#include "kernel/weak_singleton.h"

class KtDynamicPacket;

// Link of one packet in the server's list.
struct KtDynamicPacketNode {
  KtDynamicPacketNode* previous = nullptr;
  KtDynamicPacketNode* next = nullptr;
  KtDynamicPacket* owner = nullptr;
};

struct KtDynamicPacketList {
  KtDynamicPacketNode* first = nullptr;
  KtDynamicPacketNode* last = nullptr;
  int32_t count = 0;
};

// The list operations without any lock. Append sets the node's owner and links
// it after the last node. Remove passes over a node that is not in the list.
void KtDynamicPacketListAppend(KtDynamicPacketList* list, KtDynamicPacketNode* node, KtDynamicPacket* owner);
void KtDynamicPacketListRemove(KtDynamicPacketList* list, KtDynamicPacketNode* node);

constexpr int32_t kKtDynamicPacketPoolCount = 3;

// Creation record of the server.
struct KtDynamicPacketServerParameters {
  void* const* pools;  // base of each pool
  int32_t pool_count;  // 1 to kKtDynamicPacketPoolCount
  int32_t pool_size;   // bytes of each pool
};

class KtDynamicPacketServer : public KtInterfaceWeakSingleton<KtDynamicPacketServer> {
 public:
  // Pools that belong to the caller; they must outlive the server.
  explicit KtDynamicPacketServer(const KtDynamicPacketServerParameters& parameters);
  // Takes one block of three pools from the "Main" heap (pool size rounded up
  // to 16). When the heap cannot give it, the server hands out nothing.
  explicit KtDynamicPacketServer(int32_t pool_size);
  ~KtDynamicPacketServer() override;

  // A block of `size` bytes rounded up to 16 from the top of the current pool,
  // or null when the pool cannot hold it (reported once per frame).
  void* AllocBlock(uint64_t size);

  // Every packet forgets its chunk, then the next pool becomes the current one.
  void EndFrame();
  // The first half of EndFrame alone.
  void ResetPackets();
  // The pool at the current index becomes the current pool, emptied.
  void SelectPool();

  // Writes one byte in every page of the top `bytes` of each pool (frames take
  // their blocks from the top down), keeping what the bytes hold, so that the
  // first frames that use that much memory do not stop for page faults.
  // Returns the number of pages touched.
  int64_t PreTouch(int64_t bytes);
  // The same spread over the ends of frame: each EndFrame touches up to
  // `pages_per_frame` more pages of the pool it makes current (all of it is
  // free then), until the top `bytes` of every pool are touched. 0 stops it.
  void SetPreTouch(int64_t bytes, int32_t pages_per_frame);
  // Bytes from the top of pool `index` touched so far.
  int64_t touched_size(int32_t index) const {
    return index >= 0 && index < pool_count_ ? touched_[index] : 0;
  }

  void* GetPool(int32_t index) const;
  // Bytes taken from the current pool so far.
  int64_t GetUsedSize() const;

  // The list lock (registration and the end-of-frame reset take it).
  void Lock() { list_lock_.lock(); }
  void Unlock() { list_lock_.unlock(); }
  void Sync() {
    Lock();
    Unlock();
  }

  // Registration of packets, under the list lock.
  void Register(KtDynamicPacket* packet);
  void Unregister(KtDynamicPacket* packet);
  const KtDynamicPacketList& packets() const { return packets_; }

  int32_t pool_count() const { return pool_count_; }
  int32_t pool_size() const { return pool_size_; }
  int32_t pool_index() const { return pool_index_; }
  const char* base() const { return base_; }
  const char* end() const { return end_; }
  const char* top() const { return top_; }
  // Number of requests refused because the pool was exhausted, since creation.
  int64_t exhausted_count() const { return exhausted_count_; }
  // The most bytes any one frame took from its pool (updated at the end of frame).
  int64_t high_water() const { return high_water_; }

 private:
  void _Init(void* const* pools, int32_t pool_count, int32_t pool_size);
  void _SelectPoolLocked();
  int64_t _TouchLocked(int32_t index, int64_t bytes, int64_t max_pages);

  KtDynamicPacketList packets_;
  std::mutex list_lock_;
  void* pools_[kKtDynamicPacketPoolCount] = {};
  int32_t pool_count_ = 0;
  int32_t pool_size_ = 0;
  int32_t pool_index_ = 0;
  std::mutex alloc_lock_;
  char* base_ = nullptr;
  char* end_ = nullptr;
  char* top_ = nullptr;
  void* owned_block_ = nullptr;
  int64_t exhausted_count_ = 0;
  int64_t high_water_ = 0;
  int32_t exhaustion_logged_ = 0;  // the current frame's exhaustion was reported
  int64_t touched_[kKtDynamicPacketPoolCount] = {};
  int64_t touch_target_ = 0;
  int32_t touch_pages_per_frame_ = 0;
};

class KtDynamicPacket {
 public:
  // `name` is not copied. Registers the packet with the server, when there is one.
  KtDynamicPacket(const char* name, int32_t chunk_size);
  virtual ~KtDynamicPacket();
  KtDynamicPacket(const KtDynamicPacket&) = delete;
  KtDynamicPacket& operator=(const KtDynamicPacket&) = delete;

  // A 16-byte aligned block of `size` rounded up to 16 bytes, or null when the
  // frame's pool is exhausted (callers skip their work). Requests larger than
  // a quarter of the chunk come straight from the pool. Takes no lock unless
  // the chunk must be refilled. The common case is inline: a draw's
  // recording asks for about ten blocks.
  void* Alloc(uint64_t size) {
    if (size < static_cast<uint64_t>(bytes_left_)) {  // so the rounding cannot wrap
      const uint64_t n = (size + 15) & ~uint64_t{15};
      if (n <= static_cast<uint64_t>(bytes_left_) && n <= static_cast<uint64_t>(chunk_size_ / 4)) {
        char* result = position_;
        position_ += n;
        bytes_left_ -= static_cast<int32_t>(n);
        return result;
      }
    }
    return _AllocSlow(size);
  }
  // Forgets the chunk.
  void Reset() {
    position_ = nullptr;
    bytes_left_ = 0;
  }

  const char* name() const { return name_; }
  int32_t chunk_size() const { return chunk_size_; }
  const char* position() const { return position_; }
  int32_t bytes_left() const { return bytes_left_; }
  KtDynamicPacketNode* node() { return &node_; }

 private:
  void* _AllocSlow(uint64_t size);

  KtDynamicPacketNode node_;
  const char* name_;
  int32_t chunk_size_;
  char* position_ = nullptr;
  int32_t bytes_left_ = 0;
};
