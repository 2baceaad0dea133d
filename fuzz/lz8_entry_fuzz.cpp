// Feeds arbitrary bytes to the package-entry LZ decoder with a bounded output
// and checks that nothing is written past it, that a stream which fits once
// fits exactly its own length again and fails one byte short. The bytes are
// also encoded and must come back unchanged.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "files/lz8.h"
#include "writers/lz8_encoder.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

constexpr uint8_t kGuard = 0x5C;
constexpr size_t kGuardSize = 32;
constexpr size_t kMaxOutput = 256 * 1024;

void CheckGuard(const std::vector<uint8_t>& buffer, size_t from) {
  for (size_t i = from; i < buffer.size(); ++i) Check(buffer[i] == kGuard);
}

void FuzzDecode(const uint8_t* data, size_t size) {
  // Kept between inputs: a fresh large buffer per run costs more than the decode.
  static std::vector<uint8_t> out(kMaxOutput + kGuardSize);
  std::memset(out.data(), kGuard, out.size());
  const int32_t written = Lz8Decode(out.data(), kMaxOutput, data, size);
  Check(written >= -1 && written <= int32_t(kMaxOutput));
  CheckGuard(out, kMaxOutput);
  if (written <= 0) return;
  std::vector<uint8_t> exact(size_t(written) + kGuardSize, kGuard);
  Check(Lz8Decode(exact.data(), size_t(written), data, size) == written);
  Check(std::memcmp(exact.data(), out.data(), size_t(written)) == 0);
  CheckGuard(exact, size_t(written));
  std::vector<uint8_t> tight(size_t(written) + kGuardSize, kGuard);
  Check(Lz8Decode(tight.data(), size_t(written) - 1, data, size) == -1);
  CheckGuard(tight, size_t(written) - 1);
}

void FuzzEncode(const uint8_t* data, size_t size) {
  std::vector<uint8_t> stream;
  Check(Lz8Encode(data, size, &stream));
  Check(stream.size() <= Lz8EncodeBound(size));
  std::vector<uint8_t> out(size + kGuardSize, kGuard);
  Check(Lz8Decode(out.data(), size, stream.data(), stream.size()) == int32_t(size));
  Check(size == 0 || std::memcmp(out.data(), data, size) == 0);
  CheckGuard(out, size);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzDecode(data, size);
  if (size <= kMaxOutput) FuzzEncode(data, size);
  return 0;
}
