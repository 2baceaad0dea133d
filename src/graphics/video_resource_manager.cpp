#include "graphics/video_resource_manager.h"

#include <cstdlib>
#include <new>

#include "graphics/d3d_resource.h"
#include "graphics/render_target.h"
#include "kernel/heap.h"
#include "kernel/log.h"

namespace {

// Above 0 while this thread carries out a release: what its destructors
// release goes at once (their owner is already past its last frame).
thread_local int32_t t_destroy_depth = 0;

}  // namespace

KtVideoResourceManager* KtVideoResourceManager::GetInstance() {
  static KtVideoResourceManager manager;
  return &manager;
}

void KtVideoResourceManager::Activate() {
  static bool registered = false;
  KtVideoResourceManager* manager = GetInstance();
  if (!registered) {
    registered = true;
    std::atexit([] { GetInstance()->DrainAll(); });
  }
  manager->EnableDeferral();
}

void KtVideoResourceManager::SetReleaseMode(int32_t mode) {
  deletion_thread_.store(std::this_thread::get_id(), std::memory_order_relaxed);
  deletion_pass_.store(mode > 0 ? mode : 0, std::memory_order_release);
}

bool KtVideoResourceManager::_AtOnce() const {
  if (deferral() == 0 || t_destroy_depth > 0) return true;
  // Only the deleting thread's releases: another thread's may still be drawn.
  return deletion_pass_.load(std::memory_order_acquire) > 0 &&
         deletion_thread_.load(std::memory_order_relaxed) == std::this_thread::get_id();
}

void KtVideoResourceManager::_Destroy(int32_t mode, int32_t kind, void* object, Destroy destroy) {
  if (object == nullptr) return;
  ++t_destroy_depth;
  switch (kind) {
    case kKindPlainMemory:
      if (mode == kModeObject) {
        ::operator delete(object);
      } else if (mode == kModeArray) {
        ::operator delete[](object);
      } else if (mode == kModeHeap) {
        KtHeapFree(object);
      }
      break;
    case kKindHeapMemory:
      if (mode == kModeHeap) KtHeapFree(object);
      break;
    case kKindFunction:
      if (destroy != nullptr) destroy(object);
      break;
    case kKindD3DObject:
      static_cast<KtD3DDeviceChild*>(object)->Release();
      break;
    default:
      break;  // a kind this layer does not destroy
  }
  --t_destroy_depth;
}

KtVideoResourceManager::Request* KtVideoResourceManager::_TakeRequestLocked() {
  Request* request = free_.first;
  if (request != nullptr) {
    free_.first = request->next;
    if (free_.first == nullptr) free_.last = nullptr;
    --free_.count;
    return request;
  }
  return new (std::nothrow) Request{};
}

void KtVideoResourceManager::Release(int32_t mode, int32_t kind, void* object, Destroy destroy) {
  if (object == nullptr) return;
  if (_AtOnce()) {
    _Destroy(mode, kind, object, destroy);
    return;
  }
  {
    std::lock_guard<std::mutex> guard(lock_);
    Request* request = _TakeRequestLocked();
    if (request != nullptr) {
      *request = Request{nullptr, mode, kind, object, destroy};
      List& list = ring_[ring_index_];
      (list.last != nullptr ? list.last->next : list.first) = request;
      list.last = request;
      ++list.count;
      return;
    }
  }
  // No memory for even one record: a leak is safer than freeing what a frame in flight may read.
  KtLog(KtLogLevel::kError, "a deferred release could not be queued; the object is kept");
}

void KtVideoResourceManager::ReleaseD3DObject(KtD3DDeviceChild* wrapper) {
  Release(kModeD3D, kKindD3DObject, wrapper);
}

void KtVideoResourceManager::ReleaseRenderTarget(KtRenderTarget* target) {
  if (target == nullptr) return;
  ReleaseObject(target, [](void* object) { delete static_cast<KtRenderTarget*>(object); });
}

void KtVideoResourceManager::AdvanceFrame() {
  List due;
  {
    // The switch happens under the lock: a concurrent release lands in the
    // list of the frame now starting, never in the one being carried out.
    std::lock_guard<std::mutex> guard(lock_);
    ring_index_ = (ring_index_ + 1) % kRingSize;
    due = ring_[ring_index_];
    ring_[ring_index_] = List{};
  }
  // Carried out outside the lock: destructors may release further objects.
  for (Request* r = due.first; r != nullptr; r = r->next) _Destroy(r->mode, r->kind, r->object, r->destroy);
  if (due.first == nullptr) return;
  std::lock_guard<std::mutex> guard(lock_);
  (free_.last != nullptr ? free_.last->next : free_.first) = due.first;
  free_.last = due.last;
  free_.count += due.count;
}

void KtVideoResourceManager::DrainAll() {
  deferral_.store(0, std::memory_order_release);
  // Queued releases may queue no more (deferral is off): three turns empty the ring.
  for (int32_t turn = 0; turn < kRingSize && HasPendingReleases(); ++turn) AdvanceFrame();
}

bool KtVideoResourceManager::HasPendingReleases() {
  std::lock_guard<std::mutex> guard(lock_);
  for (const List& list : ring_)
    if (list.count > 0) return true;
  return false;
}
