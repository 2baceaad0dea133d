#include "files/cmp_codecs.h"

#include <gtest/gtest.h>

#include "support/sample_data.h"
#include "support/temp_folder.h"
#include "kernel/byte_order.h"
#include "support/cmp_codecs_fixture.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
using namespace cmp_codecs_fixture;
using q7test::NoRepeats;
using q7test::RandomData;
using q7test::RunData;
using q7test::TextData;

Bytes Chunk(const char* tag, uint32_t n, const Bytes& payload, uint32_t field = 0) {
  Bytes b(tag, tag + 4);
  AppendBe32(&b, n);
  AppendBe32(&b, uint32_t(16 + payload.size()));
  AppendBe32(&b, field);
  b.insert(b.end(), payload.begin(), payload.end());
  return b;
}

struct Item {
  bool match;
  size_t count;     // literal count or match length
  size_t distance;  // matches only
};

// Lists the items of an LZ chunk (window tells the token layout).
std::vector<Item> LzItems(const Bytes& chunk, int32_t window) {
  const int lengthBits = window == 255 ? 7 : window == 511 ? 6 : 5;
  std::vector<Item> items;
  for (size_t p = 16; p < chunk.size();) {
    const uint32_t h = chunk[p];
    if ((h & 1) == 0) {
      items.push_back({false, h >> 1, 0});
      p += 1 + (h >> 1);
    } else {
      items.push_back({true, (h >> 1) & ((1u << lengthBits) - 1), (size_t(h >> (1 + lengthBits)) << 8) + chunk[p + 1]});
      p += 2;
    }
  }
  return items;
}

// Decodes into a buffer of exactly n bytes followed by guard bytes.
bool DecodeExact(const Codec& codec, const Bytes& chunk, size_t n, Bytes* out) {
  Bytes buffer(n + 8, 0xE7);
  const int32_t ok = codec.decode(buffer.data(), n, chunk.data(), chunk.size());
  for (size_t i = n; i < buffer.size(); ++i) EXPECT_EQ(buffer[i], 0xE7) << "wrote past capacity";
  buffer.resize(n);
  *out = buffer;
  return ok == 1;
}

struct DataKind {
  const char* name;
  Bytes (*make)(size_t, uint32_t);
};

const DataKind kKinds[] = {{"random", RandomData}, {"text", TextData}, {"runs", RunData}};

// The container's block sizes: 16 KB blocks, and the file path's 17,408-byte limit.
constexpr size_t kBlock = 16384;
constexpr size_t kLoadBlock = 17408;
const size_t kSizes[] = {0, 1, kBlock - 1, kBlock, kBlock + 1, kLoadBlock, 3 * kBlock + 777};

TEST(CmpCodecs, RoundTripsEveryKindAndSize) {
  for (const Codec& codec : kCodecs) {
    for (const DataKind& kind : kKinds) {
      for (size_t n : kSizes) {
        SCOPED_TRACE(std::string(codec.tag) + " " + kind.name + " " + std::to_string(n));
        const Bytes input = kind.make(n, uint32_t(n) * 7 + 1);
        const Bytes chunk = Encode(codec, input);
        ASSERT_GE(chunk.size(), 16u);
        EXPECT_EQ(std::memcmp(chunk.data(), codec.tag, 4), 0);
        EXPECT_EQ(ReadBe32(chunk.data() + 4), n);
        EXPECT_EQ(ReadBe32(chunk.data() + 8), chunk.size());
        EXPECT_EQ(codec.estimate(input.data(), input.size()), chunk.size());
        Bytes out;
        ASSERT_TRUE(DecodeExact(codec, chunk, n, &out));
        EXPECT_EQ(out, input);
        Bytes viaTag(n);
        EXPECT_EQ(CmpDecodeChunk(viaTag.data(), n, nullptr, 0, chunk.data(), chunk.size()), 1);
        EXPECT_EQ(viaTag, input);
        if (n > 0) {
          Bytes small;
          EXPECT_FALSE(DecodeExact(codec, chunk, n - 1, &small)) << "output larger than capacity";
          EXPECT_EQ(codec.decode(out.data(), n, chunk.data(), chunk.size() - 1), 0) << "chunk cut short";
          Bytes tight(chunk.size() - 1);
          EXPECT_EQ(codec.encode(tight.data(), tight.size(), input.data(), n), 0u) << "encoder overran capacity";
        }
      }
    }
  }
}

TEST(CmpCodecs, LzThenHuffmanRoundTrips) {
  for (const DataKind& kind : kKinds) {
    for (size_t n : kSizes) {
      SCOPED_TRACE(std::string(kind.name) + " " + std::to_string(n));
      const Bytes input = kind.make(n, uint32_t(n) + 3);
      Bytes work(ChunkRoom(n));
      Bytes chunk(ChunkRoom(n) + 1024);
      size_t used = 0;
      const size_t length = ClhEncode(chunk.data(), chunk.size(), work.data(), work.size(), input.data(), n, &used);
      ASSERT_GT(length, 0u);
      chunk.resize(length);
      // The chunk expands in work to exactly the "$CL0" chunk of the input.
      const Bytes inner = Encode(kCodecs[3], input);
      EXPECT_EQ(used, inner.size());
      EXPECT_EQ(ReadBe32(chunk.data() + 12), inner.size());
      EXPECT_EQ(length, 16 + Ch0EstimateSize(inner.data(), inner.size()));
      Bytes expandedWork(inner.size());
      ASSERT_EQ(Ch0Decode(expandedWork.data(), expandedWork.size(), chunk.data() + 16, chunk.size() - 16), 1);
      EXPECT_EQ(expandedWork, inner);

      Bytes out(n);
      Bytes decodeWork(inner.size());
      ASSERT_EQ(CmpDecodeChunk(out.data(), n, decodeWork.data(), decodeWork.size(), chunk.data(), chunk.size()), 1);
      EXPECT_EQ(out, input);
      EXPECT_EQ(ClhDecode(out.data(), n, decodeWork.data(), decodeWork.size() - 1, chunk.data(), chunk.size()), 0)
          << "work smaller than the intermediate";
    }
  }
}

// ---- the encoding examples ----

TEST(CmpCodecs, DecodesLiteralRunThenOverlappingMatch) {
  const Bytes chunk = Chunk("$CLN", 8, {0x0A, 0xF3, 0x9C, 0x14, 0xA5, 0xAA, 0x07, 0x01});
  Bytes out(8);
  ASSERT_EQ(ClnDecode(out.data(), out.size(), chunk.data(), chunk.size()), 1);
  EXPECT_EQ(out, (Bytes{0xF3, 0x9C, 0x14, 0xA5, 0xAA, 0xAA, 0xAA, 0xAA}));
}

TEST(CmpCodecs, UnrepeatedInputIsLiteralRunsOnly) {
  const Bytes input = NoRepeats(300, 5);
  for (const Codec& codec : kCodecs) {
    if (codec.window == 0) continue;
    SCOPED_TRACE(codec.tag);
    const Bytes chunk = Encode(codec, input);
    EXPECT_EQ(chunk.size(), 16u + 300 + 3);
    const std::vector<Item> items = LzItems(chunk, codec.window);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].count, 127u);
    EXPECT_EQ(items[1].count, 127u);
    EXPECT_EQ(items[2].count, 46u);
    for (const Item& item : items) EXPECT_FALSE(item.match);
  }
}

TEST(CmpCodecs, EqualBytesBecomeOneLiteralAndDistanceOneMatches) {
  const Bytes input(1000, 0x5C);
  const Bytes chunk = Encode(kCodecs[3], input);
  const std::vector<Item> items = LzItems(chunk, 1023);
  ASSERT_EQ(items.size(), 34u);
  EXPECT_FALSE(items[0].match);
  EXPECT_EQ(items[0].count, 1u);
  for (size_t k = 1; k < items.size(); ++k) {
    EXPECT_TRUE(items[k].match);
    EXPECT_EQ(items[k].count, k < 33 ? 31u : 7u);
    EXPECT_EQ(items[k].distance, 1u);
  }
  EXPECT_EQ(chunk.size(), 16u + 2 + 33 * 2);
}

TEST(CmpCodecs, MatchReachesExactlyTheWindow) {
  for (const Codec& codec : kCodecs) {
    if (codec.window == 0) continue;
    for (size_t gap : {size_t(codec.window), size_t(codec.window) + 1}) {
      SCOPED_TRACE(std::string(codec.tag) + " distance " + std::to_string(gap));
      Bytes input = NoRepeats(gap, 11);
      input.insert(input.end(), input.begin(), input.begin() + 3);
      const std::vector<Item> items = LzItems(Encode(codec, input), codec.window);
      size_t matches = 0;
      for (const Item& item : items) matches += item.match ? 1 : 0;
      if (gap == size_t(codec.window)) {
        ASSERT_EQ(matches, 1u);
        EXPECT_TRUE(items.back().match);
        EXPECT_EQ(items.back().distance, gap);
        EXPECT_EQ(items.back().count, 3u);
      } else {
        EXPECT_EQ(matches, 0u);
      }
    }
  }
}

TEST(CmpCodecs, Cl2IsCl0UnderAnotherTag) {
  const Bytes input = TextData(5000, 9);
  Bytes cl0 = Encode(kCodecs[3], input);
  const Bytes cl2 = Encode(kCodecs[4], input);
  ASSERT_EQ(cl0.size(), cl2.size());
  std::memcpy(cl0.data(), "$CL2", 4);
  EXPECT_EQ(cl0, cl2);
}

TEST(CmpCodecs, HuffmanExamples) {
  struct Case {
    const char* name;
    Bytes input;
    Bytes chunk;
  };
  const Case cases[] = {
      // One value: a zero-length code and no bitstream.
      {"single value", Bytes(100, 0x33), Chunk("$CH0", 100, {0x00, 0x00, 0x00, 0x33}, 1)},
      // 0x42 (count 1) sorts first, goes left and gets code 1; 0x41 gets code 0.
      {"two values", {0x41, 0x41, 0x42}, Chunk("$CH0", 3, {0x01, 0x00, 0x08, 0x42, 0x00, 0x00, 0x08, 0x41, 0x20}, 2)},
      {"empty", {}, Chunk("$CH0", 0, {}, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes chunk = Encode(kCodecs[5], c.input);
    EXPECT_EQ(chunk, c.chunk);
    EXPECT_EQ(Ch0EstimateSize(c.input.data(), c.input.size()), c.chunk.size());
    Bytes out;
    ASSERT_TRUE(DecodeExact(kCodecs[5], c.chunk, c.input.size(), &out));
    EXPECT_EQ(out, c.input);
  }
}

// ---- malformed chunks ----

Bytes HuffChunk(uint32_t n, const std::vector<uint32_t>& words, const Bytes& stream) {
  Bytes payload;
  for (uint32_t w : words) {
    for (int s = 0; s < 32; s += 8) payload.push_back(uint8_t(w >> s));
  }
  payload.insert(payload.end(), stream.begin(), stream.end());
  return Chunk("$CH0", n, payload, uint32_t(words.size()));
}

uint32_t Word(uint32_t value, uint32_t bits, uint32_t code) { return (value << 24) | (bits << 19) | code; }

TEST(CmpCodecs, MalformedChunksFail) {
  struct Case {
    const char* name;
    Bytes chunk;
    size_t capacity;
  };
  Bytes longerThanGiven = Chunk("$CR0", 4, {1, 2, 3, 4});
  longerThanGiven.pop_back();
  longerThanGiven[11] = 20;
  const Case cases[] = {
      {"header cut short", Bytes{'$', 'C', 'L', 'N', 0, 0, 0, 1}, 8},
      {"length beyond the bytes given", longerThanGiven, 8},
      {"length below the header", Bytes{'$', 'C', 'L', 'N', 0, 0, 0, 0, 0, 0, 0, 8, 0, 0, 0, 0}, 8},
      {"stored size disagrees with length", Chunk("$CR0", 5, {1, 2, 3, 4}), 8},
      {"expanded size above capacity", Chunk("$CLN", 9, {0x12, 1, 2, 3, 4, 5, 6, 7, 8, 9}), 8},
      {"match before the output start", Chunk("$CLN", 3, {0x07, 0x01}), 8},
      {"match distance zero", Chunk("$CLN", 4, {0x02, 0x41, 0x07, 0x00}), 8},
      {"match past its distance", Chunk("$CL0", 6, {0x04, 0x41, 0x42, 0x09, 0x03}), 8},
      {"match past the size", Chunk("$CL1", 4, {0x02, 0x41, 0x09, 0x01}), 8},
      {"literal run past the chunk", Chunk("$CLN", 4, {0x08, 0x41, 0x42}), 8},
      {"match item cut in half", Chunk("$CLN", 4, {0x02, 0x41, 0x07}), 8},
      {"items end before the size", Chunk("$CL0", 4, {0x04, 0x41, 0x42}), 8},
      {"huffman code too long", HuffChunk(2, {Word('a', 20, 0), Word('b', 1, 1)}, {0x40}), 8},
      {"huffman code twice", HuffChunk(2, {Word('a', 1, 0), Word('b', 1, 0)}, {0x00}), 8},
      {"huffman code through a leaf", HuffChunk(2, {Word('a', 1, 0), Word('b', 2, 1)}, {0x00}), 8},
      {"huffman empty code among several", HuffChunk(2, {Word('a', 0, 0), Word('b', 1, 1)}, {0x00}), 8},
      {"huffman code missing from table", HuffChunk(2, {Word('a', 2, 0), Word('b', 2, 1)}, {0xC0}), 8},
      {"huffman bitstream ends early", HuffChunk(9, {Word('a', 1, 0), Word('b', 1, 1)}, {0x55}), 16},
      {"huffman no table for data", HuffChunk(3, {}, {0x00}), 8},
      {"huffman table past the chunk", Chunk("$CH0", 1, {0, 0, 0, 'a'}, 2), 8},
      {"huffman count above 256", Chunk("$CH0", 1, Bytes(4 * 257, 0), 257), 8},
      {"unknown tag", Chunk("$CZ9", 0, {}), 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes out(c.capacity + 4, 0xE7);
    Bytes work(64);
    EXPECT_EQ(CmpDecodeChunk(out.data(), c.capacity, work.data(), work.size(), c.chunk.data(), c.chunk.size()), 0);
    for (size_t i = c.capacity; i < out.size(); ++i) EXPECT_EQ(out[i], 0xE7);
  }
}

TEST(CmpCodecs, HuffmanWithLargeTableNeedingTooManyNodesFails) {
  // 256 distinct 19-bit codes sharing no prefix would need far more than 511 nodes.
  std::vector<uint32_t> words;
  for (uint32_t v = 0; v < 256; ++v) words.push_back(Word(v, 19, v << 11));
  const Bytes chunk = HuffChunk(1, words, Bytes(8, 0));
  Bytes out(1);
  EXPECT_EQ(Ch0Decode(out.data(), 1, chunk.data(), chunk.size()), 0);
}

}  // namespace
