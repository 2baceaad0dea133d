#include "kernel/debug/byte_buffer.h"

#include <cstring>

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
  const uint8_t bytes[2] = {uint8_t(value >> 8), uint8_t(value)};
  return Append(bytes, 2);
}

int32_t KtDebugRemoteBinary::PutU32(uint32_t value) {
  const uint8_t bytes[4] = {uint8_t(value >> 24), uint8_t(value >> 16), uint8_t(value >> 8), uint8_t(value)};
  return Append(bytes, 4);
}

int32_t KtDebugRemoteBinary::PutU64(uint64_t value) {
  uint8_t bytes[8];
  for (int i = 0; i < 8; ++i) bytes[i] = uint8_t(value >> (56 - 8 * i));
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

uint64_t KtDebugRemoteCursor::_ReadBig(int32_t n) {
  const uint8_t* at = ReadBytes(n);
  if (at == nullptr) return 0;
  uint64_t value = 0;
  for (int32_t i = 0; i < n; ++i) value = value << 8 | at[i];
  return value;
}

uint8_t KtDebugRemoteCursor::ReadU8() { return uint8_t(_ReadBig(1)); }
uint16_t KtDebugRemoteCursor::ReadU16() { return uint16_t(_ReadBig(2)); }
uint32_t KtDebugRemoteCursor::ReadU32() { return uint32_t(_ReadBig(4)); }
uint64_t KtDebugRemoteCursor::ReadU64() { return _ReadBig(8); }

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
