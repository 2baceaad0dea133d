#pragma once
// Deferred release of memory and objects the render thread may still be using.
// In release mode 0 everything goes at once; in mode 2 (the task server's
// deletion pass) releases wait in the current frame's queue, which the end of
// the next frame empties, once the video thread has played that frame back.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

class KtVideoResourceManager {
 public:
  enum : int32_t { kReleaseAtOnce = 0, kReleaseDeferred = 2 };
  using Destroy = void (*)(void* object);

  // The one manager of the process.
  static KtVideoResourceManager* GetInstance();
  // Server creation: from now on releases may be deferred.
  static void Activate();

  int32_t release_mode() const { return release_mode_.load(std::memory_order_relaxed); }
  void SetReleaseMode(int32_t mode) { release_mode_.store(mode, std::memory_order_relaxed); }
  bool active() const { return active_.load(std::memory_order_relaxed); }

  // KtHeapFree of a heap block; null is ignored.
  void FreeMemory(void* block);
  // destroy(object) once safe; null is ignored.
  void ReleaseObject(void* object, Destroy destroy);
  bool HasPendingReleases();
  // End of frame: releases what the previous frame deferred; this frame's queue becomes the previous one.
  void Rotate();
  // Releases everything still queued (shut-down).
  void ReleaseAll();

 private:
  struct Pending {
    void* object;
    Destroy destroy;  // null: a heap block
  };
  static void _Release(std::vector<Pending>& queue);
  bool _Defers() const { return active() && release_mode() == kReleaseDeferred; }

  std::atomic<int32_t> release_mode_{kReleaseAtOnce};
  std::atomic<bool> active_{false};
  std::mutex lock_;
  std::vector<Pending> current_;
  std::vector<Pending> previous_;
};
