#include "resource/gx_file.h"

#include "resource/gx_allocator.h"

namespace GX {

GxFile::GxFile(GxAllocator* allocator) : allocator_(allocator) {}

GxFile::~GxFile() {
  // The base destructor would free through its own Free, on the wrong heap.
  Reset();
}

void* GxFile::Allocate(int64_t size, int32_t alignment) {
  if (allocator_ == nullptr) return KtFile::Allocate(size, alignment);
  return size > 0 ? allocator_->Alloc(uint64_t(size), alignment) : nullptr;
}

void GxFile::Free(void* block) {
  if (allocator_ == nullptr) {
    KtFile::Free(block);
    return;
  }
  allocator_->Free(block);
}

}  // namespace GX
