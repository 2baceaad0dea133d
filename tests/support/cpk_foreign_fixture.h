#pragma once
// Archives laid out by hand as other writers may lay them out, for the layout
// tests and the cpk_archive_fuzz seeds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "formats/cpk_archive.h"
#include "kernel/byte_order.h"
#include "writers/cpk_layout.h"
#include "writers/cpk_writer.h"
#include "writers/crilayla_compressor.h"
#include "writers/utf_writer.h"

namespace cpk_foreign_fixture {

using Bytes = std::vector<uint8_t>;

inline Bytes ForeignCpkPattern(size_t size, uint8_t seed) {
  Bytes out(size);
  for (size_t i = 0; i < size; ++i) out[i] = uint8_t(seed + i * 7 + (i >> 5));
  return out;
}

inline Bytes Compressed(const Bytes& data) {
  Bytes out;
  EXPECT_TRUE(CrilaylaCompress(data.data(), data.size(), &out));
  return out;
}

struct ForeignEntry {
  std::string dir;
  std::string file;
  Bytes stored;
  uint32_t extracted = 0;  // 0: the stored size
  uint64_t position = 0;   // from the archive's start
};

// An archive with a header block and a TOC where the test puts them; every
// byte not written by a table or an entry is `fill`.
struct ForeignCpk {
  std::vector<ForeignEntry> entries;  // TOC rows in this order
  uint64_t toc_offset = 2048;
  uint64_t size = 0;
  uint8_t fill = 0;
  uint16_t sorted = 0;
  uint16_t align = 1;
  uint8_t toc_plain_flag = 0xFF;
  uint8_t preamble_spare = 0;  // the preamble's unread bytes 5 to 7

  Bytes Image() const {
    UtfWriter toc("CpkTocInfo");
    const int32_t dir = toc.AddColumn("DirName", kUtfString);
    const int32_t file = toc.AddColumn("FileName", kUtfString);
    const int32_t stored = toc.AddColumn("FileSize", kUtfUint32);
    const int32_t extract = toc.AddColumn("ExtractSize", kUtfUint32);
    const int32_t offset = toc.AddColumn("FileOffset", kUtfUint64);
    const int32_t id = toc.AddColumn("ID", kUtfUint32);
    for (const ForeignEntry& e : entries) {
      const uint32_t row = toc.AddRow();
      toc.Set(row, dir, e.dir.empty() ? UtfCell::NullText() : UtfCell::Text(e.dir));
      toc.SetText(row, file, e.file);
      toc.SetUint(row, stored, e.stored.size());
      toc.SetUint(row, extract, e.extracted != 0 ? e.extracted : e.stored.size());
      toc.SetUint(row, offset, e.position - kCpkTocDataBase);
      toc.SetUint(row, id, row);
    }
    Bytes table;
    EXPECT_TRUE(toc.Build(&table));
    const uint64_t tocSize = kCpkBlockPreamble + table.size();

    UtfWriter header("CpkHeader");
    header.AddRow();
    const auto column = [&header](const char* name, UtfType type, uint64_t value) {
      header.SetUint(0, header.AddColumn(name, type), value);
    };
    column("UpdateDateTime", kUtfUint64, 0);
    column("ContentOffset", kUtfUint64, 2048);
    column("ContentSize", kUtfUint64, size - 2048);
    column("TocOffset", kUtfUint64, toc_offset);
    column("TocSize", kUtfUint64, tocSize);
    column("EtocOffset", kUtfUint64, 0);
    column("EtocSize", kUtfUint64, 0);
    column("ItocOffset", kUtfUint64, 0);
    column("ItocSize", kUtfUint64, 0);
    column("GtocOffset", kUtfUint64, 0);
    column("GtocSize", kUtfUint64, 0);
    column("Files", kUtfUint32, entries.size());
    column("Version", kUtfUint16, 7);
    column("Revision", kUtfUint16, 2);
    column("Align", kUtfUint16, align);
    column("Sorted", kUtfUint16, sorted);
    column("EID", kUtfUint16, 0);
    column("CpkMode", kUtfUint32, 1);
    Bytes headerTable;
    EXPECT_TRUE(header.Build(&headerTable));

    Bytes out(size, fill);
    const auto place = [&](uint64_t at, const char* magic, const Bytes& bytes, uint8_t plain) {
      EXPECT_LE(at + 16 + bytes.size(), out.size());
      std::memcpy(out.data() + at, magic, 4);
      out[at + 4] = plain;
      for (int i = 5; i < 8; ++i) out[at + size_t(i)] = preamble_spare;
      WriteLe64(out.data() + at + 8, bytes.size());
      std::copy(bytes.begin(), bytes.end(), out.begin() + ptrdiff_t(at + 16));
    };
    place(0, "CPK ", headerTable, 0xFF);
    place(toc_offset, "TOC ", table, toc_plain_flag);
    if (toc_plain_flag == 0) CpkScramble(out.data() + toc_offset + 16, table.size());
    for (const ForeignEntry& e : entries) {
      EXPECT_LE(e.position + e.stored.size(), out.size());
      std::copy(e.stored.begin(), e.stored.end(), out.begin() + ptrdiff_t(e.position));
    }
    return out;
  }
};

struct ForeignCase {
  const char* name;
  ForeignCpk archive;
  size_t files;  // entries the layout takes from files
};

inline std::vector<ForeignCase> ForeignCpkCases() {
  const Bytes text = ForeignCpkPattern(300, 1);
  const Bytes picture = ForeignCpkPattern(4000, 9);
  const Bytes tiny = {0x42};
  std::vector<ForeignCase> cases;
  {
    // Entries backwards, unaligned, the gaps and the tail filled.
    ForeignCpk a;
    a.size = 9000;
    a.fill = 0xCD;
    a.preamble_spare = 0x11;
    a.entries = {{"data", "text.bin", text, 0, 8003}, {"data", "picture.bin", picture, 0, 3001}, {"", "tiny", tiny, 0, 7777}};
    cases.push_back({"backwards, unaligned, filled gaps", a, 3});
  }
  {
    // The TOC after the content, scrambled; an entry right after the header block.
    ForeignCpk a;
    a.size = 12000;
    a.toc_offset = 9000;
    a.toc_plain_flag = 0;
    a.entries = {{"", "first.bin", text, 0, 2048}, {"z", "last.bin", picture, 0, 4096}};
    cases.push_back({"table after the content", a, 2});
  }
  {
    // Two rows share one entry's bytes; one row's bytes lie inside another's.
    ForeignCpk a;
    a.size = 8192;
    Bytes inner(picture.begin() + 100, picture.begin() + 400);
    a.entries = {{"a", "one.bin", picture, 0, 4000}, {"b", "two.bin", picture, 0, 4000}, {"c", "part.bin", inner, 0, 4100}};
    cases.push_back({"shared and nested entries", a, 1});
  }
  {
    // Compressed entries: ours, and one whose bytes do not expand (the game
    // fails only when it loads that entry).
    ForeignCpk a;
    a.size = 10000;
    Bytes big(6000, 'q');
    const Bytes ours = Compressed(big);
    Bytes broken = ours;
    broken[0] ^= 0x5A;  // no longer "CRILAYLA"
    a.entries = {{"c", "ours.bin", ours, uint32_t(big.size()), 4100},
                 {"c", "broken.bin", broken, uint32_t(big.size()), 4100 + ours.size() + 7}};
    cases.push_back({"compressed entries", a, 1});
  }
  {
    // Paths that name no plain file, and a file where another entry has a folder.
    ForeignCpk a;
    a.size = 6000;
    a.entries = {{"a b", "c.bin", text, 0, 2500}, {"..", "up.bin", text, 0, 3000}, {"", "x", tiny, 0, 3500},
                 {"x", "y", tiny, 0, 3600},      {"ok", "d.bin", text, 0, 4000}};
    cases.push_back({"paths that are no plain files", a, 2});
  }
  return cases;
}

}  // namespace cpk_foreign_fixture
