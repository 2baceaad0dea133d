#pragma once
// The factory of screen-sized and work render targets: it fixes a kind (1
// colour, 6 depth), a size and a row pitch, and hands out the records that
// named targets are made from. It was designed as a memory pool that targets
// are carved from; on this platform a target's share of the pool is 0 bytes,
// so nothing is reserved and every target owns its own device texture. The
// bookkeeping (used bytes, targets handed out) still runs, so a pool with a
// real per-target size behaves as one.
//
// Used on the window thread.
#include <cstdint>

// What a render target is made from (the target's creation record).
struct Kt2RenderTargetRecord {
  const char* name = nullptr;  // not copied
  uint32_t flags = 0;          // bit 0 displayable, bit 1 resized with the display, bit 2 linear
  int32_t kind = 0;            // 1 colour, 6 depth
  void* image = nullptr;       // inside the pool (not dereferenced); null without one
  uint64_t image_size = 0;
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t pitch = 0;  // bytes of a row, rounded up to 256
};

class Kt2RenderBuffer {
 public:
  enum : int32_t { kKindColor = 1, kKindDepth = 6 };
  enum : uint32_t {
    kFlagLinear = 0x1,      // every target gets target flag 4 (linear)
    kFlagNoReserve = 0x10,  // never reserve pool memory
  };
  enum : int32_t { kMemoryVram = 0, kMemoryIoram = 1 };

  Kt2RenderBuffer(int32_t kind, uint32_t width, uint32_t height, uint32_t targetCount, uint32_t flags,
                  int32_t memoryKind);
  virtual ~Kt2RenderBuffer();
  Kt2RenderBuffer(const Kt2RenderBuffer&) = delete;
  Kt2RenderBuffer& operator=(const Kt2RenderBuffer&) = delete;

  // The record of the next target: its image in the pool at the used bytes
  // (null without a pool); the used bytes and the count move on.
  Kt2RenderTargetRecord CreateTargetRecord(const char* name, uint32_t targetFlags);
  // The same with the image taken from `base` plus the used bytes.
  Kt2RenderTargetRecord CreateTargetRecordAt(const char* name, void* base, uint32_t targetFlags);
  // Used bytes and targets created back to 0.
  void Reset();

  int32_t GetKind() const { return kind_; }
  uint32_t GetWidth() const { return width_; }
  uint32_t GetHeight() const { return height_; }
  uint32_t GetPitch() const { return pitch_; }
  uint64_t GetMemorySize() const { return memory_size_; }
  const void* GetMemory() const { return memory_; }
  uint32_t GetTargetCapacity() const { return target_count_; }
  uint32_t GetTargetsCreated() const { return targets_created_; }
  uint64_t GetUsedBytes() const { return used_bytes_; }
  uint32_t GetFlags() const { return flags_; }
  int32_t GetMemoryKind() const { return memory_kind_; }
  uint32_t GetAlignment() const { return alignment_; }
  bool IsLinear() const { return (flags_ & kFlagLinear) != 0; }
  bool HasAnyFlag(uint32_t mask) const { return (flags_ & mask) != 0; }
  // Width x bytes per pixel of the kind, rounded up to 256.
  uint32_t GetPitchFor(uint32_t width) const { return PitchOf(kind_, width); }
  // count x the per-target size.
  uint64_t GetMemorySizeFor(uint32_t count) const { return uint64_t(count) * (target_size_[0] + target_size_[1]); }

  // 4 for kinds 1 and 6, else 0.
  static uint32_t BytesPerPixel(int32_t kind);
  static uint32_t PitchOf(int32_t kind, uint32_t width);

 private:
  int32_t kind_;
  uint32_t width_;
  uint32_t height_;
  uint32_t pitch_;
  uint64_t memory_size_ = 0;
  void* memory_ = nullptr;
  uint32_t target_count_;
  uint64_t target_size_[2] = {0, 0};  // this platform's share of the pool per target: none
  uint64_t used_bytes_ = 0;
  uint32_t targets_created_ = 0;
  uint32_t alignment_ = 4096;
  uint32_t flags_;
  int32_t memory_kind_;
};
