#include "postprocess/postprocess_record_walker.h"

KtPostprocessRecordWalker::KtPostprocessRecordWalker(const void* block, size_t size)
    : block_(static_cast<const uint8_t*>(block)), size_(block != nullptr ? size : 0) {}

bool KtPostprocessRecordWalker::Fail(const char* error) {
  error_ = error;
  done_ = true;
  return false;
}

bool KtPostprocessRecordWalker::Next(KtPostprocessRecord* record) {
  if (done_) return false;
  if (at_ >= size_) return Fail("the block ends before its end record");
  const uint8_t type = block_[at_];
  if (type == 0) {
    done_ = true;
    return false;
  }
  if (at_ + 2 > size_) return Fail("a record's size lies past the end of the block");
  const size_t size = block_[at_ + 1];
  const size_t next = at_ + 2 + size;
  if (next > size_) return Fail("a record runs past the end of the block");
  KtPostprocessRecord out;
  out.type = type;
  if (size != 0) {
    // The data is aligned in memory, not within the block.
    const uintptr_t after = reinterpret_cast<uintptr_t>(block_ + at_ + 2);
    const size_t padding = (16 - after % 16) % 16;
    if (padding >= size) return Fail("a record's data lies past its end");
    out.data = block_ + at_ + 2 + padding;
    out.size = size - padding;
  }
  at_ = next;
  *record = out;
  return true;
}
