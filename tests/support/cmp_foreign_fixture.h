#pragma once
// Compressed containers laid out by hand as other encoders may lay them out,
// for the layout tests and the cmp_container_fuzz seeds.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "files/cmp_container.h"
#include "files/file.h"
#include "kernel/byte_order.h"
#include "writers/cmp_layout.h"

namespace cmp_foreign_fixture {

using Bytes = std::vector<uint8_t>;

// A "$CR0" chunk of `data` whose codec field (unused by the decoder) is `field`.
inline Bytes StoredChunk(const Bytes& data, uint32_t field = 0) {
  Bytes chunk(16);
  std::copy_n("$CR0", 4, chunk.begin());
  WriteBe32(chunk.data() + 4, uint32_t(data.size()));
  WriteBe32(chunk.data() + 8, uint32_t(data.size() + 16));
  WriteBe32(chunk.data() + 12, field);
  chunk.insert(chunk.end(), data.begin(), data.end());
  return chunk;
}

// Our encoder's chunk of `data` with `codec`.
inline Bytes EncodedChunk(const Bytes& data, int32_t codec) {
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

inline Bytes Text(size_t n, uint8_t seed) {
  Bytes out(n);
  for (size_t i = 0; i < n; ++i) out[i] = uint8_t("the quick brown fox "[(i * seed) % 20]);
  return out;
}

struct ForeignCmpCase {
  const char* what;
  Bytes file;
  const char* shows;  // a line the layout holds
};

inline std::vector<ForeignCmpCase> Cases() {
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

}  // namespace cmp_foreign_fixture
