#pragma once
// A list of byte items for the remote debug connection, and its flat blob:
//   byte 0: 0; byte 1: item count N (0-127); bytes 2-3: 0;
//   N big-endian 32-bit item lengths; the items' bytes back to back.
#include <cstdarg>
#include <cstdint>

#include "kernel/debug/remote_debug_local_buffer.h"

struct KtDebugRemoteDataItem {
  int32_t length;
  uint8_t* data;
};

class KtDebugRemoteData : public _ktDebugRemoteLocalBuffer {
 public:
  static constexpr int32_t kDefaultCapacity = 16;
  // The blob keeps the count in one byte that readers take as signed.
  static constexpr int32_t kMaxItems = 127;
  static constexpr int32_t kHeaderSize = 4;

  KtDebugRemoteData() = default;
  // Reads a blob of `size` bytes (see Read); on failure the object is empty.
  KtDebugRemoteData(const void* blob, int32_t size);
  virtual ~KtDebugRemoteData();

  // Replaces the contents with copies of the items of a blob of `size` bytes.
  // False, leaving the object empty, when the header or any length runs past
  // the bytes given, the count is negative, or memory runs out. Bytes after
  // the last item are not looked at.
  bool Read(const void* blob, int32_t size);

  // Each adder appends one item and returns false (nothing added) when the
  // object already holds kMaxItems items or memory runs out.
  bool AddItem(const void* bytes, int32_t length);
  bool AddInt(int32_t value);                      // 4 bytes big-endian
  bool AddFloat(float value);                      // IEEE single, big-endian
  bool AddColor(uint8_t a, uint8_t b, uint8_t c);  // FF a b c
  bool AddString(const char* text);                // with its NUL; null adds one 0 byte
  bool AddData(KtDebugRemoteData* other);          // other's complete blob
  // Format letters f (double argument, stored as single), i (int) and s (string),
  // each optionally followed by a decimal repeat count (0 or none counts as 1);
  // other letters take no argument and add nothing. False when an add failed.
  bool Pack(const char* format, ...);
  bool PackV(const char* format, va_list args);

  // The serialised form, built when none is cached; null (size 0) when it
  // cannot be built.
  const uint8_t* GetBlob();
  int32_t GetBlobSize();
  bool Serialize();
  void DiscardBlob();

  // Empties the object for a new round over its arena: the heap blocks it holds
  // go back, arena blocks are simply forgotten.
  void Reset(int32_t capacity);

  int32_t GetCount() const { return count_; }
  int32_t GetCapacity() const { return capacity_; }
  // Item i's bytes and length; null (length 0) for an index out of range.
  const uint8_t* GetItem(int32_t i, int32_t* length = nullptr) const;
  // The first 4 bytes of item i, big-endian; 0 when there is no such item or it is shorter.
  int32_t GetItemInt(int32_t i) const;
  float GetItemFloat(int32_t i) const;

 private:
  void _FreeAll();
  bool _Add4(uint32_t value);

  int32_t count_ = 0;
  KtDebugRemoteDataItem* items_ = nullptr;
  uint8_t* blob_ = nullptr;
  int32_t blob_size_ = 0;
  int32_t capacity_ = kDefaultCapacity;
};
