#pragma once
// `KtPostprocessRecordWalker`: walks the records of a postprocess parameter
// block (a preset, read in place): 2 leading bytes that are skipped, then per
// record a type byte and a size byte, the record's data at the first 16-byte
// aligned address at or after the byte that follows the size, and the next
// record size + 2 bytes after the type byte. A type of 0 ends the block; a
// size of 0 means no data.
//
// The view postprocess chains (the shell) build their nodes from these records;
// the walker only frames them and checks every length against the block.
#include <cstddef>
#include <cstdint>

struct KtPostprocessRecord {
  int32_t type = 0;
  const uint8_t* data = nullptr;  // null when the record has no data
  size_t size = 0;                // bytes from `data` to the record's end
};

class KtPostprocessRecordWalker {
 public:
  KtPostprocessRecordWalker(const void* block, size_t size);

  // The next record; false at the end of the block or when it is broken
  // (error() then says why and every later call stays false).
  bool Next(KtPostprocessRecord* record);
  // Null while the block reads well.
  const char* error() const { return error_; }

 private:
  bool Fail(const char* error);

  const uint8_t* block_;
  size_t size_;
  size_t at_ = 2;
  bool done_ = false;
  const char* error_ = nullptr;
};
