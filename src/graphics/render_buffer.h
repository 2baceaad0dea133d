#pragma once
// The factory of screen-sized and work render targets: it fixes a kind (1
// colour, 6 depth), a size and a row pitch, and hands out named targets
// (render_target.h) made from creation records of that kind and size. It was designed as a memory pool that targets
// are carved from; on this platform a target's share of the pool is 0 bytes,
// so nothing is reserved and every target owns its own device texture. The
// bookkeeping (used bytes, targets handed out) still runs, so a pool with a
// real per-target size behaves as one.
//
// Used on the window thread.
#include <cstdint>

#include "graphics/render_target.h"

class Kt2RenderBuffer {
 public:
  enum : int32_t { kKindColor = kKtRenderTargetKindColor, kKindDepth = kKtRenderTargetKindDepth };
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

  // A new target of the buffer's kind and size (owned by the caller; it may
  // outlive the buffer): target flags plus 4 when the buffer is linear, its
  // image in the pool at the used bytes (null without a pool); the used bytes
  // and the count move on.
  KtRenderTarget* CreateRenderTarget(const char* name, uint32_t targetFlags);
  // The same with the image taken from `base` plus the used bytes.
  KtRenderTarget* CreateRenderTargetAt(const char* name, void* base, uint32_t targetFlags);
  // The records those two make their targets from (they move the used bytes
  // and the count on just the same).
  KtRenderTargetRecord CreateTargetRecord(const char* name, uint32_t targetFlags);
  KtRenderTargetRecord CreateTargetRecordAt(const char* name, void* base, uint32_t targetFlags);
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

  // 4 for kinds 1 and 6, else 0 (the target's own figure).
  static uint32_t BytesPerPixel(int32_t kind) { return KtRenderTarget::BytesPerPixel(kind); }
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
