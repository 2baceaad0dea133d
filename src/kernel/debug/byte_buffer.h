#pragma once
// A growable byte buffer with big-endian writers, its text form, and a reading
// cursor over such bytes.
#include <cstdint>

#include "kernel/debug/remote_debug_local_buffer.h"

class KtDebugRemoteBinary : public _ktDebugRemoteLocalBuffer {
 public:
  static constexpr int32_t kDefaultCapacity = 256;

  // Without a buffer: 256 bytes from the heap. With one: writes go into the
  // caller's `size` bytes and outgrow them onto the heap.
  explicit KtDebugRemoteBinary(void* buffer = nullptr, int32_t size = 0);
  ~KtDebugRemoteBinary();

  // Every appender returns the new length, or -1 (contents unchanged) when the
  // buffer cannot grow.
  int32_t Append(const void* bytes, int32_t n);
  int32_t AppendText(const char* text);   // without the NUL; null appends nothing
  int32_t AppendTextZ(const char* text);  // with the NUL; null appends one 0 byte
  int32_t PutU8(uint8_t value);
  int32_t PutU16(uint16_t value);
  int32_t PutU32(uint32_t value);
  int32_t PutU64(uint64_t value);
  // Appends n uninitialised bytes and returns their address (null on failure).
  uint8_t* Extend(int32_t n);
  void Clear() { length_ = 0; }

  uint8_t* GetData() const { return data_; }
  int32_t GetLength() const { return length_; }
  int32_t GetCapacity() const { return capacity_; }

 private:
  // Makes room for n more bytes; false when that is impossible.
  bool _Reserve(int64_t n);

  uint8_t* data_ = nullptr;
  int32_t length_ = 0;
  int32_t capacity_ = 0;
};

class KtDebugRemoteString : public KtDebugRemoteBinary {
 public:
  using KtDebugRemoteBinary::KtDebugRemoteBinary;
  virtual ~KtDebugRemoteString() = default;

  const char* GetText() const { return reinterpret_cast<const char*>(GetData()); }
};

// Reads values in order. While `remaining` is not negative every read is checked
// against it: a read past the end returns 0 (null for bytes and strings), moves
// nothing and marks the cursor overrun. A negative count turns the checks off.
class KtDebugRemoteCursor {
 public:
  KtDebugRemoteCursor(const void* position, int32_t remaining)
      : position_(static_cast<const uint8_t*>(position)), remaining_(remaining) {}

  const uint8_t* ReadBytes(int32_t n);
  uint8_t ReadU8();
  uint16_t ReadU16();
  uint32_t ReadU32();
  uint64_t ReadU64();
  // The string at the position; advances past it and its NUL. A null position
  // reads as an empty string.
  const char* ReadString();

  const uint8_t* position() const { return position_; }
  int32_t remaining() const { return remaining_; }
  bool overrun() const { return overrun_; }

 private:
  const uint8_t* position_;
  int32_t remaining_;
  bool overrun_ = false;
};
