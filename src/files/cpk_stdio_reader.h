#pragma once
// Archive reads through the C library for the mount sequence: every request
// completes before it returns, so a mount over it never has to wait. The file
// stays the caller's (opened and closed by whoever binds the archive).
#include <cstdint>
#include <cstdio>

#include "formats/cpk_mount.h"

class CpkStdioReader final : public CpkBlockReader {
 public:
  // `file` may be null (every read is then refused); `size` negative when unknown.
  CpkStdioReader(std::FILE* file, int64_t size) : file_(file), size_(size) {}
  bool RequestRead(uint64_t position, void* buffer, uint64_t size) override;
  int32_t GetStatus() const override { return status_; }
  uint64_t GetLoadedSize() const override { return loaded_; }
  int64_t GetFileSize() const override { return size_; }

 private:
  std::FILE* file_;
  int64_t size_;
  int32_t status_ = kStatusStop;
  uint64_t loaded_ = 0;
};
