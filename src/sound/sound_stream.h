#pragma once
// The byte feed of one HCA voice: a ring of stream bytes in feeding order
// (after the loop end block it continues with the loop start block). A wave
// bank in memory is copied in by the voice itself when it needs bytes; a
// streamed bank's file is read by the streamer thread ahead of the mix, so the
// mix never waits on a file read.
//
// Threads: one producer (the streamer, or the owning voice when nothing streams
// for it) and one consumer (the voice). Head and tail are atomic counters. The
// feed is reference counted: the voice and the streamer each hold one, so a
// voice may go at any time, even while its bytes are being read; the streamer
// drops a detached feed when it next looks at it.
#include <atomic>
#include <cstdint>

class AwbHandle;

class SoundStream {
 public:
  static constexpr uint32_t kRingSize = 64 * 1024;  // a power of two (the counters wrap)

  // Null when memory runs out. `memory` (when not null) must outlive the feed;
  // otherwise `bank` is read at `position` (and must outlive every read: see
  // SoundStreamerFence).
  static SoundStream* Create(const uint8_t* memory, AwbHandle* bank, uint64_t position, uint32_t size);
  void AddRef() { refs_.fetch_add(1, std::memory_order_relaxed); }
  void Release();

  // Copies `n` stream bytes at `offset` now (the header); the number copied, -1 on failure.
  int64_t FetchNow(uint64_t offset, uint8_t* out, uint32_t n);
  // The feeding order: bytes from `start` up to `end`, then [loop_begin, loop_end)
  // over and over when `looping`. Set once; bytes are fed only after it.
  void SetFeed(uint64_t start, uint64_t end, bool looping, uint64_t loop_begin, uint64_t loop_end);

  // The HCA header read by the producer (before the feed is set): asked for
  // before the feed goes to the streamer; then pending until in or failed.
  enum HeaderState : int32_t { kHeaderNone, kHeaderPending, kHeaderIn, kHeaderFailed };
  void RequestHeader(bool on) { header_state_.store(on ? kHeaderPending : kHeaderNone, std::memory_order_relaxed); }
  int32_t GetHeaderState() const { return header_state_.load(std::memory_order_acquire); }
  // The header's bytes once kHeaderIn (owned by the feed).
  const uint8_t* GetHeader() const { return header_; }
  int32_t GetHeaderSize() const { return header_size_; }

  // ---- Producer ----
  // Tops the ring up (one read at most). True when bytes came in or the feed ended.
  bool Fill();
  // True when the ring has room for a read and more bytes are to come.
  bool WantsData() const;
  // Fill by the consumer when the streamer does not (a file read goes through the read lock).
  bool FillHere();

  // ---- Consumer ----
  // Read `done` first (acquire): once it is true, the head no longer moves.
  bool IsDone() const { return done_.load(std::memory_order_acquire); }
  bool IsFailed() const { return failed_.load(std::memory_order_acquire); }
  uint32_t Available() const {
    return head_.load(std::memory_order_acquire) - tail_.load(std::memory_order_relaxed);
  }
  const uint8_t* Ring() const { return ring_; }
  uint32_t TailIndex() const { return tail_.load(std::memory_order_relaxed) % kRingSize; }
  void Consume(uint32_t n) { tail_.fetch_add(n, std::memory_order_release); }
  int64_t GetReadErrors() const { return read_errors_.load(std::memory_order_relaxed); }
  bool IsStreamed() const { return bank_ != nullptr; }

  // The streamer fills this feed (false: the consumer fills it itself).
  std::atomic<bool> by_streamer{false};
  // The voice is gone: the streamer drops the feed without reading for it.
  std::atomic<bool> detached{false};

 private:
  SoundStream() = default;
  ~SoundStream();
  int64_t _Read(uint64_t offset, uint8_t* out, uint32_t n);
  void _ReadHeader();

  std::atomic<int32_t> refs_{1};
  const uint8_t* memory_ = nullptr;
  AwbHandle* bank_ = nullptr;
  uint64_t position_ = 0;
  uint32_t size_ = 0;

  // Producer side.
  uint64_t fetch_ = 0;
  uint64_t end_ = 0;
  bool looping_ = false;
  uint64_t loop_begin_ = 0;
  uint64_t loop_end_ = 0;
  std::atomic<bool> feed_set_{false};  // the fields above are set (by the consumer)
  std::atomic<int32_t> header_state_{kHeaderNone};
  uint8_t* header_ = nullptr;
  int32_t header_size_ = 0;

  uint8_t* ring_ = nullptr;
  std::atomic<uint32_t> head_{0};  // bytes written, ever
  std::atomic<uint32_t> tail_{0};  // bytes consumed, ever
  std::atomic<bool> done_{false};
  std::atomic<bool> failed_{false};
  std::atomic<int64_t> read_errors_{0};
};

// ---- The streamer thread -----------------------------------------------------
// Started with the library, stopped when it ends. Every read of a streamed
// bank's file goes through the streamer's read lock, so a bank is read once at
// a time, and a bank may be freed once SoundStreamerFence returned after its
// voices were detached.
bool SoundStreamerStart();
void SoundStreamerStop();
// Hands a streamed feed to the streamer (which takes a reference). False when
// the streamer is not running: the consumer fills it then.
bool SoundStreamerAdd(SoundStream* stream);
// Asks the streamer to look at its feeds soon (never blocks).
void SoundStreamerWake();
// Waits for a read in flight to end (a detached feed's bank is not read after).
void SoundStreamerFence();
// How many times the streamer has woken to look at its feeds (it sleeps while
// no voice asks for bytes).
uint64_t SoundStreamerLooks();
