// Feeds arbitrary bytes to the container decoder with output and work buffers
// sized from the container's own size record (bounded), and checks that nothing
// is written past them. (Writing containers is cmp_encode_fuzz's: the encoder
// is slow enough to make this target find little if every input went through it.)
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "files/cmp_container.h"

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
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzDecode(data, size);
  return 0;
}
