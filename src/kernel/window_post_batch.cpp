#include "kernel/window_post_batch.h"

#include <cstring>

namespace {

thread_local KtWindowPostBatch* t_open = nullptr;

}  // namespace

// The storage the thread's last outermost batch left: managers open a batch
// for every change they post, several a frame, and fresh vectors grew (and
// were freed) each time. A batch opened while another posts finds it taken
// and grows its own.
thread_local KtWindowPostBatch::Storage KtWindowPostBatch::t_spare;

KtWindowPostBatch::KtWindowPostBatch() : outer_(t_open) {
  if (outer_ != nullptr) return;
  t_open = this;
  kept_.swap(t_spare.kept);
  bytes_.swap(t_spare.bytes);
}

KtWindowPostBatch::~KtWindowPostBatch() {
  if (outer_ != nullptr) return;
  t_open = nullptr;
  KtWindowCommandPoster& poster = KtGetWindowCommandPoster();
  for (const Kept& kept : kept_)
    poster.Post(kept.function, kept.size > 0 ? bytes_.data() + kept.offset : kept.pointer, kept.size);
  kept_.clear();
  bytes_.clear();
  if (t_spare.kept.capacity() < kept_.capacity()) t_spare.kept.swap(kept_);
  if (t_spare.bytes.capacity() < bytes_.capacity()) t_spare.bytes.swap(bytes_);
}

bool KtWindowPostBatch::IsOpen() { return t_open != nullptr; }

void KtWindowPostBatch::Post(KtWindowCommandPoster::Function function, const void* payload, size_t size) {
  KtWindowPostBatch* batch = t_open;
  if (batch == nullptr) {
    KtGetWindowCommandPoster().Post(function, payload, size);
    return;
  }
  const size_t offset = batch->bytes_.size();
  batch->bytes_.resize(offset + size);
  if (size > 0) std::memcpy(batch->bytes_.data() + offset, payload, size);
  batch->kept_.push_back(Kept{function, payload, offset, size});
}
