#pragma once
// Window-thread posts made while a manager holds its lock, kept on the
// posting thread and posted once the lock is let go. A post may wait for the
// window thread to empty the command queue, and the window thread may be
// waiting for the same lock meanwhile: so nothing is posted under it.
// Batches nest: the outermost one posts, in posting order.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "kernel/window_command_poster.h"

class KtWindowPostBatch {
 public:
  KtWindowPostBatch();
  ~KtWindowPostBatch();  // posts what it kept (the outermost batch only)
  KtWindowPostBatch(const KtWindowPostBatch&) = delete;
  KtWindowPostBatch& operator=(const KtWindowPostBatch&) = delete;

  // Kept by the thread's open batch, else posted at once.
  static void Post(KtWindowCommandPoster::Function function, const void* payload, size_t size);
  // True while the calling thread has a batch open.
  static bool IsOpen();

 private:
  struct Kept {
    KtWindowCommandPoster::Function function;
    const void* pointer;  // a payload of size 0 travels as its pointer
    size_t offset, size;
  };
  struct Storage {
    std::vector<Kept> kept;
    std::vector<uint8_t> bytes;
  };
  static thread_local Storage t_spare;

  KtWindowPostBatch* outer_;
  std::vector<Kept> kept_;
  std::vector<uint8_t> bytes_;
};
