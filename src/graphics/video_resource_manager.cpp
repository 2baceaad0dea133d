#include "graphics/video_resource_manager.h"

#include <cstdlib>

#include "kernel/heap.h"

KtVideoResourceManager* KtVideoResourceManager::GetInstance() {
  static KtVideoResourceManager manager;
  return &manager;
}

void KtVideoResourceManager::Activate() {
  static bool registered = false;
  KtVideoResourceManager* manager = GetInstance();
  if (!registered) {
    registered = true;
    std::atexit([] { GetInstance()->ReleaseAll(); });
  }
  manager->active_.store(true, std::memory_order_relaxed);
}

void KtVideoResourceManager::FreeMemory(void* block) {
  if (block == nullptr) return;
  if (_Defers()) {
    std::lock_guard<std::mutex> guard(lock_);
    current_.push_back({block, nullptr});
    return;
  }
  KtHeapFree(block);
}

void KtVideoResourceManager::ReleaseObject(void* object, Destroy destroy) {
  if (object == nullptr || destroy == nullptr) return;
  if (_Defers()) {
    std::lock_guard<std::mutex> guard(lock_);
    current_.push_back({object, destroy});
    return;
  }
  destroy(object);
}

bool KtVideoResourceManager::HasPendingReleases() {
  std::lock_guard<std::mutex> guard(lock_);
  return !current_.empty() || !previous_.empty();
}

void KtVideoResourceManager::_Release(std::vector<Pending>& queue) {
  for (const Pending& pending : queue) {
    if (pending.destroy != nullptr) {
      pending.destroy(pending.object);
    } else {
      KtHeapFree(pending.object);
    }
  }
  queue.clear();
}

void KtVideoResourceManager::Rotate() {
  std::vector<Pending> due;
  {
    std::lock_guard<std::mutex> guard(lock_);
    due.swap(previous_);
    previous_.swap(current_);
  }
  // Released outside the lock: a destructor may defer further releases.
  _Release(due);
}

void KtVideoResourceManager::ReleaseAll() {
  for (int32_t round = 0; round < 8 && HasPendingReleases(); ++round) {
    Rotate();
    Rotate();
  }
}
