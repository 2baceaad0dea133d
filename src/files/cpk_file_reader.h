#pragma once
// Archive reads through the platform file layer for the mount sequence: every
// request completes before it returns, so a mount over it never has to wait.
// The file stays the caller's (opened and closed by whoever binds the archive).
#include <cstdint>

#include "formats/cpk_mount.h"
#include "platform/file.h"

class CpkFileReader final : public CpkBlockReader {
 public:
  // `file` may be null (every read is then refused); its size is taken at open.
  explicit CpkFileReader(platform::File* file) : file_(file), size_(file != nullptr ? file->GetSize() : -1) {}
  bool RequestRead(uint64_t position, void* buffer, uint64_t size) override;
  int32_t GetStatus() const override { return status_; }
  uint64_t GetLoadedSize() const override { return loaded_; }
  int64_t GetFileSize() const override { return size_; }

 private:
  platform::File* file_;
  int64_t size_;
  int32_t status_ = kStatusStop;
  uint64_t loaded_ = 0;
};
