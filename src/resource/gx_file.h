#pragma once
// A file object whose own buffer comes from a GX allocator instead of an engine heap.
#include <cstdint>

#include "files/file.h"

namespace GX {

class GxAllocator;

class GxFile : public KtFile {
 public:
  // A null allocator keeps the file's heap behaviour.
  explicit GxFile(GxAllocator* allocator);
  // Takes the file off the server and frees the buffer through the allocator while
  // this class's Free is still the one called.
  ~GxFile() override;

  void* Allocate(int64_t size, int32_t alignment) override;
  void Free(void* block) override;

  GxAllocator* GetAllocator() const { return allocator_; }

 private:
  GxAllocator* allocator_;
};

}  // namespace GX
