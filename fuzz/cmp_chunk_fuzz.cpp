// Feeds arbitrary bytes to every chunk decoder with a bounded output and work
// buffer, checks that nothing is written past them, and that a chunk accepted
// under its own tag decodes alike through the tag dispatch. The bytes (their
// first 1100) are also encoded by every codec and must come back unchanged.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "files/cmp_codecs.h"
#include "kernel/byte_order.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

constexpr uint8_t kGuard = 0xA5;
constexpr size_t kMaxOutput = 64 * 1024;
constexpr size_t kGuardSize = 32;
constexpr size_t kMaxEncodeInput = 1100;

using DecodeFn = int32_t (*)(uint8_t*, size_t, const uint8_t*, size_t);
using EncodeFn = size_t (*)(uint8_t*, size_t, const uint8_t*, size_t);
using EstimateFn = size_t (*)(const uint8_t*, size_t);

struct Codec {
  DecodeFn decode;
  EncodeFn encode;
  EstimateFn estimate;
};

const Codec kCodecs[] = {
    {Cr0Decode, Cr0Encode, Cr0EstimateSize}, {ClnDecode, ClnEncode, ClnEstimateSize},
    {Cl1Decode, Cl1Encode, Cl1EstimateSize}, {Cl0Decode, Cl0Encode, Cl0EstimateSize},
    {Cl2Decode, Cl2Encode, Cl2EstimateSize}, {Ch0Decode, Ch0Encode, Ch0EstimateSize},
};

void CheckGuard(const std::vector<uint8_t>& buffer, size_t from) {
  for (size_t i = from; i < buffer.size(); ++i) Check(buffer[i] == kGuard);
}

void FuzzChunk(const uint8_t* data, size_t size) {
  size_t capacity = kMaxOutput;
  if (size >= 8 && ReadBe32(data + 4) < capacity) capacity = ReadBe32(data + 4);
  const size_t workCapacity = size >= 16 && ReadBe32(data + 12) < kMaxOutput ? ReadBe32(data + 12) : kMaxOutput;
  std::vector<uint8_t> direct(capacity + kGuardSize, kGuard);
  std::vector<uint8_t> work(workCapacity + kGuardSize, kGuard);
  const int32_t viaTag = CmpDecodeChunk(direct.data(), capacity, work.data(), workCapacity, data, size);
  CheckGuard(direct, capacity);
  CheckGuard(work, workCapacity);
  Check(viaTag == 0 || viaTag == 1);
  if (viaTag == 1) Check(size >= 16 && ReadBe32(data + 4) == capacity);
  for (const Codec& codec : kCodecs) {
    std::vector<uint8_t> out(capacity + kGuardSize, kGuard);
    const int32_t result = codec.decode(out.data(), capacity, data, size);
    CheckGuard(out, capacity);
    if (result == 1) {
      Check(viaTag == 1);
      Check(std::memcmp(out.data(), direct.data(), capacity) == 0);
    }
  }
  std::vector<uint8_t> out(capacity + kGuardSize, kGuard);
  ClhDecode(out.data(), capacity, work.data(), workCapacity, data, size);
  CheckGuard(out, capacity);
  CheckGuard(work, workCapacity);
}

void FuzzData(const uint8_t* data, size_t size) {
  std::vector<uint8_t> chunk(size + size / 127 + 1 + 16 + 1024);
  std::vector<uint8_t> out(size + kGuardSize, kGuard);
  for (const Codec& codec : kCodecs) {
    const size_t length = codec.encode(chunk.data(), chunk.size(), data, size);
    Check(length >= 16 && length == codec.estimate(data, size));
    Check(codec.decode(out.data(), size, chunk.data(), length) == 1);
    Check(size == 0 || std::memcmp(out.data(), data, size) == 0);
    CheckGuard(out, size);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxOutput) return 0;
  FuzzChunk(data, size);
  // The encoders' match search is costly under the fuzzer's comparison
  // tracing: a little past the largest LZ window (1023 bytes) covers them.
  FuzzData(data, std::min(size, kMaxEncodeInput));
  return 0;
}
