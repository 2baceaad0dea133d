// Feeds arbitrary bytes to the container decoder with output and work buffers
// sized from the container's own size record (bounded), and checks that nothing
// is written past them. A container it accepts unpacks with its layout and
// packs back to the same bytes (the encoder runs only for those, which are
// few: writing containers from any input is cmp_encode_fuzz's).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "files/cmp_container.h"
#include "writers/cmp_layout.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

constexpr uint8_t kGuard = 0xA5;
constexpr size_t kMaxOutput = 256 * 1024;
constexpr size_t kGuardSize = 32;

void CheckGuard(const std::vector<uint8_t>& buffer, size_t from) {
  for (size_t i = from; i < buffer.size(); ++i) Check(buffer[i] == kGuard);
}

void FuzzDecode(const uint8_t* data, size_t size) {
  uint32_t expanded = 0;
  uint32_t work = 0;
  size_t capacity = kMaxOutput;
  size_t workCapacity = kMaxOutput;
  if (CmpGetSizes(&expanded, &work, data, size)) {
    if (expanded < capacity) capacity = expanded;
    if (work < workCapacity) workCapacity = work;
  }
  std::vector<uint8_t> out(capacity + kGuardSize, kGuard);
  std::vector<uint8_t> workBuffer(workCapacity + kGuardSize, kGuard);
  const int32_t result = CmpDecode(out.data(), capacity, workBuffer.data(), workCapacity, data, size);
  Check(result == 0 || result == 1);
  if (result == 1) Check(expanded <= capacity);
  CheckGuard(out, capacity);
  CheckGuard(workBuffer, workCapacity);
  // The tool takes larger claims than its blocks could hold for lies.
  if (result != 1 || expanded > kMaxOutput || work > kMaxOutput || work > uint64_t(size) * 1024) return;

  std::vector<uint8_t> unpacked;
  std::vector<uint8_t> packed;
  std::string layout;
  std::string error;
  Check(CmpUnpackWithLayout(data, size, &unpacked, &layout, &error));
  Check(CmpPackWithLayout(layout, unpacked.data(), unpacked.size(), &packed, &error));
  Check(packed.size() == size && std::memcmp(packed.data(), data, size) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzDecode(data, size);
  return 0;
}
