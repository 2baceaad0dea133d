#include "shell/render_command_queue.h"

#include <chrono>
#include <climits>
#include <cstring>
#include <new>

#include "kernel/error_report.h"
#include "kernel/thread.h"
#include "platform/thread.h"

namespace {

const char kSourceFile[] = "render_command_queue";

// A poster waiting for room looks again after this long even without a drain.
constexpr int32_t kRoomWaitGuardMilliseconds = 100;

KtErrorCategoryEntry g_post_category("RenderCommandQueue::Post()");

size_t AlignUp(size_t offset, size_t alignment) { return (offset + alignment - 1) & ~(alignment - 1); }

}  // namespace

RenderCommandQueue& RenderCommandQueue::Instance() {
  // Static storage, never destroyed: a thread may still post while the process exits.
  alignas(RenderCommandQueue) static unsigned char storage[sizeof(RenderCommandQueue)];
  static RenderCommandQueue* queue = new (storage) RenderCommandQueue();
  return *queue;
}

bool RenderCommandQueue::_OnWindowThread() const {
  uint32_t id = window_thread_id_.load();
  return id == 0 ? IsPrimaryThread() : KtGetCurrentThreadId() == id;
}

bool RenderCommandQueue::_RingFull() const {
  std::lock_guard<std::mutex> counters(frame_counter_lock_);
  return published_count_ + this_frame_count_.load() >= kRingSize;
}

bool RenderCommandQueue::_ArenaBusy(size_t begin, size_t end) const {
  if (live_payloads_.load() == 0) return false;  // a stale read offset guards nothing
  size_t read = read_offset_.load();
  return read >= begin && read < end;
}

bool RenderCommandQueue::_ReserveArena(size_t size, size_t* offset) {
  size_t old = write_offset_;
  size_t at = AlignUp(old, kAlignment);
  if (at + size > kArenaSize) {
    // The reader is still in the tail of the previous lap: the start holds
    // commands it has not reached yet.
    while (_ArenaBusy(old, kArenaSize)) {
      if (IsShuttingDown()) return false;
      _WaitForRoom([&] { return !_ArenaBusy(old, kArenaSize); });
    }
    at = 0;  // the tail is skipped in this lap
  }
  while (_ArenaBusy(at, at + size)) {
    if (IsShuttingDown()) return false;
    _WaitForRoom([&] { return !_ArenaBusy(at, at + size); });
  }
  *offset = at;
  return true;
}

bool RenderCommandQueue::Post(Function function, const void* payload, size_t size) {
  if (_OnWindowThread()) {
    function(const_cast<void*>(payload));
    return true;
  }
  if (size >= kArenaSize) {
    // Copying it would run past the arena into whatever follows.
    KtErrorReport report(g_post_category.Get(), static_cast<int32_t>(size > INT32_MAX ? INT32_MAX : size), kSourceFile,
                         __LINE__, "RenderCommandQueue::Post");
    report.SetMessage("Render command payload too large.");
    report.SetDetail("payload of %zu bytes, the arena holds %zu", size, kArenaSize);
    report.Raise();
    return false;
  }
  std::unique_lock<std::mutex> lock(queue_lock_);
  // Tested under the lock: two posters must not both take the last free slot.
  while (_RingFull()) {
    lock.unlock();
    if (IsShuttingDown()) return false;
    _WaitForRoom([&] { return !_RingFull(); });
    lock.lock();
  }
  Entry& entry = ring_[write_index_];
  entry.function = function;
  entry.in_arena = size > 0;
  if (size == 0) {
    entry.payload = const_cast<void*>(payload);
  } else {
    size_t at = 0;
    if (!_ReserveArena(size, &at)) return false;
    std::memcpy(arena_ + at, payload, size);
    entry.payload = arena_ + at;
    write_offset_ = at + size;
    // The first live copy starts the guarded region (also on the first lap,
    // where "nothing read yet" would otherwise guard nothing).
    if (live_payloads_.load() == 0) read_offset_.store(at);
    live_payloads_.fetch_add(1);
  }
  write_index_ = write_index_ + 1 == kRingSize ? 0 : write_index_ + 1;
  this_frame_count_.fetch_add(1);
  return true;
}

template <typename Room>
void RenderCommandQueue::_WaitForRoom(Room room) {
  room_waiters_.fetch_add(1, std::memory_order_seq_cst);
  {
    std::unique_lock<std::mutex> lock(room_lock_);
    // Checked under the lock: a drain after this check notifies this sleeper.
    const uint64_t seen = drains_;
    if (!room() && !IsShuttingDown()) {
      room_made_.wait_for(lock, std::chrono::milliseconds(kRoomWaitGuardMilliseconds),
                          [&] { return drains_ != seen; });
    }
  }
  room_waiters_.fetch_sub(1, std::memory_order_relaxed);
}

void RenderCommandQueue::_RoomMade() {
  // Pairs with the count in _WaitForRoom: a poster counted before this sees
  // the drain's result or is notified.
  std::atomic_thread_fence(std::memory_order_seq_cst);
  if (room_waiters_.load(std::memory_order_relaxed) == 0) return;
  {
    std::lock_guard<std::mutex> lock(room_lock_);
    ++drains_;
  }
  room_made_.notify_all();
}

void RenderCommandQueue::Publish() {
  std::lock_guard<std::mutex> counters(frame_counter_lock_);
  published_count_ += this_frame_count_.exchange(0);
}

bool RenderCommandQueue::PostFrameMarker() {
  uint64_t marker = logic_frame_counter_.load();
  // The marker names its queue through the payload's address range.
  struct Marker {
    static void Run(void* payload) {
      auto* queue = *static_cast<RenderCommandQueue**>(payload);
      uint64_t value = 0;
      std::memcpy(&value, static_cast<uint8_t*>(payload) + sizeof queue, sizeof value);
      queue->executed_frame_marker_.store(value);
    }
  };
  uint8_t bytes[sizeof(RenderCommandQueue*) + sizeof marker];
  RenderCommandQueue* self = this;
  std::memcpy(bytes, &self, sizeof self);
  std::memcpy(bytes + sizeof self, &marker, sizeof marker);
  return Post(&Marker::Run, bytes, sizeof bytes);
}

void RenderCommandQueue::_RunNext() {
  const Entry entry = ring_[read_index_];
  if (entry.in_arena) read_offset_.store(static_cast<size_t>(static_cast<uint8_t*>(entry.payload) - arena_));
  entry.function(entry.payload);
  if (entry.in_arena) live_payloads_.fetch_sub(1);
  read_index_ = read_index_ + 1 == kRingSize ? 0 : read_index_ + 1;
}

int32_t RenderCommandQueue::Drain() {
  const uint64_t target = logic_frame_counter_.load();
  int32_t executed = 0;
  int32_t published = 0;
  for (;;) {
    // Only this drain takes from the count and Publish only adds to it, so
    // it is read again only once what was seen has run (not once a command).
    if (executed >= published) {
      std::lock_guard<std::mutex> counters(frame_counter_lock_);
      published = published_count_;
      if (executed >= published) break;
    }
    // Never run a logic frame whose 60 Hz wait has not ended.
    if (executed_frame_marker_.load() + 1 == target) break;
    _RunNext();
    ++executed;
  }
  {
    std::lock_guard<std::mutex> counters(frame_counter_lock_);
    published_count_ -= executed;
  }
  if (executed > 0) _RoomMade();
  return executed;
}

int32_t RenderCommandQueue::DrainAll() {
  int32_t pending;
  {
    // The thread that posted them has ended: its unfinished frame counts as published.
    std::lock_guard<std::mutex> lock(queue_lock_);
    std::lock_guard<std::mutex> counters(frame_counter_lock_);
    published_count_ += this_frame_count_.exchange(0);
    pending = published_count_;
  }
  for (int32_t i = 0; i < pending; ++i) _RunNext();
  {
    std::lock_guard<std::mutex> counters(frame_counter_lock_);
    published_count_ -= pending;
  }
  if (pending > 0) _RoomMade();
  return pending;
}

int32_t RenderCommandQueue::write_index() const {
  std::lock_guard<std::mutex> lock(queue_lock_);
  return write_index_;
}

int32_t RenderCommandQueue::this_frame_count() const { return this_frame_count_.load(); }

int32_t RenderCommandQueue::published_count() const {
  std::lock_guard<std::mutex> counters(frame_counter_lock_);
  return published_count_;
}

size_t RenderCommandQueue::arena_write_offset() const {
  std::lock_guard<std::mutex> lock(queue_lock_);
  return write_offset_;
}
