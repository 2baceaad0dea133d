// Feeds arbitrary bytes to the container decoder with output and work buffers
// sized from the container's own size record (bounded), and checks that nothing
// is written past them. The bytes are also written as containers, in blocks
// and whole, and must come back unchanged.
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
constexpr size_t kMaxInput = 64 * 1024;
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

void FuzzEncode(const uint8_t* data, size_t size) {
  size_t outSize = 0;
  size_t workSize = 0;
  CmpGetBufferSizes(&outSize, &workSize, 8, size);
  std::vector<uint8_t> container(outSize);
  std::vector<uint8_t> work(workSize);
  std::vector<uint8_t> out(size + kGuardSize, kGuard);
  // Blocks of 1 KB with every block choosing, and one whole block of stored or LZ data.
  const int32_t settings[][2] = {{1, 8}, {0, 7}};
  for (const auto& setting : settings) {
    const size_t length =
        CmpEncode(container.data(), container.size(), work.data(), work.size(), data, size, setting[0], setting[1]);
    Check(length >= 48 && length % 16 == 0);
    Check(CmpDecode(out.data(), size, work.data(), work.size(), container.data(), length) == 1);
    Check(size == 0 || std::memcmp(out.data(), data, size) == 0);
    CheckGuard(out, size);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzDecode(data, size);
  if (size <= kMaxInput) FuzzEncode(data, size);
  return 0;
}
