// Writes arbitrary bytes as compressed containers (blocks of 1 KB, each with
// the smallest codec; or one whole block with the smallest LZ code) and checks
// that they expand to the same bytes without writing past the buffers. The
// encoders try every codec on every block, and their match search is costly
// under the fuzzer's comparison tracing: inputs are cut to kMaxInput bytes,
// enough for two blocks and for matches across the whole 1023-byte LZ window,
// so that the target keeps a few hundred inputs a second.
#include <algorithm>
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
constexpr size_t kMaxInput = 1100;
constexpr size_t kGuardSize = 32;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  size = std::min(size, kMaxInput);
  size_t outSize = 0;
  size_t workSize = 0;
  CmpGetBufferSizes(&outSize, &workSize, 8, size);
  std::vector<uint8_t> container(outSize);
  std::vector<uint8_t> work(workSize);
  std::vector<uint8_t> out(size + kGuardSize, kGuard);
  // The first byte picks the setting (it is coded as data too): blocks of 1 KB
  // with every block choosing among all codecs, or one block of the best LZ code.
  const int32_t settings[][2] = {{1, 8}, {0, 7}};
  {
    const auto& setting = settings[size > 0 ? data[0] & 1 : 0];
    const size_t length =
        CmpEncode(container.data(), container.size(), work.data(), work.size(), data, size, setting[0], setting[1]);
    Check(length >= 48 && length % 16 == 0);
    Check(CmpDecode(out.data(), size, work.data(), work.size(), container.data(), length) == 1);
    Check(size == 0 || std::memcmp(out.data(), data, size) == 0);
    for (size_t i = size; i < out.size(); ++i) Check(out[i] == kGuard);
  }
  return 0;
}
