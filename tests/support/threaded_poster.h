#pragma once
// The render command queue's part in the game, for tests that play the
// window thread on a thread of their own: posts from any thread, run by the
// window thread at its next frame (RunAll) in posting order. Install it with
// KtSetWindowCommandPoster(&poster) (and null again at the end).
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "kernel/window_command_poster.h"

namespace q7test {

class ThreadedPoster final : public KtWindowCommandPoster {
 public:
  bool Post(Function function, const void* payload, size_t size) override {
    Held held{function, size > 0 ? nullptr : payload, std::vector<uint8_t>(size)};
    if (size > 0) std::memcpy(held.bytes.data(), payload, size);
    const std::lock_guard<std::mutex> hold(lock_);
    held_.push_back(std::move(held));
    return true;
  }
  // Runs what was posted so far; what those commands post waits for the next call.
  void RunAll() {
    std::vector<Held> now;
    {
      const std::lock_guard<std::mutex> hold(lock_);
      now.swap(held_);
    }
    for (Held& held : now)
      held.function(held.pointer != nullptr ? const_cast<void*>(held.pointer) : static_cast<void*>(held.bytes.data()));
  }

 private:
  struct Held {
    Function function;
    const void* pointer;
    std::vector<uint8_t> bytes;
  };
  std::mutex lock_;
  std::vector<Held> held_;
};

// A window thread of the test's own: installs `poster` as the window-command
// poster and runs what is posted every 200 us until Stop (or the end of its
// scope), which runs what is left and takes the poster out again.
class PosterWindowThread {
 public:
  explicit PosterWindowThread(ThreadedPoster& poster) : poster_(poster) {
    KtSetWindowCommandPoster(&poster_);
    thread_ = std::thread([this] {
      while (!done_.load(std::memory_order_acquire)) {
        poster_.RunAll();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      }
    });
  }
  ~PosterWindowThread() { Stop(); }
  PosterWindowThread(const PosterWindowThread&) = delete;
  PosterWindowThread& operator=(const PosterWindowThread&) = delete;
  void Stop() {
    if (!thread_.joinable()) return;
    done_.store(true, std::memory_order_release);
    thread_.join();
    poster_.RunAll();
    KtSetWindowCommandPoster(nullptr);
  }

 private:
  ThreadedPoster& poster_;
  std::atomic<bool> done_{false};
  std::thread thread_;
};

}  // namespace q7test
