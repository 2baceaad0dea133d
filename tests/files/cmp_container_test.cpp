#include "files/cmp_container.h"

#include <gtest/gtest.h>

#include "support/sample_data.h"
#include "support/temp_folder.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "files/cmp_codecs.h"
#include "kernel/byte_order.h"
#include "support/cmp_container_fixture.h"

// Named so that the file can share a chunk with the folder's other test files.
namespace cmp_container_test {

namespace {

using Bytes = std::vector<uint8_t>;
using namespace cmp_container_fixture;
using q7test::NoRepeats;
using q7test::RandomData;
using q7test::RunData;
using q7test::TextData;

constexpr uint8_t kGuard = 0xE7;
constexpr size_t kGuardSize = 16;

// Decodes into buffers of exactly the announced sizes followed by guard bytes.
bool Decode(const Bytes& container, Bytes* result, size_t outCapacity = SIZE_MAX, size_t workCapacity = SIZE_MAX) {
  uint32_t expanded = 0;
  uint32_t work = 0;
  if (!CmpGetSizes(&expanded, &work, container.data(), container.size())) return false;
  if (outCapacity == SIZE_MAX) outCapacity = expanded;
  if (workCapacity == SIZE_MAX) workCapacity = work;
  // Sizes that claim more than a test would hold are refused by the capacity check anyway.
  if (outCapacity > (1u << 24)) outCapacity = 1u << 24;
  if (workCapacity > (1u << 24)) workCapacity = 1u << 24;
  Bytes out(outCapacity + kGuardSize, kGuard);
  Bytes workBuffer(workCapacity + kGuardSize, kGuard);
  const int32_t ok =
      CmpDecode(out.data(), outCapacity, workBuffer.data(), workCapacity, container.data(), container.size());
  for (size_t i = outCapacity; i < out.size(); ++i) EXPECT_EQ(out[i], kGuard) << "wrote past the output";
  for (size_t i = workCapacity; i < workBuffer.size(); ++i) EXPECT_EQ(workBuffer[i], kGuard) << "wrote past work";
  EXPECT_TRUE(ok == 0 || ok == 1);
  out.resize(expanded < outCapacity ? expanded : outCapacity);
  *result = out;
  return ok == 1;
}

// Offsets of the blocks of a container written by the engine (X = 0).
std::vector<size_t> BlockOffsets(const Bytes& container) {
  std::vector<size_t> offsets;
  const size_t end = 16 + ReadBe32(container.data() + 4);
  for (size_t p = kCmpHeaderSize; p + 16 <= end; p += ReadBe32(container.data() + p + 8)) offsets.push_back(p);
  return offsets;
}

struct RoundTripCase {
  const char* name;
  std::function<Bytes()> make;
  int32_t blockKB;
  size_t blocks;  // expected number of blocks
};

TEST(CmpContainer, RoundTripsEveryCodec) {
  const RoundTripCase cases[] = {
      {"empty", [] { return Bytes(); }, 0, 1},
      {"empty with blocks", [] { return Bytes(); }, 4, 1},
      {"one byte", [] { return Bytes{0x42}; }, 1, 1},
      {"one block of text", [] { return TextData(9000, 1); }, 16, 1},
      {"exactly one block", [] { return CmpContainerMixedData(2048, 2); }, 2, 1},
      {"one byte over a block", [] { return CmpContainerMixedData(2049, 3); }, 2, 2},
      {"several blocks", [] { return CmpContainerMixedData(40000, 4); }, 16, 3},
      {"many small blocks", [] { return CmpContainerMixedData(12000, 5); }, 1, 12},
      {"incompressible", [] { return RandomData(6000, 6); }, 4, 2},
      {"run heavy", [] { return RunData(30000, 7); }, 8, 4},
      {"single block whole input", [] { return TextData(15000, 8); }, 0, 1},
  };
  for (const RoundTripCase& c : cases) {
    const Bytes input = c.make();
    for (int32_t codec = 0; codec <= kCmpCodecBest; ++codec) {
      SCOPED_TRACE(std::string(c.name) + " codec " + std::to_string(codec));
      const Bytes container = CmpContainerEncode(input, c.blockKB, codec);
      ASSERT_FALSE(container.empty());
      EXPECT_EQ(container.size() % 16, 0u);
      EXPECT_EQ(std::memcmp(container.data(), "$CMP", 4), 0);
      const uint32_t total = ReadBe32(container.data() + 4);
      EXPECT_EQ(ReadBe32(container.data() + 20), total);
      EXPECT_EQ(ReadBe32(container.data() + 16), input.size());
      EXPECT_EQ((32 + (total - 16) + 15) / 16 * 16, container.size());
      EXPECT_EQ(ReadBe16(container.data() + 28), c.blocks == 1 ? 0u : uint32_t(c.blockKB));
      EXPECT_EQ(BlockOffsets(container).size(), c.blocks);
      for (size_t i = 32 + (total - 16); i < container.size(); ++i) EXPECT_EQ(container[i], 0) << "padding";
      Bytes output;
      ASSERT_TRUE(Decode(container, &output));
      EXPECT_EQ(output, input);
    }
  }
}

TEST(CmpContainer, BlocksSplitContentAtBlockSize) {
  const Bytes input = TextData(40000, 11);
  const Bytes container = CmpContainerEncode(input, 16, kCmpCodecCl0);
  const std::vector<size_t> offsets = BlockOffsets(container);
  ASSERT_EQ(offsets.size(), 3u);
  const uint32_t sizes[] = {16384, 16384, 7232};
  for (size_t k = 0; k < 3; ++k) {
    EXPECT_EQ(std::memcmp(container.data() + offsets[k], "$CL0", 4), 0);
    EXPECT_EQ(ReadBe32(container.data() + offsets[k] + 4), sizes[k]);
  }
}

// Length of the chunk a fixed codec writes for the input.
size_t FixedLength(const Bytes& input, int32_t codec) {
  Bytes chunk(input.size() * 2 + 2048);
  Bytes work(input.size() * 2 + 2048);
  return CmpEncodeBlock(chunk.data(), chunk.size(), work.data(), work.size(), input.data(), input.size(), codec,
                        nullptr, nullptr);
}

TEST(CmpContainer, ChoosingCodecPicksTheSmallest) {
  const std::pair<const char*, Bytes> inputs[] = {
      {"text", TextData(8000, 21)},       {"runs", RunData(8000, 22)},    {"random", RandomData(3000, 23)},
      {"no repeats", NoRepeats(600, 24)}, {"mixed", CmpContainerMixedData(9000, 25)}, {"empty", Bytes()},
  };
  const int32_t lzCandidates[] = {kCmpCodecStored, kCmpCodecCln, kCmpCodecCl1, kCmpCodecCl2};
  const int32_t allCandidates[] = {kCmpCodecStored, kCmpCodecCln,     kCmpCodecCl1,
                                   kCmpCodecCl2,    kCmpCodecHuffman, kCmpCodecClh};
  for (const auto& [name, input] : inputs) {
    for (int32_t choice : {kCmpCodecBestLz, kCmpCodecBest}) {
      SCOPED_TRACE(std::string(name) + " choice " + std::to_string(choice));
      size_t smallest = SIZE_MAX;
      int32_t expected = -1;
      const int32_t* begin = choice == kCmpCodecBestLz ? lzCandidates : allCandidates;
      const size_t count = choice == kCmpCodecBestLz ? 4 : 6;
      for (size_t i = 0; i < count; ++i) {
        const size_t length = FixedLength(input, begin[i]);
        // Strictly smaller only: earlier candidates win ties.
        if (length != 0 && length < smallest) {
          smallest = length;
          expected = begin[i];
        }
      }
      Bytes chunk(input.size() * 2 + 2048);
      Bytes work(input.size() * 2 + 2048);
      size_t workUsed = 99;
      int32_t codecUsed = -1;
      const size_t length = CmpEncodeBlock(chunk.data(), chunk.size(), work.data(), work.size(), input.data(),
                                           input.size(), choice, &workUsed, &codecUsed);
      EXPECT_EQ(length, smallest);
      EXPECT_EQ(codecUsed, expected);
      EXPECT_EQ(workUsed, codecUsed == kCmpCodecClh ? ReadBe32(chunk.data() + 12) : 0u);
    }
  }
  // Without repeated three-byte sequences every LZ chunk is longer than the bytes stored.
  int32_t codecUsed = -1;
  const Bytes plain = NoRepeats(600, 24);
  Bytes chunk(2048);
  ASSERT_NE(CmpEncodeBlock(chunk.data(), chunk.size(), nullptr, 0, plain.data(), plain.size(), kCmpCodecBestLz, nullptr,
                           &codecUsed),
            0u);
  EXPECT_EQ(codecUsed, kCmpCodecStored);
}

TEST(CmpContainer, LzHuffmanWinsOnRepeatedTokensAndSizesItsWork) {
  // Fresh noise followed by a copy from the same distance each time: the LZ tokens repeat, so
  // Huffman coding of the LZ output beats both stages alone.
  Bytes input = RandomData(600, 31);
  std::mt19937 rng(32);
  while (input.size() < 40000) {
    for (size_t i = 0; i < 8; ++i) input.push_back(uint8_t(rng()));
    for (size_t i = 0; i < 31; ++i) input.push_back(input[input.size() - 600]);
  }
  Bytes chunk(input.size() * 2);
  Bytes work(input.size() * 2);
  int32_t codecUsed = -1;
  size_t workUsed = 0;
  const size_t length = CmpEncodeBlock(chunk.data(), chunk.size(), work.data(), work.size(), input.data(), input.size(),
                                       kCmpCodecBest, &workUsed, &codecUsed);
  ASSERT_EQ(codecUsed, kCmpCodecClh);
  EXPECT_EQ(length, FixedLength(input, kCmpCodecClh));
  EXPECT_EQ(workUsed, FixedLength(input, kCmpCodecCl0));
  // The container's work field is the largest intermediate of its blocks.
  const Bytes container = CmpContainerEncode(input, 4, kCmpCodecClh);
  uint32_t largest = 0;
  for (size_t offset : BlockOffsets(container)) largest = std::max(largest, ReadBe32(container.data() + offset + 12));
  uint32_t expanded = 0;
  uint32_t workSize = 0;
  ASSERT_TRUE(CmpGetSizes(&expanded, &workSize, container.data(), container.size()));
  EXPECT_EQ(expanded, input.size());
  EXPECT_EQ(workSize, largest);
  Bytes output;
  EXPECT_FALSE(Decode(container, &output, expanded, workSize - 1)) << "work one byte short";
  ASSERT_TRUE(Decode(container, &output));
  EXPECT_EQ(output, input);
}

TEST(CmpContainer, ResourceContainerInputSetsKindAndAlignment) {
  struct Case {
    uint8_t byte15;
    bool stpk;
    uint8_t alignmentCode;
    uint16_t kind;
  };
  const Case cases[] = {{0x00, false, 0, 1}, {0x20, false, 2, 1}, {0x80, true, 8, 3}, {0x90, false, 0, 1}};
  for (const Case& c : cases) {
    Bytes input = TextData(200, 41);
    const char header[] = "$CFH";
    std::memcpy(input.data(), header, 4);
    WriteBe32(input.data() + 4, 0);
    WriteBe32(input.data() + 8, 0);
    input[12] = 0;
    input[13] = 0;
    input[14] = 0;
    input[15] = c.byte15;
    std::memcpy(input.data() + 16, c.stpk ? "STPK" : "$CT0", 4);
    const Bytes container = CmpContainerEncode(input, 0, kCmpCodecCln);
    ASSERT_FALSE(container.empty());
    EXPECT_EQ(container[13], c.alignmentCode);
    EXPECT_EQ(ReadBe16(container.data() + 30), c.kind);
    EXPECT_EQ(container[12], 0);
  }
  EXPECT_EQ(ReadBe16(CmpContainerEncode(TextData(100, 42), 0, kCmpCodecCln).data() + 30), 0u);
}

TEST(CmpContainer, EncoderStaysWithinCapacity) {
  const Bytes input = CmpContainerMixedData(5000, 51);
  const Bytes full = CmpContainerEncode(input, 1, kCmpCodecBest);
  ASSERT_FALSE(full.empty());
  Bytes work(20000);
  for (size_t capacity : {size_t(0), size_t(31), size_t(32), size_t(100), full.size() - 16, full.size() - 1}) {
    Bytes out(capacity + kGuardSize, kGuard);
    EXPECT_EQ(CmpEncode(out.data(), capacity, work.data(), work.size(), input.data(), input.size(), 1, kCmpCodecBest),
              0u)
        << capacity;
    for (size_t i = capacity; i < out.size(); ++i) ASSERT_EQ(out[i], kGuard) << capacity;
  }
  Bytes out(full.size());
  EXPECT_EQ(CmpEncode(out.data(), out.size(), work.data(), work.size(), input.data(), input.size(), 1, kCmpCodecBest),
            full.size());
  // "$CLH" needs a work buffer; bad block sizes and codecs are refused.
  EXPECT_EQ(CmpEncode(out.data(), out.size(), nullptr, 0, input.data(), input.size(), 1, kCmpCodecClh), 0u);
  EXPECT_EQ(CmpEncode(out.data(), out.size(), nullptr, 0, input.data(), input.size(), -1, kCmpCodecStored), 0u);
  EXPECT_EQ(CmpEncode(out.data(), out.size(), nullptr, 0, input.data(), input.size(), 0x10000, kCmpCodecStored), 0u);
  EXPECT_EQ(CmpEncode(out.data(), out.size(), nullptr, 0, input.data(), input.size(), 1, 9), 0u);
}

// Applies a change to a good container; the result must not decode.
struct Corruption {
  const char* name;
  std::function<void(Bytes*)> apply;
};

TEST(CmpContainer, CorruptContainersFailCleanly) {
  const Bytes input = CmpContainerMixedData(9000, 61);
  const Bytes multi = CmpContainerEncode(input, 2, kCmpCodecBest);
  const Bytes single = CmpContainerEncode(input, 0, kCmpCodecCl1);
  const Corruption corruptions[] = {
      {"no magic", [](Bytes* b) { (*b)[1] = 'X'; }},
      {"first block longer", [](Bytes* b) { WriteBe32(b->data() + 40, ReadBe32(b->data() + 40) + 1); }},
      {"first block shorter", [](Bytes* b) { WriteBe32(b->data() + 40, ReadBe32(b->data() + 40) - 1); }},
      {"first block length 0", [](Bytes* b) { WriteBe32(b->data() + 40, 0); }},
      {"first block length huge", [](Bytes* b) { WriteBe32(b->data() + 40, 0xFFFFFFF0u); }},
      {"last block longer",
       [](Bytes* b) {
         const size_t last = BlockOffsets(*b).back();
         WriteBe32(b->data() + last + 8, ReadBe32(b->data() + last + 8) + 16);
       }},
      {"unknown tag", [](Bytes* b) { std::memcpy(b->data() + 32, "$XYZ", 4); }},
      {"container tag in place of a chunk", [](Bytes* b) { std::memcpy(b->data() + 32, "$CMP", 4); }},
      {"expanded size too big", [](Bytes* b) { WriteBe32(b->data() + 16, ReadBe32(b->data() + 16) + 1); }},
      {"expanded size too small", [](Bytes* b) { WriteBe32(b->data() + 16, ReadBe32(b->data() + 16) - 1); }},
      {"block expands to less", [](Bytes* b) { WriteBe32(b->data() + 36, ReadBe32(b->data() + 36) - 1); }},
      {"totals disagree", [](Bytes* b) { WriteBe32(b->data() + 20, ReadBe32(b->data() + 20) + 16); }},
      {"total beyond the bytes",
       [](Bytes* b) {
         WriteBe32(b->data() + 4, ReadBe32(b->data() + 4) + 64);
         WriteBe32(b->data() + 20, ReadBe32(b->data() + 20) + 64);
       }},
      {"total short of the blocks",
       [](Bytes* b) {
         WriteBe32(b->data() + 4, ReadBe32(b->data() + 4) - 16);
         WriteBe32(b->data() + 20, ReadBe32(b->data() + 20) - 16);
       }},
      {"total zero",
       [](Bytes* b) {
         WriteBe32(b->data() + 4, 0);
         WriteBe32(b->data() + 20, 0);
       }},
      {"extra records past the end", [](Bytes* b) { (*b)[12] = 0xFF; }},
      {"extra record shifts the size record", [](Bytes* b) { (*b)[12] = 1; }},
      {"block size changed",
       [](Bytes* b) {
         (*b)[28] = 0;
         (*b)[29] = (*b)[29] == 1 ? 4 : 1;
       }},
  };
  for (const Bytes* good : {&multi, &single}) {
    Bytes output;
    ASSERT_TRUE(Decode(*good, &output));
    ASSERT_EQ(output, input);
    for (const Corruption& c : corruptions) {
      SCOPED_TRACE(std::string(good == &multi ? "multi " : "single ") + c.name);
      Bytes bad = *good;
      c.apply(&bad);
      EXPECT_FALSE(Decode(bad, &output));
    }
  }
  // The padding after the last block may go; every byte before it is needed.
  const size_t blocksEnd = 16 + ReadBe32(multi.data() + 4);
  for (size_t cut = 0; cut < multi.size(); ++cut) {
    const Bytes truncated(multi.begin(), multi.begin() + cut);
    Bytes output;
    EXPECT_EQ(Decode(truncated, &output), cut >= blocksEnd) << cut;
  }
}

TEST(CmpContainer, DecoderRespectsCapacities) {
  const Bytes input = TextData(5000, 71);
  const Bytes container = CmpContainerEncode(input, 1, kCmpCodecCl0);
  Bytes output;
  EXPECT_FALSE(Decode(container, &output, input.size() - 1, 0));
  EXPECT_TRUE(Decode(container, &output, input.size() + 100, 0));
  EXPECT_EQ(CmpDecode(nullptr, 0, nullptr, 0, container.data(), container.size()), 0);
  EXPECT_EQ(CmpDecode(nullptr, 0, nullptr, 0, nullptr, 0), 0);
  uint32_t expanded = 0;
  EXPECT_FALSE(CmpGetSizes(&expanded, nullptr, container.data(), 31));
  EXPECT_TRUE(CmpGetSizes(&expanded, nullptr, container.data(), 32));
  EXPECT_EQ(expanded, input.size());
}

TEST(CmpContainer, HandMadeSingleLzBlock) {
  // The shape of the engine's fallback texture: one "$CLN" block, no work.
  const Bytes texture = RunData(1032, 81);
  Bytes chunk(2048);
  chunk.resize(ClnEncode(chunk.data(), chunk.size(), texture.data(), texture.size()));
  ASSERT_FALSE(chunk.empty());
  Bytes container((32 + chunk.size() + 15) / 16 * 16, 0);
  std::memcpy(container.data(), "$CMP", 4);
  const uint32_t total = uint32_t(16 + chunk.size());
  WriteBe32(container.data() + 4, total);
  WriteBe32(container.data() + 16, 1032);
  WriteBe32(container.data() + 20, total);
  std::memcpy(container.data() + 32, chunk.data(), chunk.size());
  Bytes output;
  ASSERT_TRUE(Decode(container, &output, 1032, 0));
  EXPECT_EQ(output, texture);
}

TEST(CmpContainer, BufferSizesAndTags) {
  const std::tuple<size_t, int32_t, size_t, size_t> sizes[] = {
      {0, 0, 10240, 0},       {9309, 7, 10240, 0}, {10000, 6, 11000, 11000}, {100000, 8, 110000, 110000},
      {100000, 5, 110000, 0},
  };
  for (const auto& [input, codec, out, work] : sizes) {
    size_t outSize = 0;
    size_t workSize = 1;
    CmpGetBufferSizes(&outSize, &workSize, codec, input);
    EXPECT_EQ(outSize, out) << input;
    EXPECT_EQ(workSize, work) << input;
  }
  size_t outSize = 0;
  CmpGetBufferSizes(&outSize, nullptr, kCmpCodecBest, 20000);
  EXPECT_EQ(outSize, 22000u);

  const std::tuple<const char*, bool, bool> tags[] = {
      {"$CMP", true, true},
      {"$CR0", false, true},
      {"$CL0", false, true},
      {"$CL1", false, true},
      {"$CL2", false, true},
      {"$CLN", false, true},
      {"$CH0", false, true},
      {"$CLH", false, true},
      {"$CL3", false, false},
      {"$cmp", false, false},
      {"\xA4"
       "CMP",
       false, false},
      {"CMP$", false, false},
  };
  for (const auto& [tag, alone, withChunks] : tags) {
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(tag);
    EXPECT_EQ(IsCompressedTag(bytes, 4, false), alone) << tag;
    EXPECT_EQ(IsCompressedTag(bytes, 4, true), withChunks) << tag;
  }
  EXPECT_FALSE(IsCompressedTag(reinterpret_cast<const uint8_t*>("$CMP"), 3, true));
}

}  // namespace

}  // namespace cmp_container_test
