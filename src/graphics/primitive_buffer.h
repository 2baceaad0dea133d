#pragma once
// Plain CPU-memory containers for vertices and 16-bit indices that drawing code
// builds at run time (UI, sprites, particles, fonts, debug drawing) and hands to
// the render state per draw. They hold no device objects, so a device loss does
// not touch them, and no lock: a buffer belongs to the thread that fills it.
//
// An owned block comes from heap 2 "Ioram" (the graphic server makes it; before
// that, in tools and tests, from "Main"), 16-byte aligned. A buffer given a
// count of 0, or whose block could not be had, has null data and is empty.
#include <cstdint>

class KtPrimIndexBuffer {
 public:
  // An owned block of `count` indices.
  explicit KtPrimIndexBuffer(uint32_t count);
  // Foreign indices: not owned, not freed.
  KtPrimIndexBuffer(uint16_t* data, uint32_t count);
  virtual ~KtPrimIndexBuffer();
  KtPrimIndexBuffer(const KtPrimIndexBuffer&) = delete;
  KtPrimIndexBuffer& operator=(const KtPrimIndexBuffer&) = delete;

  // Takes `owned` (a heap block or null; a different block owned before is
  // freed), the data and count; the flag byte goes back to 0. Returns the empty flag.
  uint8_t Reset(void* owned, uint16_t* data, uint32_t count);

  uint16_t* GetData() const { return data_; }
  uint32_t GetCount() const { return count_; }
  const void* GetOwnedBlock() const { return owned_; }
  // Set by code whose strips are cut by 0xFFFF; 0 otherwise.
  uint8_t GetFlag() const { return flag_; }
  void SetFlag(uint8_t flag) { flag_ = flag; }
  bool IsEmpty() const { return empty_ != 0; }

 private:
  void* owned_ = nullptr;
  uint16_t* data_ = nullptr;
  uint32_t count_ = 0;
  uint8_t flag_ = 0;
  uint8_t empty_ = 1;
};

class KtPrimVertexBuffer {
 public:
  // An owned block of stride x count bytes.
  KtPrimVertexBuffer(uint16_t stride, uint32_t count);
  // Foreign vertices: not owned, not freed.
  KtPrimVertexBuffer(void* data, uint16_t stride, uint32_t count);
  virtual ~KtPrimVertexBuffer();
  KtPrimVertexBuffer(const KtPrimVertexBuffer&) = delete;
  KtPrimVertexBuffer& operator=(const KtPrimVertexBuffer&) = delete;

  // As KtPrimIndexBuffer::Reset, with the stride.
  uint8_t Reset(void* owned, void* data, uint16_t stride, uint32_t count);

  void* GetData() const { return data_; }
  uint32_t GetCount() const { return count_; }
  uint16_t GetStride() const { return stride_; }
  uint32_t GetSize() const { return uint32_t(stride_) * count_; }
  // Vertex i (null when out of range or empty).
  void* GetVertex(uint32_t i) const;
  const void* GetOwnedBlock() const { return owned_; }
  uint8_t GetFlag() const { return flag_; }
  void SetFlag(uint8_t flag) { flag_ = flag; }
  bool IsEmpty() const { return empty_ != 0; }

 private:
  void* owned_ = nullptr;
  void* data_ = nullptr;
  uint32_t count_ = 0;
  uint16_t stride_ = 0;
  uint8_t flag_ = 0;
  uint8_t empty_ = 1;
};

// A 16-byte aligned block for primitive data ("Ioram", else "Main"); null for 0 bytes or when none is left.
void* KtPrimAllocate(uint64_t bytes, const char* label);
