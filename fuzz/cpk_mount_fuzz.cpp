// Mounts arbitrary bytes as a CPK archive, once from memory as they are and
// once through a small work area with reads that deliver a byte less than
// asked, then makes the lookups the binder makes.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "formats/cpk_mount.h"
#include "formats/cri_error.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

void Quiet(CriErrorSeverity, const char*, void*) {}

// Every read comes back one byte short (a file cut under the reader).
class ShortReader final : public CpkBlockReader {
 public:
  ShortReader(const uint8_t* data, uint64_t size) : data_(data), size_(size) {}
  bool RequestRead(uint64_t position, void* buffer, uint64_t size) override {
    loaded_ = position < size_ ? std::min(size, size_ - position) : 0;
    if (loaded_ > 0) loaded_ -= 1;
    if (loaded_ > 0) std::memcpy(buffer, data_ + position, loaded_);
    return true;
  }
  int32_t GetStatus() const override { return kStatusComplete; }
  uint64_t GetLoadedSize() const override { return loaded_; }
  int64_t GetFileSize() const override { return static_cast<int64_t>(size_); }

 private:
  const uint8_t* data_;
  uint64_t size_;
  uint64_t loaded_ = 0;
};

void Mount(CpkMount& mount, CpkBlockReader& reader) {
  mount.Start(&reader, 0, "fuzz.cpk");
  for (int32_t i = 0; i < 64 && mount.Step() != 0; ++i) {
  }
  const int32_t state = mount.GetState();
  Check(state == kCpkStateMounted || state == kCpkStateFailed);
  if (state != kCpkStateMounted) return;
  const CpkAnalyzer& analyzer = mount.GetAnalyzer();
  const uint32_t count = analyzer.GetEntryCount();
  for (uint32_t i = 0; i < count && i < 64; ++i) {
    CpkFileInfo info;
    if (analyzer.GetEntry(i, &info) == 0) continue;
    Check(info.position + info.stored_size <= reader.GetFileSize() + analyzer.GetBasePosition());
    if (info.file_name != nullptr) {
      CpkFileInfo again;
      analyzer.FindByPath(info.file_name, &again);
    }
    CpkFileInfo by_id;
    analyzer.FindById(static_cast<uint32_t>(info.id), &by_id);
  }
  CpkFileInfo missing;
  analyzer.FindByPath("no/such/file.bin", &missing);
  Check(mount.GetUsedWorkSize() > 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CriErrorSetCallback(Quiet, nullptr);
  static CpkUserHeap heap;  // the C library's
  CpkRegisterUserHeap(&heap);
  {
    CpkMemoryReader reader(data, size);
    CpkMount mount;
    Mount(mount, reader);
    // A second start on a finished mount mounts again from scratch.
    Mount(mount, reader);
  }
  // The work area alone: no heap to fall back on.
  CpkRegisterUserHeap(nullptr);
  {
    ShortReader reader(data, size);
    std::vector<uint8_t> work(16384);
    CpkMount mount;
    mount.SetWorkArea(work.data(), static_cast<int64_t>(work.size()));
    Mount(mount, reader);
  }
  return 0;
}
