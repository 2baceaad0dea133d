#include "graphics/video_resource_manager.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "graphics/d3d_resource.h"
#include "graphics/render_target.h"
#include "kernel/heap.h"
#include "kernel/log.h"
#include "kernel/window_command_poster.h"
#include "kernel/window_post_batch.h"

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

void KtVideoResourceManager::_FreeRequestLocked(Request* request) {
  *request = Request{};
  _Append(&free_, request);
}

void KtVideoResourceManager::_Append(List* list, Request* request) {
  request->next = nullptr;
  (list->last != nullptr ? list->last->next : list->first) = request;
  list->last = request;
  ++list->count;
}

void KtVideoResourceManager::_Splice(List* list, List* more) {
  if (more->first == nullptr) return;
  (list->last != nullptr ? list->last->next : list->first) = more->first;
  list->last = more->last;
  list->count += more->count;
  *more = List{};
}

bool KtVideoResourceManager::_OnWindowThread() const {
  // Before the first frame end no thread is known to be the window thread;
  // nothing recorded can be in flight yet, so every release goes straight in.
  const std::thread::id window = window_thread_.load(std::memory_order_acquire);
  return window == std::thread::id() || window == std::this_thread::get_id();
}

void KtVideoResourceManager::Release(int32_t mode, int32_t kind, void* object, Destroy destroy) {
  if (object == nullptr) return;
  if (_AtOnce()) {
    _Destroy(mode, kind, object, destroy);
    return;
  }
  if (!_OnWindowThread()) {
    _ReleaseBehindMarker(Request{nullptr, mode, kind, object, destroy});
    return;
  }
  {
    std::lock_guard<std::mutex> guard(lock_);
    Request* request = _TakeRequestLocked();
    if (request != nullptr) {
      *request = Request{nullptr, mode, kind, object, destroy};
      _Append(&ring_[ring_index_], request);
      return;
    }
  }
  // No memory for even one record: a leak is safer than freeing what a frame in flight may read.
  KtLog(KtLogLevel::kError, "a deferred release could not be queued; the object is kept");
}

void KtVideoResourceManager::_ReleaseBehindMarker(Request fields) {
  // No lock is held across the post (it may wait for the window thread).
  // Markers may run out of their posting order across threads: a marker
  // hands over every batch made before its own, each made after the posts
  // its thread made before it, so none goes early.
  KtWindowCommandPoster& poster = KtGetWindowCommandPoster();
  // With a post batch open the thread's earlier posts are still kept on it:
  // only a marker kept behind them may hand this release over.
  const bool kept = KtWindowPostBatch::IsOpen();
  const uint64_t before = poster.PostSerial();
  uint64_t id = 0;
  {
    std::lock_guard<std::mutex> guard(lock_);
    Request* request = _TakeRequestLocked();
    Batch* batch = nullptr;
    if (request != nullptr) {
      *request = fields;
      // Nothing was posted since the open batch's marker: whatever this thread
      // posted before this release runs before that marker too.
      if (!kept && open_batch_ != nullptr && before == open_serial_) {
        _Append(&open_batch_->list, request);
        return;
      }
      open_batch_ = nullptr;
      batch = new (std::nothrow) Batch{};
    }
    if (batch == nullptr) {
      if (request != nullptr) _FreeRequestLocked(request);
      KtLog(KtLogLevel::kError, "a deferred release could not be queued; the object is kept");
      return;
    }
    batch->id = ++batch_id_;
    batch->own_marker_only = kept;
    _Append(&batch->list, request);
    (last_batch_ != nullptr ? last_batch_->next : batches_) = batch;
    last_batch_ = batch;
    id = batch->id;
  }
  if (kept) {
    // The thread holds a manager's lock and keeps its posts until it lets
    // go: the marker stays behind them (and opens no batch to join).
    KtWindowPostBatch::Post(&_RunMarker, &id, sizeof id);
    return;
  }
  const bool posted = poster.Post(&_RunMarker, &id, sizeof id);
  const uint64_t after = poster.PostSerial();
  std::lock_guard<std::mutex> guard(lock_);
  if (!posted) {
    // Nothing will run the marker (the game is quitting): the batch counts
    // from this frame, as a release on the window thread would.
    _ReleaseBatchesLocked(id);
    return;
  }
  // The marker was the only post between the two readings and has not run
  // yet: releases that follow with no post between may still join its batch.
  if (after == before + 1 && id > released_through_ && last_batch_ != nullptr && last_batch_->id == id) {
    open_batch_ = last_batch_;
    open_serial_ = after;
  }
}

void KtVideoResourceManager::_RunMarker(void* payload) {
  uint64_t id = 0;
  std::memcpy(&id, payload, sizeof id);
  KtVideoResourceManager* manager = GetInstance();
  std::lock_guard<std::mutex> guard(manager->lock_);
  manager->_ReleaseBatchesLocked(id);
}

void KtVideoResourceManager::_ReleaseBatchesLocked(uint64_t id, bool all) {
  // A marker hands over every batch made before its own: each was made after
  // the posts its thread had made, and those are queued ahead of this marker
  // (a marker left over from an earlier game in this process finds none).
  // A batch whose marker waits behind posts its thread still keeps goes with
  // that marker only.
  Batch* previous = nullptr;
  for (Batch* batch = batches_; batch != nullptr && batch->id <= id;) {
    Batch* next = batch->next;
    if (batch->own_marker_only && batch->id != id && !all) {
      previous = batch;
      batch = next;
      continue;
    }
    (previous != nullptr ? previous->next : batches_) = next;
    if (last_batch_ == batch) last_batch_ = previous;
    if (open_batch_ == batch) open_batch_ = nullptr;
    _Splice(&ring_[ring_index_], &batch->list);
    delete batch;
    batch = next;
  }
  if (id > released_through_) released_through_ = id;
}

void KtVideoResourceManager::ReleaseD3DObject(KtD3DDeviceChild* wrapper) {
  Release(kModeD3D, kKindD3DObject, wrapper);
}

void KtVideoResourceManager::ReleaseRenderTarget(KtRenderTarget* target) {
  if (target == nullptr) return;
  ReleaseObject(target, [](void* object) { delete static_cast<KtRenderTarget*>(object); });
}

void KtVideoResourceManager::AdvanceFrame() {
  window_thread_.store(std::this_thread::get_id(), std::memory_order_release);
  _Rotate();
}

void KtVideoResourceManager::_Rotate() {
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
  _Splice(&free_, &due);
}

void KtVideoResourceManager::DrainAll() {
  deferral_.store(0, std::memory_order_release);
  {
    // Markers still queued will find their batches gone.
    std::lock_guard<std::mutex> guard(lock_);
    _ReleaseBatchesLocked(batch_id_, true);
  }
  // Queued releases may queue no more (deferral is off): three turns empty the ring.
  for (int32_t turn = 0; turn < kRingSize && HasPendingReleases(); ++turn) _Rotate();
}

bool KtVideoResourceManager::HasPendingReleases() {
  std::lock_guard<std::mutex> guard(lock_);
  if (batches_ != nullptr) return true;
  for (const List& list : ring_)
    if (list.count > 0) return true;
  return false;
}
