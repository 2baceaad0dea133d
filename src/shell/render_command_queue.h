#pragma once
// The one hand-over from the logic thread (and any other non-window thread) to
// the window thread: posted commands run, in posting order, at the start of the
// window thread's next frame once their logic frame has been published and its
// 60 Hz wait has ended. Payloads are copied into a bump arena that wraps, so a
// post allocates nothing.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>

class RenderCommandQueue {
 public:
  using Function = void (*)(void* payload);

  static constexpr int32_t kRingSize = 0x3000;
  static constexpr size_t kArenaSize = 0xC0000;
  static constexpr size_t kAlignment = 16;

  // The program's queue; it lives from process start and is never torn down.
  static RenderCommandQueue& Instance();

  RenderCommandQueue() = default;
  RenderCommandQueue(const RenderCommandQueue&) = delete;
  RenderCommandQueue& operator=(const RenderCommandQueue&) = delete;

  // On the window thread: runs function(payload) at once, ahead of anything
  // queued. Elsewhere: queues it. size 0 hands `payload` through unchanged;
  // size > 0 copies the bytes now, so the caller may reuse its buffer. Sleeps
  // while the ring or the arena is full, until the window thread drains. Returns false, queueing
  // nothing, when a payload is not smaller than the arena (after raising the
  // fatal report) or when shutdown was requested while the post had to wait.
  bool Post(Function function, const void* payload, size_t size);

  // Logic thread, once per logic frame: adds this frame's posts to the published
  // count.
  void Publish();
  // Posts the marker that ends a logic frame: it carries the current logic
  // frame counter and stores it as the executed frame marker when it runs.
  bool PostFrameMarker();
  // Logic thread, after its 60 Hz wait.
  void AdvanceLogicFrame() { logic_frame_counter_.fetch_add(1); }

  // Window thread, at the start of its frame: runs the published commands of
  // every logic frame whose wait has ended. Returns how many ran.
  int32_t Drain();

  // Window thread, once every other poster has ended (a game taken apart for
  // another in the same process): runs every command still queued, published
  // or not, in posting order, so that none of them runs in the next game with
  // objects that went with this one. Returns how many ran.
  int32_t DrainAll();

  // Quitting: posters stop waiting for room and give up, so nothing hangs on a
  // window thread that no longer drains.
  void RequestShutdown() {
    shutting_down_.store(true);
    _RoomMade();
  }
  // A game started again in the same process (the tests) posts as before.
  void CancelShutdown() { shutting_down_.store(false); }
  bool IsShuttingDown() const { return shutting_down_.load(); }

  // Which thread runs commands at once. 0 (the default) means the engine's
  // primary thread; tests name a thread of their own.
  void SetWindowThreadId(uint32_t id) { window_thread_id_.store(id); }

  // Logic frames whose message-window record ran in this window frame.
  void ResetLogicFramesThisWindowFrame() { logic_frames_this_window_frame_.store(0); }
  void CountLogicFrameRun() { logic_frames_this_window_frame_.fetch_add(1); }
  int32_t logic_frames_this_window_frame() const { return logic_frames_this_window_frame_.load(); }

  // For inspection.
  int32_t write_index() const;
  int32_t read_index() const { return read_index_; }
  int32_t this_frame_count() const;
  int32_t published_count() const;
  uint64_t logic_frame_counter() const { return logic_frame_counter_.load(); }
  uint64_t executed_frame_marker() const { return executed_frame_marker_.load(); }
  // Arena offsets; the read offset is kArenaSize until something was read.
  size_t arena_write_offset() const;
  size_t arena_read_offset() const { return read_offset_.load(); }
  const uint8_t* arena() const { return arena_; }

 private:
  struct Entry {
    Function function;
    void* payload;
    bool in_arena;  // the payload is a copy in the arena, guarded by the read offset
  };

  bool _OnWindowThread() const;
  // Window thread: runs the command at the read index and moves past it.
  void _RunNext();
  // Sleeps until a drain (or the shutdown) after which `room` may hold; the
  // bounded wait only guards against a window thread that stopped draining.
  template <typename Room>
  void _WaitForRoom(Room room);
  // Wakes the posters waiting for room.
  void _RoomMade();
  bool _RingFull() const;
  bool _ArenaBusy(size_t begin, size_t end) const;
  // Under the queue lock: where a payload of `size` bytes goes; false on shutdown.
  bool _ReserveArena(size_t size, size_t* offset);

  alignas(kAlignment) uint8_t arena_[kArenaSize] = {};
  Entry ring_[kRingSize] = {};

  mutable std::mutex queue_lock_;          // write index, arena write offset, this frame's count
  mutable std::mutex frame_counter_lock_;  // published count
  int32_t write_index_ = 0;
  size_t write_offset_ = 0;
  std::atomic<int32_t> this_frame_count_{0};  // raised under the queue lock
  int32_t published_count_ = 0;
  int32_t read_index_ = 0;  // window thread only
  // Offset of the oldest arena copy that may still be read. The window thread
  // moves it as it runs commands; a poster sets it only while no copy is live
  // (then the window thread cannot be reading the arena). Posters read it
  // without the lock: a stale value only costs one more millisecond.
  std::atomic<size_t> read_offset_{kArenaSize};
  // Arena copies not yet run: with none, the read offset guards nothing.
  std::atomic<int32_t> live_payloads_{0};
  std::atomic<uint64_t> logic_frame_counter_{0};
  // "No marker run yet": one below logic frame 0, so that frame 0's commands run
  // as soon as its wait ends (a zero here would hold them back a frame).
  std::atomic<uint64_t> executed_frame_marker_{UINT64_MAX};
  std::atomic<int32_t> logic_frames_this_window_frame_{0};
  std::atomic<uint32_t> window_thread_id_{0};
  std::atomic<bool> shutting_down_{false};
  // Posters asleep for room, and the drains they wait for.
  std::mutex room_lock_;
  std::condition_variable room_made_;
  std::atomic<int32_t> room_waiters_{0};
  uint64_t drains_ = 0;  // under room_lock_
};
