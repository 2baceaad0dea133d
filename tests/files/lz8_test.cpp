#include "files/lz8.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "writers/lz8_encoder.h"
#include "support/sample_data.h"

// Named so that the file can share a chunk with the folder's other test files.
namespace lz8_test {

namespace {

using Bytes = std::vector<uint8_t>;
using q7test::RandomData;
using q7test::RunData;
using q7test::TextData;

constexpr uint8_t kGuard = 0xC3;
constexpr size_t kGuardSize = 16;

// Decodes into a buffer of `capacity` bytes followed by guard bytes; the
// guard must survive whatever the stream does.
int32_t DecodeGuarded(const Bytes& stream, size_t capacity, Bytes* out) {
  Bytes buffer(capacity + kGuardSize, kGuard);
  const int32_t written = Lz8Decode(buffer.data(), capacity, stream.data(), stream.size());
  for (size_t i = capacity; i < buffer.size(); ++i) EXPECT_EQ(buffer[i], kGuard) << "guard byte " << i - capacity;
  if (written >= 0) buffer.resize(size_t(written));
  out->swap(buffer);
  return written;
}

struct DecodeCase {
  const char* what;
  Bytes stream;
  size_t capacity;
  int32_t result;  // bytes written or -1
  Bytes expected;  // checked when result >= 0
};

Bytes Repeat(uint8_t byte, size_t n) { return Bytes(n, byte); }

TEST(Lz8Decode, Cases) {
  const std::vector<DecodeCase> cases = {
      {"eight literals", {0xFF, 1, 2, 3, 4, 5, 6, 7, 8}, 64, 8, {1, 2, 3, 4, 5, 6, 7, 8}},
      {"literal then a run of six from one back", {0x80, 0x41, 0xFF, 0x13}, 64, 7, Repeat(0x41, 7)},
      {"ends after a literal inside its flag byte", {0xFF, 9, 8, 7}, 64, 3, {9, 8, 7}},
      {"ends after a reference inside its flag byte", {0x80, 0x41, 0xFF, 0x03}, 64, 3, Repeat(0x41, 3)},
      {"empty stream", {}, 64, 0, {}},
      {"second flag byte", {0xFF, 1, 2, 3, 4, 5, 6, 7, 8, 0x80, 9}, 64, 9, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
      {"longest reference: 65", {0x80, 0x5A, 0xFF, 0xFF}, 66, 66, Repeat(0x5A, 66)},
      {"reference before any output", {0x00, 0xFF, 0x03}, 64, -1, {}},
      {"reference two back after one byte", {0x80, 0x41, 0xFE, 0x03}, 64, -1, {}},
      {"distance 1024 after one byte", {0x80, 0x41, 0x00, 0x00}, 64, -1, {}},
      {"flag byte with nothing after it", {0xFF}, 64, -1, {}},
      {"reference cut after its first byte", {0x80, 0x41, 0xFF}, 64, -1, {}},
      {"literals past the capacity", {0xFF, 1, 2, 3, 4, 5, 6, 7, 8}, 7, -1, {}},
      {"reference past the capacity", {0x80, 0x41, 0xFF, 0x13}, 6, -1, {}},
      {"reference filling the capacity exactly", {0x80, 0x41, 0xFF, 0x13}, 7, 7, Repeat(0x41, 7)},
      {"no capacity at all", {0x80, 0x41}, 0, -1, {}},
  };
  for (const DecodeCase& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes out;
    const int32_t written = DecodeGuarded(c.stream, c.capacity, &out);
    EXPECT_EQ(written, c.result);
    if (c.result >= 0) {
      EXPECT_EQ(out, c.expected);
    }
  }
}

TEST(Lz8Decode, DistanceOf1024ReachesTheOldestRingByte) {
  // 1024 literals 0..255 repeated, then a reference with low bits 0 (d = 1024).
  Bytes stream;
  Bytes expected;
  for (int i = 0; i < 1024; ++i) {
    if (i % 8 == 0) stream.push_back(0xFF);
    stream.push_back(uint8_t(i * 7));
    expected.push_back(uint8_t(i * 7));
  }
  stream.push_back(0x00);
  stream.push_back(0x00);
  stream.push_back(0x0C);  // length (3 << 10 >> 10) + 2 = 5
  for (int i = 0; i < 5; ++i) expected.push_back(expected[size_t(i)]);
  Bytes out;
  EXPECT_EQ(DecodeGuarded(stream, 2048, &out), 1029);
  EXPECT_EQ(out, expected);
}

// Walks a stream and checks that every reference stays within the format's
// ranges; returns the number of references.
size_t CheckTokens(const Bytes& stream) {
  size_t pos = 0;
  size_t produced = 0;
  size_t references = 0;
  while (pos < stream.size()) {
    const uint8_t flags = stream[pos++];
    for (int bit = 7; bit >= 0 && pos < stream.size(); --bit) {
      if (flags & (1 << bit)) {
        ++pos;
        ++produced;
        continue;
      }
      EXPECT_LE(pos + 2, stream.size());
      if (pos + 2 > stream.size()) return references;
      const uint32_t token = stream[pos] | (stream[pos + 1] << 8);
      pos += 2;
      const size_t low = token & 0x3FF;
      const size_t distance = low == 0 ? 1024 : 1024 - low;
      const size_t length = (token >> 10) + 2;
      EXPECT_GE(distance, 1u);
      EXPECT_LE(distance, 1024u);
      EXPECT_LE(distance, produced);
      EXPECT_GE(length, 2u);
      EXPECT_LE(length, 65u);
      produced += length;
      ++references;
    }
  }
  return references;
}

TEST(Lz8Encoder, RoundTrips) {
  struct Source {
    const char* kind;
    Bytes (*make)(size_t, uint32_t);
  };
  const Source sources[] = {{"random", RandomData}, {"text", TextData}, {"runs", RunData}};
  const size_t sizes[] = {0, 1, 2, 3, 1023, 1024, 1025, 70000};
  for (const Source& source : sources) {
    for (size_t size : sizes) {
      SCOPED_TRACE(std::string(source.kind) + " " + std::to_string(size));
      const Bytes input = source.make(size, uint32_t(size) + 11);
      Bytes stream;
      EXPECT_TRUE(Lz8Encode(input.data(), input.size(), &stream));
      EXPECT_LE(stream.size(), Lz8EncodeBound(size));
      CheckTokens(stream);
      Bytes out;
      EXPECT_EQ(DecodeGuarded(stream, size, &out), int32_t(size));
      EXPECT_EQ(out, input);
    }
  }
}

TEST(Lz8Encoder, FindsMatches) {
  // Text and runs shrink; a run is mostly long references.
  const Bytes text = TextData(70000, 3);
  const Bytes runs = RunData(70000, 4);
  Bytes stream;
  Lz8Encode(text.data(), text.size(), &stream);
  EXPECT_LT(stream.size(), text.size() / 2);
  EXPECT_GT(CheckTokens(stream), 1000u);
  Lz8Encode(runs.data(), runs.size(), &stream);
  EXPECT_LT(stream.size(), runs.size() / 10);

  // A block repeated 1024 bytes later is found at the window's far edge.
  Bytes far = RandomData(1024, 5);
  far.insert(far.end(), far.begin(), far.begin() + 200);
  Lz8Encode(far.data(), far.size(), &stream);
  EXPECT_LT(stream.size(), Lz8EncodeBound(1024) + 20);
  Bytes out;
  EXPECT_EQ(DecodeGuarded(stream, far.size(), &out), int32_t(far.size()));
  EXPECT_EQ(out, far);

  // Beyond the window there is nothing to refer to.
  Bytes beyond = RandomData(1025, 6);
  beyond.insert(beyond.end(), beyond.begin(), beyond.begin() + 64);
  Lz8Encode(beyond.data(), beyond.size(), &stream);
  EXPECT_EQ(DecodeGuarded(stream, beyond.size(), &out), int32_t(beyond.size()));
  EXPECT_EQ(out, beyond);
}

}  // namespace

}  // namespace lz8_test
