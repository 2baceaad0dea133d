#pragma once
// Deferred release of objects the render thread may still be using. So far only
// the release mode exists: 0 releases at once, 2 defers to the frame rotation.
#include <atomic>
#include <cstdint>

class KtVideoResourceManager {
 public:
  enum : int32_t { kReleaseAtOnce = 0, kReleaseDeferred = 2 };

  // The one manager of the process.
  static KtVideoResourceManager* GetInstance();

  int32_t release_mode() const { return release_mode_.load(std::memory_order_relaxed); }
  void SetReleaseMode(int32_t mode) { release_mode_.store(mode, std::memory_order_relaxed); }

 private:
  std::atomic<int32_t> release_mode_{kReleaseAtOnce};
};
