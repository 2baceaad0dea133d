#pragma once
// The flash manager's posts made while it holds its slot lock, kept on the
// posting thread and posted once the lock is let go. A post may wait for the
// window thread to empty the command queue, and the window thread may be
// waiting for the slot lock meanwhile: so nothing is posted under the lock.
// Batches nest: the outermost one posts, in posting order.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "kernel/window_command_poster.h"

class FlashPostBatch {
 public:
  FlashPostBatch();
  ~FlashPostBatch();  // posts what it kept (the outermost batch only)
  FlashPostBatch(const FlashPostBatch&) = delete;
  FlashPostBatch& operator=(const FlashPostBatch&) = delete;

  // Kept by the thread's open batch, else posted at once.
  static void Post(KtWindowCommandPoster::Function function, const void* payload, size_t size);

 private:
  struct Kept {
    KtWindowCommandPoster::Function function;
    const void* pointer;  // a payload of size 0 travels as its pointer
    size_t offset, size;
  };
  FlashPostBatch* outer_;
  std::vector<Kept> kept_;
  std::vector<uint8_t> bytes_;
};
