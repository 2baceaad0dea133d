#include "kernel/debug/remote_debug_data.h"

#include <bit>
#include <climits>
#include <cstring>

#include "kernel/byte_order.h"

KtDebugRemoteData::KtDebugRemoteData(const void* blob, int32_t size) { Read(blob, size); }

KtDebugRemoteData::~KtDebugRemoteData() { _FreeAll(); }

void KtDebugRemoteData::_FreeAll() {
  for (int32_t i = 0; i < count_; ++i) _LocalFree(items_[i].data);
  _LocalFree(items_);
  _LocalFree(blob_);
  count_ = 0;
  items_ = nullptr;
  blob_ = nullptr;
  blob_size_ = 0;
}

bool KtDebugRemoteData::Read(const void* blob, int32_t size) {
  _FreeAll();
  capacity_ = 0;
  const auto* bytes = static_cast<const uint8_t*>(blob);
  if (bytes == nullptr || size < kHeaderSize) return false;
  const int32_t count = int8_t(bytes[1]);
  if (count < 0) return false;
  const int64_t table_end = kHeaderSize + 4 * int64_t(count);
  if (table_end > size) return false;
  // Every length is checked against the bytes left before anything is copied.
  int64_t payload = table_end;
  for (int32_t i = 0; i < count; ++i) {
    const uint32_t length = ReadBe32(bytes + kHeaderSize + 4 * i);
    if (length > uint64_t(size - payload)) return false;
    payload += length;
  }
  if (count > 0) {
    items_ = static_cast<KtDebugRemoteDataItem*>(_LocalAlloc(int64_t(sizeof(KtDebugRemoteDataItem)) * count));
    if (items_ == nullptr) return false;
  }
  capacity_ = count;
  payload = table_end;
  for (int32_t i = 0; i < count; ++i) {
    const int32_t length = int32_t(ReadBe32(bytes + kHeaderSize + 4 * i));
    auto* copy = static_cast<uint8_t*>(_LocalAlloc(length));
    if (copy == nullptr) {
      _FreeAll();
      return false;
    }
    if (length > 0) std::memcpy(copy, bytes + payload, size_t(length));
    items_[i] = {length, copy};
    count_ = i + 1;
    payload += length;
  }
  return true;
}

bool KtDebugRemoteData::AddItem(const void* bytes, int32_t length) {
  if (length < 0 || (length > 0 && bytes == nullptr) || count_ >= kMaxItems) return false;
  if (items_ == nullptr || count_ >= capacity_) {
    // A list read from an empty blob has capacity 0: it starts over at the default.
    int32_t capacity = capacity_ > 0 ? capacity_ : kDefaultCapacity;
    if (items_ != nullptr && count_ >= capacity) capacity *= 2;
    if (capacity > kMaxItems) capacity = kMaxItems;  // no room is ever needed past the blob's limit
    auto* grown = static_cast<KtDebugRemoteDataItem*>(_LocalAlloc(int64_t(sizeof(KtDebugRemoteDataItem)) * capacity));
    if (grown == nullptr) return false;
    if (count_ > 0) std::memcpy(grown, items_, sizeof(KtDebugRemoteDataItem) * size_t(count_));
    _LocalFree(items_);
    items_ = grown;
    capacity_ = capacity;
  }
  auto* copy = static_cast<uint8_t*>(_LocalAlloc(length));
  if (copy == nullptr) return false;
  if (length > 0) std::memcpy(copy, bytes, size_t(length));
  DiscardBlob();
  items_[count_++] = {length, copy};
  return true;
}

bool KtDebugRemoteData::_Add4(uint32_t value) {
  uint8_t bytes[4];
  WriteBe32(bytes, value);
  return AddItem(bytes, 4);
}

bool KtDebugRemoteData::AddInt(int32_t value) { return _Add4(uint32_t(value)); }

bool KtDebugRemoteData::AddFloat(float value) { return _Add4(std::bit_cast<uint32_t>(value)); }

bool KtDebugRemoteData::AddColor(uint8_t a, uint8_t b, uint8_t c) {
  const uint8_t bytes[4] = {0xFF, a, b, c};
  return AddItem(bytes, 4);
}

bool KtDebugRemoteData::AddString(const char* text) {
  if (text == nullptr) return AddItem("", 1);
  const size_t length = std::strlen(text) + 1;
  if (length > size_t(INT32_MAX)) return false;
  return AddItem(text, int32_t(length));
}

bool KtDebugRemoteData::AddData(KtDebugRemoteData* other) {
  if (other == nullptr) return false;
  const uint8_t* blob = other->GetBlob();
  if (blob == nullptr) return false;
  return AddItem(blob, other->GetBlobSize());
}

bool KtDebugRemoteData::Pack(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const bool ok = PackV(format, args);
  va_end(args);
  return ok;
}

bool KtDebugRemoteData::PackV(const char* format, va_list args) {
  if (format == nullptr) return true;
  const char* p = format;
  while (*p != '\0') {
    const char letter = *p++;
    int32_t repeat = 0;
    while (*p >= '0' && *p <= '9') {
      // Saturates instead of overflowing on absurd counts.
      repeat = repeat > (INT32_MAX - 9) / 10 ? INT32_MAX : repeat * 10 + (*p - '0');
      ++p;
    }
    if (repeat <= 0) repeat = 1;
    if (letter != 'f' && letter != 'i' && letter != 's') continue;
    for (int32_t i = 0; i < repeat; ++i) {
      bool ok = false;
      if (letter == 'f') {
        ok = AddFloat(float(va_arg(args, double)));
      } else if (letter == 'i') {
        ok = AddInt(va_arg(args, int));
      } else {
        ok = AddString(va_arg(args, const char*));
      }
      if (!ok) return false;
    }
  }
  return true;
}

bool KtDebugRemoteData::Serialize() {
  DiscardBlob();
  int64_t size = kHeaderSize + 4 * int64_t(count_);
  for (int32_t i = 0; i < count_; ++i) size += items_[i].length;
  if (size > INT32_MAX) return false;
  auto* blob = static_cast<uint8_t*>(_LocalAlloc(size));
  if (blob == nullptr) return false;
  blob[0] = 0;
  blob[1] = uint8_t(count_);
  blob[2] = 0;
  blob[3] = 0;
  int64_t payload = kHeaderSize + 4 * int64_t(count_);
  for (int32_t i = 0; i < count_; ++i) {
    WriteBe32(blob + kHeaderSize + 4 * i, uint32_t(items_[i].length));
    if (items_[i].length > 0) std::memcpy(blob + payload, items_[i].data, size_t(items_[i].length));
    payload += items_[i].length;
  }
  blob_ = blob;
  blob_size_ = int32_t(size);
  return true;
}

const uint8_t* KtDebugRemoteData::GetBlob() {
  if (blob_ == nullptr) Serialize();
  return blob_;
}

int32_t KtDebugRemoteData::GetBlobSize() {
  if (blob_ == nullptr) Serialize();
  return blob_size_;
}

void KtDebugRemoteData::DiscardBlob() {
  _LocalFree(blob_);
  blob_ = nullptr;
  blob_size_ = 0;
}

void KtDebugRemoteData::Reset(int32_t capacity) {
  _FreeAll();
  capacity_ = capacity;
}

const uint8_t* KtDebugRemoteData::GetItem(int32_t i, int32_t* length) const {
  if (i < 0 || i >= count_) {
    if (length != nullptr) *length = 0;
    return nullptr;
  }
  if (length != nullptr) *length = items_[i].length;
  return items_[i].data;
}

int32_t KtDebugRemoteData::GetItemInt(int32_t i) const {
  int32_t length = 0;
  const uint8_t* bytes = GetItem(i, &length);
  return bytes != nullptr && length >= 4 ? int32_t(ReadBe32(bytes)) : 0;
}

float KtDebugRemoteData::GetItemFloat(int32_t i) const { return std::bit_cast<float>(uint32_t(GetItemInt(i))); }
