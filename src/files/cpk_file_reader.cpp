#include "files/cpk_file_reader.h"

bool CpkFileReader::RequestRead(uint64_t position, void* buffer, uint64_t size) {
  if (file_ == nullptr || buffer == nullptr) return false;
  loaded_ = 0;
  // Fewer bytes than asked (the file's end) is a complete read; the mount checks the count.
  const int64_t got = platform::ReadFileAt(*file_, position, buffer, size);
  if (got < 0) {
    status_ = kStatusError;
    return true;
  }
  loaded_ = static_cast<uint64_t>(got);
  status_ = kStatusComplete;
  return true;
}
