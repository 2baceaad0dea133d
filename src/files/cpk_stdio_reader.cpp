#include "files/cpk_stdio_reader.h"

#include <sys/types.h>

bool CpkStdioReader::RequestRead(uint64_t position, void* buffer, uint64_t size) {
  if (file_ == nullptr || buffer == nullptr) return false;
  loaded_ = 0;
  if (position > static_cast<uint64_t>(INT64_MAX) || fseeko(file_, static_cast<off_t>(position), SEEK_SET) != 0) {
    status_ = kStatusError;
    return true;
  }
  loaded_ = std::fread(buffer, 1, size, file_);
  status_ = std::ferror(file_) != 0 ? kStatusError : kStatusComplete;
  std::clearerr(file_);
  return true;
}
