#include "sound/sound_stream.h"

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include "formats/awb_bank.h"
#include "formats/hca_header.h"
#include "platform/thread.h"
#include "sound/sound_library.h"

namespace {

struct Streamer {
  std::mutex lock;             // the feed list and the run state (never held while reading)
  std::mutex read_lock;        // held around every read of a bank file
  std::condition_variable wake;
  std::atomic<bool> poke{false};
  std::atomic<uint64_t> looks{0};
  std::vector<SoundStream*> feeds;  // one reference each
  platform::Thread* thread = nullptr;
  bool running = false;
  bool stop = false;

  // A program that ends without shutting the sound system down still ends
  // cleanly: the thread is stopped and joined here, at exit.
  ~Streamer() {
    {
      std::lock_guard<std::mutex> guard(lock);
      stop = true;
    }
    wake.notify_all();
    if (thread != nullptr) {
      platform::JoinThread(thread);
      platform::CloseThread(thread);
    }
  }
};

Streamer& TheStreamer() {
  static Streamer streamer;
  return streamer;
}

int32_t StreamerMain(void* /*unused*/) {
  Streamer& s = TheStreamer();
  std::vector<SoundStream*> work;
  for (;;) {
    {
      std::unique_lock<std::mutex> lock(s.lock);
      // Sleeps until asked: a voice whose ring wants bytes, a new feed, a
      // detached one or the stop all poke (see SoundStreamerWake for why no
      // poke is missed). A feed whose ring is full asks again when it drains.
      s.wake.wait(lock, [&] { return s.stop || s.poke.load(std::memory_order_acquire); });
      if (s.stop) return 0;
      s.poke.store(false, std::memory_order_relaxed);
      s.looks.fetch_add(1, std::memory_order_relaxed);
      // Detached feeds go; the others are worked on outside the lock.
      size_t keep = 0;
      for (SoundStream* feed : s.feeds) {
        if (feed->detached.load(std::memory_order_acquire)) {
          feed->Release();
        } else {
          s.feeds[keep++] = feed;
        }
      }
      s.feeds.resize(keep);
      work.clear();
      for (SoundStream* feed : s.feeds) {
        if (!feed->WantsData()) continue;
        feed->AddRef();
        work.push_back(feed);
      }
    }
    // Rounds over the feeds that want data, one read each per round, until
    // every ring is topped up (so a long read of one does not starve the rest).
    bool again = true;
    while (again && !work.empty()) {
      again = false;
      for (SoundStream* feed : work) {
        std::lock_guard<std::mutex> read(s.read_lock);
        if (feed->detached.load(std::memory_order_acquire) || !feed->WantsData()) continue;
        feed->Fill();
        if (feed->WantsData()) again = true;
      }
      std::lock_guard<std::mutex> lock(s.lock);
      if (s.stop) break;
    }
    for (SoundStream* feed : work) feed->Release();
    work.clear();
  }
}

}  // namespace

SoundStream* SoundStream::Create(const uint8_t* memory, AwbHandle* bank, uint64_t position, uint32_t size) {
  if ((memory == nullptr) == (bank == nullptr) || size == 0) return nullptr;
  auto* stream = new (std::nothrow) SoundStream;
  if (stream == nullptr) return nullptr;
  stream->ring_ = static_cast<uint8_t*>(SoundAllocate(kRingSize));
  if (stream->ring_ == nullptr) {
    delete stream;
    return nullptr;
  }
  stream->memory_ = memory;
  stream->bank_ = bank;
  stream->position_ = position;
  stream->size_ = size;
  return stream;
}

SoundStream::~SoundStream() {
  SoundFree(ring_);
  SoundFree(header_);
}

void SoundStream::Release() {
  if (refs_.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
}

int64_t SoundStream::_Read(uint64_t offset, uint8_t* out, uint32_t n) {
  if (offset >= size_) return 0;
  if (n > size_ - offset) n = static_cast<uint32_t>(size_ - offset);
  if (memory_ != nullptr) {
    std::memcpy(out, memory_ + offset, n);
    return n;
  }
  const int64_t got = bank_->Read(position_ + offset, out, n);
  if (got < 0) read_errors_.fetch_add(1, std::memory_order_relaxed);
  return got;
}

int64_t SoundStream::FetchNow(uint64_t offset, uint8_t* out, uint32_t n) {
  if (memory_ != nullptr) return _Read(offset, out, n);
  std::lock_guard<std::mutex> read(TheStreamer().read_lock);
  return _Read(offset, out, n);
}

void SoundStream::SetFeed(uint64_t start, uint64_t end, bool looping, uint64_t loop_begin, uint64_t loop_end) {
  fetch_ = start;
  end_ = end;
  looping_ = looping;
  loop_begin_ = loop_begin;
  loop_end_ = loop_end;
  feed_set_.store(true, std::memory_order_release);
}

void SoundStream::_ReadHeader() {
  // Its size first, then the whole of it.
  int32_t state = kHeaderFailed;
  uint8_t probe[8];
  int32_t size = 0;
  if (_Read(0, probe, sizeof(probe)) == static_cast<int64_t>(sizeof(probe)) &&
      HcaHeader::ProbeSize(probe, sizeof(probe), &size) == kHcaHeaderOk && size >= 8 &&
      static_cast<uint32_t>(size) <= size_) {
    header_ = static_cast<uint8_t*>(SoundAllocate(static_cast<uint32_t>(size)));
    if (header_ != nullptr && _Read(0, header_, static_cast<uint32_t>(size)) == size) {
      header_size_ = size;
      state = kHeaderIn;
    }
  }
  header_state_.store(state, std::memory_order_release);
}

bool SoundStream::WantsData() const {
  if (header_state_.load(std::memory_order_relaxed) == kHeaderPending) return true;
  if (!feed_set_.load(std::memory_order_acquire) || done_.load(std::memory_order_relaxed)) return false;
  const uint32_t fill = head_.load(std::memory_order_relaxed) - tail_.load(std::memory_order_acquire);
  // Memory feeds top up at half; file reads wait for a worthwhile piece of room.
  return fill <= (memory_ != nullptr ? kRingSize / 2 : kRingSize - kRingSize / 4);
}

bool SoundStream::Fill() {
  if (header_state_.load(std::memory_order_relaxed) == kHeaderPending) {
    _ReadHeader();
    return true;
  }
  if (!feed_set_.load(std::memory_order_acquire) || done_.load(std::memory_order_relaxed)) return false;
  for (;;) {
    const uint64_t end = looping_ ? loop_end_ : end_;
    if (fetch_ >= end) {
      if (looping_) {
        fetch_ = loop_begin_;
        continue;
      }
      done_.store(true, std::memory_order_release);
      return true;
    }
    const uint32_t head = head_.load(std::memory_order_relaxed);
    const uint32_t fill = head - tail_.load(std::memory_order_acquire);
    if (fill >= kRingSize) return false;
    const uint32_t write_at = head % kRingSize;
    uint32_t room = kRingSize - fill;
    if (room > kRingSize - write_at) room = kRingSize - write_at;
    if (room > end - fetch_) room = static_cast<uint32_t>(end - fetch_);
    const int64_t got = _Read(fetch_, ring_ + write_at, room);
    if (got <= 0 || got > room) {
      // A failed or short read ends the sound here rather than feeding garbage.
      if (got < 0) failed_.store(true, std::memory_order_release);
      done_.store(true, std::memory_order_release);
      return true;
    }
    fetch_ += static_cast<uint64_t>(got);
    head_.store(head + static_cast<uint32_t>(got), std::memory_order_release);
    // Memory feeds fill to the top at once; a file feed gives back the thread after one read.
    if (memory_ == nullptr) return true;
  }
}

bool SoundStream::FillHere() {
  if (memory_ != nullptr) return Fill();
  std::lock_guard<std::mutex> read(TheStreamer().read_lock);
  return Fill();
}

bool SoundStreamerStart() {
  Streamer& s = TheStreamer();
  std::lock_guard<std::mutex> lock(s.lock);
  if (s.running) return true;
  s.stop = false;
  s.thread = platform::CreateSuspendedThread(0, &StreamerMain, nullptr, "sound_streamer");
  if (s.thread == nullptr) return false;
  platform::ResumeThread(s.thread);
  s.running = true;
  return true;
}

void SoundStreamerStop() {
  Streamer& s = TheStreamer();
  platform::Thread* thread = nullptr;
  {
    std::lock_guard<std::mutex> lock(s.lock);
    if (!s.running) return;
    s.stop = true;
    s.running = false;
    thread = s.thread;
    s.thread = nullptr;
  }
  s.wake.notify_all();
  platform::JoinThread(thread);
  platform::CloseThread(thread);
  // Feeds still alive are filled by their voices from now on.
  std::lock_guard<std::mutex> lock(s.lock);
  for (SoundStream* feed : s.feeds) {
    feed->by_streamer.store(false, std::memory_order_release);
    feed->Release();
  }
  s.feeds.clear();
}

bool SoundStreamerAdd(SoundStream* stream) {
  Streamer& s = TheStreamer();
  {
    std::lock_guard<std::mutex> lock(s.lock);
    if (!s.running || stream == nullptr) return false;
    stream->AddRef();
    stream->by_streamer.store(true, std::memory_order_release);
    s.feeds.push_back(stream);
    s.poke.store(true, std::memory_order_release);
  }
  s.wake.notify_one();
  return true;
}

void SoundStreamerWake() {
  Streamer& s = TheStreamer();
  // Only the first poke since the streamer last looked pays for the lock; the
  // others find it already set. Taking the lock orders the poke after the
  // streamer's check (it then sleeps already, and the notify reaches it) or
  // before it (it sees the poke), so no wake-up is lost.
  if (s.poke.exchange(true, std::memory_order_acq_rel)) return;
  { std::lock_guard<std::mutex> guard(s.lock); }
  s.wake.notify_one();
}

void SoundStreamerFence() {
  std::lock_guard<std::mutex> read(TheStreamer().read_lock);
}

uint64_t SoundStreamerLooks() { return TheStreamer().looks.load(std::memory_order_relaxed); }
