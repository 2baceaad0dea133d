// Feeds arbitrary bytes to the CRILAYLA decoder as an image, into a separate
// buffer and in place at both ends of the destination, and to the compressor as
// data, and checks what the results must have in common.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "formats/crilayla.h"
#include "writers/crilayla_compressor.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

constexpr uint8_t kGuard = 0xA5;
constexpr int64_t kMaxDecoded = int64_t(1) << 20;

LaylaDecoder* Decoder() {
  alignas(16) static unsigned char work[kLaylaDecoderWorkSize];
  static LaylaDecoder* decoder = crifsdecomplayla_Create(work, sizeof(work));
  return decoder;
}

// Decodes with the image copied to `offset` in a buffer of at least `size` bytes.
// Success must give what the separate decode gave.
void CheckInPlace(const uint8_t* image, size_t length, size_t size, size_t offset, int64_t separate,
                  const std::vector<uint8_t>& expected) {
  std::vector<uint8_t> buffer(offset + length > size ? offset + length : size, kGuard);
  std::memcpy(buffer.data() + offset, image, length);
  const int64_t result = Decoder()->Decode(buffer.data() + offset, int64_t(length), buffer.data(), int64_t(size));
  Check(result == 0 || result == int64_t(size));
  if (result != 0) {
    Check(separate == result);
    Check(std::memcmp(buffer.data(), expected.data(), size) == 0);
  }
}

void FuzzImage(const uint8_t* data, size_t size) {
  const int64_t decoded = Decoder()->GetDecodedSize(data, int64_t(size));
  if (decoded <= 0 || decoded > kMaxDecoded) return;
  std::vector<uint8_t> out(size_t(decoded) + 16, kGuard);
  const int64_t result = Decoder()->Decode(data, int64_t(size), out.data(), decoded);
  Check(result == 0 || result == decoded);
  for (size_t i = size_t(decoded); i < out.size(); ++i) Check(out[i] == kGuard);
  out.resize(size_t(decoded));

  CheckInPlace(data, size, size_t(decoded), 0, result, out);
  if (size <= size_t(decoded)) CheckInPlace(data, size, size_t(decoded), size_t(decoded) - size, result, out);
}

void FuzzData(const uint8_t* data, size_t size) {
  std::vector<uint8_t> image;
  if (!CrilaylaCompress(data, size, &image)) {
    Check(image.empty());
    return;
  }
  Check(image.size() < size);
  Check(Decoder()->GetDecodedSize(image.data(), int64_t(image.size())) == int64_t(size));
  std::vector<uint8_t> out(size + 16, kGuard);
  Check(Decoder()->Decode(image.data(), int64_t(image.size()), out.data(), int64_t(size)) == int64_t(size));
  Check(std::memcmp(out.data(), data, size) == 0);
  for (size_t i = size; i < out.size(); ++i) Check(out[i] == kGuard);
  out.resize(size);
  CheckInPlace(image.data(), image.size(), size, 0, int64_t(size), out);
  CheckInPlace(image.data(), image.size(), size, size - image.size(), int64_t(size), out);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  FuzzImage(data, size);
  FuzzData(data, size);
  // The image's own stream as data, so that the compressor also meets real streams.
  if (size > kLaylaHeaderSize) FuzzData(data + kLaylaHeaderSize, size - kLaylaHeaderSize);
  return 0;
}
