// "$CMP" containers laid out as other writers may lay them out (the decoder's
// checks are all they keep to): each is built here byte by byte, expanded by
// the engine's decoder, unpacked with its layout, packed again from the
// layout and compared byte for byte.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "files/cmp_container.h"
#include "files/file.h"
#include "format_test_support.h"
#include "kernel/byte_order.h"
#include "writers/cmp_layout.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A "$CR0" chunk of `data` whose codec field (unused by the decoder) is `field`.
Bytes StoredChunk(const Bytes& data, uint32_t field = 0) {
  Bytes chunk(16);
  std::copy_n("$CR0", 4, chunk.begin());
  WriteBe32(chunk.data() + 4, uint32_t(data.size()));
  WriteBe32(chunk.data() + 8, uint32_t(data.size() + 16));
  WriteBe32(chunk.data() + 12, field);
  chunk.insert(chunk.end(), data.begin(), data.end());
  return chunk;
}

// Our encoder's chunk of `data` with `codec`.
Bytes EncodedChunk(const Bytes& data, int32_t codec) {
  Bytes chunk(data.size() * 2 + 10240);
  Bytes work(chunk.size());
  chunk.resize(CmpEncodeBlock(chunk.data(), chunk.size(), work.data(), work.size(), data.data(), data.size(), codec,
                              nullptr, nullptr));
  return chunk;
}

// A container from its parts; the sizes follow from them unless a field is set.
struct ForeignCmpImage {
  Bytes prefix;
  Bytes extra;                  // whole 16-byte records between the header and the size record
  uint8_t header_bytes[8] = {};  // header bytes 8 to 15 (byte 12, the extra count, is set from `extra`)
  uint32_t expanded = 0;
  uint32_t work = 0;
  uint16_t block_kb = 0;
  uint16_t kind = 0;
  std::vector<Bytes> chunks;
  Bytes after;

  Bytes Image() const {
    size_t blocks = 0;
    for (const Bytes& chunk : chunks) blocks += chunk.size();
    Bytes out(prefix);
    const size_t start = out.size();
    out.resize(start + 16, 0);
    std::copy_n("$CMP", 4, out.begin() + ptrdiff_t(start));
    WriteBe32(out.data() + start + 4, uint32_t(blocks + 16));
    std::copy_n(header_bytes, 8, out.begin() + ptrdiff_t(start + 8));
    out[start + 12] = uint8_t(extra.size() / 16);
    out.insert(out.end(), extra.begin(), extra.end());
    Bytes record(16);
    WriteBe32(record.data(), expanded);
    WriteBe32(record.data() + 4, uint32_t(blocks + 16));
    WriteBe32(record.data() + 8, work);
    WriteBe16(record.data() + 12, block_kb);
    WriteBe16(record.data() + 14, kind);
    out.insert(out.end(), record.begin(), record.end());
    for (const Bytes& chunk : chunks) out.insert(out.end(), chunk.begin(), chunk.end());
    out.insert(out.end(), after.begin(), after.end());
    return out;
  }
};

Bytes Text(size_t n, uint8_t seed) {
  Bytes out(n);
  for (size_t i = 0; i < n; ++i) out[i] = uint8_t("the quick brown fox "[(i * seed) % 20]);
  return out;
}

struct ForeignCmpCase {
  const char* what;
  Bytes file;
  const char* shows;  // a line the layout holds
};

std::vector<ForeignCmpCase> Cases() {
  std::vector<ForeignCmpCase> cases;
  {
    const Bytes data = Text(3000, 7);
    Bytes ours(data.size() * 2 + 10240);
    Bytes work(ours.size());
    ours.resize(CmpEncode(ours.data(), ours.size(), work.data(), work.size(), data.data(), data.size(), 1, kCmpCodecBest));
    cases.push_back({"our own container in blocks of 1 KB", ours, "header 24434d50"});
  }
  {
    ForeignCmpImage c;
    c.expanded = 40;
    c.chunks = {StoredChunk(Text(40, 3), 0xABCD)};
    cases.push_back({"a stored chunk whose codec field is not ours", c.Image(), "block stored 24435230"});
  }
  {
    ForeignCmpImage c;
    c.extra = Bytes(32, 0x11);
    c.header_bytes[0] = 0x7E, c.header_bytes[7] = 0x01;
    c.expanded = 100;
    c.work = 12345;
    c.kind = 9;
    c.chunks = {EncodedChunk(Text(100, 5), kCmpCodecCl1)};
    cases.push_back({"header bytes of its own, two extra records, a work size no chunk needs", c.Image(),
                     "extra 1111111111111111111111111111111111111111111111111111111111111111\n"});
  }
  {
    ForeignCmpImage c;
    c.expanded = 2048 + 5;
    c.block_kb = 1;
    c.chunks = {EncodedChunk(Text(1024, 3), kCmpCodecHuffman), StoredChunk(Text(1024, 11), 7),
                EncodedChunk(Text(5, 1), kCmpCodecStored)};
    c.after = {0xDE, 0xAD};
    cases.push_back({"blocks of three codecs, one kept as stored, bytes after the last", c.Image(), "after dead\n"});
  }
  {
    ForeignCmpImage c;
    c.prefix = Bytes(size_t(kKtFilePrefixSize), 0x33);
    WriteLe32(c.prefix.data(), kKtFileCompressedPackageMagic);
    c.expanded = 0;
    c.chunks = {StoredChunk({})};
    cases.push_back({"behind the package prefix with bytes of its own, nothing to expand", c.Image(), "prefix 5a505453"});
  }
  return cases;
}

TEST(CmpForeignLayout, EveryAcceptedContainerUnpacksAndPacksTheSameBytes) {
  for (const ForeignCmpCase& c : Cases()) {
    SCOPED_TRACE(c.what);
    Bytes expanded;
    std::string layout, error;
    ASSERT_TRUE(CmpUnpackWithLayout(c.file.data(), c.file.size(), &expanded, &layout, &error)) << error;
    EXPECT_NE(layout.find(c.shows), std::string::npos) << layout;
    Bytes again;
    ASSERT_TRUE(CmpPackWithLayout(layout, expanded.data(), expanded.size(), &again, &error)) << error << "\n" << layout;
    EXPECT_EQ(again, c.file) << layout;
  }
}

TEST(CmpForeignLayout, ALayoutPacksOnlyTheBytesItWasUnpackedWith) {
  ForeignCmpImage c;
  c.expanded = 40;
  c.chunks = {StoredChunk(Text(40, 3), 1)};
  const Bytes file = c.Image();
  Bytes expanded;
  std::string layout, error;
  ASSERT_TRUE(CmpUnpackWithLayout(file.data(), file.size(), &expanded, &layout, &error)) << error;
  const struct {
    const char* what;
    std::string layout;
    Bytes bytes;
    const char* message;
  } kCases[] = {
      {"changed bytes", layout, Text(40, 4),
       "the layout does not make a container of these bytes (changed bytes pack without a layout)"},
      {"fewer bytes", layout, Text(39, 3), "line 2: the layout is for 40 expanded bytes, not 39"},
      {"a block more", layout + "block 0\n", expanded, "line 4: a block more than the size record has"},
      {"no size record", "header 24434d50000000500000000000000000\n", expanded, "the layout has no size record"},
      {"an unknown statement", "chunk 00\n", expanded, "line 1: unknown statement \"chunk\""},
      {"a codec beyond the writer's", "block 9\n", expanded,
       "line 1: block takes a codec number from 0 to 6, or \"stored\" and the chunk's bytes"},
  };
  for (const auto& k : kCases) {
    SCOPED_TRACE(k.what);
    Bytes out;
    EXPECT_FALSE(CmpPackWithLayout(k.layout, k.bytes.data(), k.bytes.size(), &out, &error));
    EXPECT_EQ(error, k.message);
  }
}

// A seed of the container fuzz target, written only when asked:
// Q7_CMP_CONTAINER_SEEDS=<repo>/fuzz/corpus/cmp_container_fuzz build/.../q7_formats_tests
//   --gtest_filter=CmpForeignSeeds.*
TEST(CmpForeignSeeds, WriteWhenAsked) {
  const char* folder = std::getenv("Q7_CMP_CONTAINER_SEEDS");
  if (folder == nullptr) GTEST_SKIP() << "Q7_CMP_CONTAINER_SEEDS not set";
  for (const ForeignCmpCase& c : Cases()) {
    if (std::string(c.what).find("blocks of three codecs") != 0) continue;
    EXPECT_TRUE(WriteSeedFile(folder, "laid_out.cmp", c.file));
  }
}

}  // namespace
