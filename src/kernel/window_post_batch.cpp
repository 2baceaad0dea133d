#include "kernel/window_post_batch.h"

#include <cstring>

namespace {

thread_local KtWindowPostBatch* t_open = nullptr;

}  // namespace

KtWindowPostBatch::KtWindowPostBatch() : outer_(t_open) {
  if (outer_ == nullptr) t_open = this;
}

KtWindowPostBatch::~KtWindowPostBatch() {
  if (outer_ != nullptr) return;
  t_open = nullptr;
  KtWindowCommandPoster& poster = KtGetWindowCommandPoster();
  for (const Kept& kept : kept_)
    poster.Post(kept.function, kept.size > 0 ? bytes_.data() + kept.offset : kept.pointer, kept.size);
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
