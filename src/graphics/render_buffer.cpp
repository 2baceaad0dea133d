#include "graphics/render_buffer.h"

#include "graphics/video_resource_manager.h"
#include "kernel/heap.h"
#include "kernel/log.h"

uint32_t Kt2RenderBuffer::PitchOf(int32_t kind, uint32_t width) {
  const uint64_t row = uint64_t(width) * BytesPerPixel(kind);
  return uint32_t((row + 255) / 256 * 256);
}

Kt2RenderBuffer::Kt2RenderBuffer(int32_t kind, uint32_t width, uint32_t height, uint32_t targetCount, uint32_t flags,
                                 int32_t memoryKind)
    : kind_(kind),
      width_(width),
      height_(height),
      pitch_(PitchOf(kind, width)),
      target_count_(targetCount),
      flags_(flags),
      memory_kind_(memoryKind) {
  memory_size_ = GetMemorySizeFor(targetCount);
  if (memory_size_ > 0 && (flags & kFlagNoReserve) == 0) {
    const int32_t heap = memoryKind == kMemoryVram ? kKtHeapVram : kKtHeapIoram;
    memory_ = KtHeap::GetHeapTable()[heap].Alloc(memory_size_, int32_t(alignment_), kKtHeapBack, "KtRenderBuffer");
    if (memory_ == nullptr) KtLog(KtLogLevel::kWarning, "render buffer: no %llu bytes for its targets",
                                  static_cast<unsigned long long>(memory_size_));
  }
}

Kt2RenderBuffer::~Kt2RenderBuffer() {
  if (memory_ != nullptr) KtVideoResourceManager::GetInstance()->FreeMemory(memory_);
}

KtRenderTarget* Kt2RenderBuffer::CreateRenderTarget(const char* name, uint32_t targetFlags) {
  return new KtRenderTarget(CreateTargetRecord(name, targetFlags));
}

KtRenderTarget* Kt2RenderBuffer::CreateRenderTargetAt(const char* name, void* base, uint32_t targetFlags) {
  return new KtRenderTarget(CreateTargetRecordAt(name, base, targetFlags));
}

KtRenderTargetRecord Kt2RenderBuffer::CreateTargetRecord(const char* name, uint32_t targetFlags) {
  return CreateTargetRecordAt(name, memory_, targetFlags);
}

KtRenderTargetRecord Kt2RenderBuffer::CreateTargetRecordAt(const char* name, void* base, uint32_t targetFlags) {
  KtRenderTargetRecord record;
  record.name = name != nullptr ? name : "";
  record.flags = targetFlags | (IsLinear() ? uint32_t{kKtRenderTargetLinear} : 0u);
  record.kind = kind_;
  record.image = base != nullptr ? static_cast<uint8_t*>(base) + used_bytes_ : nullptr;
  record.image_size = target_size_[0] + target_size_[1];
  record.width = static_cast<int32_t>(width_);
  record.height = static_cast<int32_t>(height_);
  record.pitch = static_cast<int32_t>(pitch_);
  used_bytes_ += record.image_size;
  ++targets_created_;
  return record;
}

void Kt2RenderBuffer::Reset() {
  used_bytes_ = 0;
  targets_created_ = 0;
}
