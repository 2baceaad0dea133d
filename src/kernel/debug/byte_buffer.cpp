#include "kernel/debug/byte_buffer.h"

#include <cstring>

#include "kernel/byte_order.h"

KtDebugRemoteBinary::KtDebugRemoteBinary(void* buffer, int32_t size) {
  if (buffer != nullptr) {
    // The caller's bytes are the arena, and all of them belong to the data.
    local_base_ = buffer;
    local_size_ = size > 0 ? size : 0;
    local_used_ = local_size_;
    data_ = static_cast<uint8_t*>(buffer);
    capacity_ = local_size_;
    return;
  }
  data_ = static_cast<uint8_t*>(_LocalAlloc(kDefaultCapacity));
  capacity_ = data_ != nullptr ? kDefaultCapacity : 0;
}

KtDebugRemoteBinary::~KtDebugRemoteBinary() { _LocalFree(data_); }

bool KtDebugRemoteBinary::_Reserve(int64_t n) {
  if (n < 0) return false;
  const int64_t need = int64_t(length_) + n;
  if (need > INT32_MAX) return false;
  if (need <= capacity_ && data_ != nullptr) return true;
  // Doubling from 0 would never get anywhere: an empty buffer starts over at the default size.
  int64_t capacity = capacity_ > 0 ? capacity_ : kDefaultCapacity;
  while (capacity < need) capacity *= 2;
  if (capacity > INT32_MAX) capacity = INT32_MAX;
  auto* grown = static_cast<uint8_t*>(_LocalAlloc(capacity));
  if (grown == nullptr) return false;
  if (length_ > 0) std::memcpy(grown, data_, size_t(length_));
  _LocalFree(data_);
  data_ = grown;
  capacity_ = int32_t(capacity);
  return true;
}

uint8_t* KtDebugRemoteBinary::Extend(int32_t n) {
  if (!_Reserve(n)) return nullptr;
  uint8_t* at = data_ + length_;
  length_ += n;
  return at;
}

int32_t KtDebugRemoteBinary::Append(const void* bytes, int32_t n) {
  if (n > 0 && bytes == nullptr) return -1;
  uint8_t* at = Extend(n);
  if (at == nullptr) return -1;
  if (n > 0) std::memcpy(at, bytes, size_t(n));
  return length_;
}

int32_t KtDebugRemoteBinary::AppendText(const char* text) {
  if (text == nullptr) return length_;
  const size_t n = std::strlen(text);
  if (n > size_t(INT32_MAX)) return -1;
  return Append(text, int32_t(n));
}

int32_t KtDebugRemoteBinary::AppendTextZ(const char* text) {
  if (text == nullptr) return PutU8(0);
  const size_t n = std::strlen(text) + 1;
  if (n > size_t(INT32_MAX)) return -1;
  return Append(text, int32_t(n));
}

int32_t KtDebugRemoteBinary::PutU8(uint8_t value) { return Append(&value, 1); }

int32_t KtDebugRemoteBinary::PutU16(uint16_t value) {
  uint8_t bytes[2];
  WriteBe16(bytes, value);
  return Append(bytes, 2);
}

int32_t KtDebugRemoteBinary::PutU32(uint32_t value) {
  uint8_t bytes[4];
  WriteBe32(bytes, value);
  return Append(bytes, 4);
}

int32_t KtDebugRemoteBinary::PutU64(uint64_t value) {
  uint8_t bytes[8];
  WriteBe64(bytes, value);
  return Append(bytes, 8);
}

const uint8_t* KtDebugRemoteCursor::ReadBytes(int32_t n) {
  if (n < 0 || (remaining_ >= 0 && n > remaining_)) {
    overrun_ = true;
    return nullptr;
  }
  const uint8_t* at = position_;
  position_ += n;
  if (remaining_ >= 0) remaining_ -= n;
  return at;
}

// The remote protocol sends its numbers big-endian; a read past the end
// gives 0 (ReadBytes marks the cursor as overrun).
uint8_t KtDebugRemoteCursor::ReadU8() {
  const uint8_t* at = ReadBytes(1);
  return at != nullptr ? at[0] : 0;
}
uint16_t KtDebugRemoteCursor::ReadU16() {
  const uint8_t* at = ReadBytes(2);
  return at != nullptr ? ReadBe16(at) : 0;
}
uint32_t KtDebugRemoteCursor::ReadU32() {
  const uint8_t* at = ReadBytes(4);
  return at != nullptr ? ReadBe32(at) : 0;
}
uint64_t KtDebugRemoteCursor::ReadU64() {
  const uint8_t* at = ReadBytes(8);
  return at != nullptr ? ReadBe64(at) : 0;
}

const char* KtDebugRemoteCursor::ReadString() {
  if (position_ == nullptr) return "";
  int32_t n = 0;
  if (remaining_ >= 0) {
    // The NUL must lie inside the counted bytes.
    const void* nul = std::memchr(position_, 0, size_t(remaining_));
    if (nul == nullptr) {
      overrun_ = true;
      return nullptr;
    }
    n = int32_t(static_cast<const uint8_t*>(nul) - position_) + 1;
  } else {
    n = int32_t(std::strlen(reinterpret_cast<const char*>(position_))) + 1;
  }
  return reinterpret_cast<const char*>(ReadBytes(n));
}
