// CPK archives laid out as other writers may lay them out (the reader's checks
// are all they keep to): each is built here from its tables and entries placed
// by hand, mounted by the reader, unpacked with its layout, packed again from
// the layout and compared byte for byte. Archives of our own writer with each
// of its table forms take the same way.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "format_test_support.h"
#include "formats/cpk_archive.h"
#include "kernel/byte_order.h"
#include "writers/cpk_layout.h"
#include "writers/cpk_writer.h"
#include "writers/crilayla_compressor.h"
#include "writers/utf_writer.h"
#include "support/layout_folder.h"

// Named so that the file can share a chunk with the folder's other test files.
namespace cpk_foreign_layout_test {

namespace {

using Bytes = std::vector<uint8_t>;

Bytes ForeignCpkPattern(size_t size, uint8_t seed) {
  Bytes out(size);
  for (size_t i = 0; i < size; ++i) out[i] = uint8_t(seed + i * 7 + (i >> 5));
  return out;
}

Bytes Compressed(const Bytes& data) {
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

// Mounts, unpacks with the layout, packs again; the same bytes, with `files`
// entries taken from files (the rest kept as bytes).
void ExpectCpkRoundTrip(const Bytes& archive, size_t files, const char* name) {
  SCOPED_TRACE(name);
  CriMessageCapture quiet;
  CpkAnalyzer reader;
  ASSERT_TRUE(reader.MountFromMemory(archive.data(), archive.size()))
      << (quiet.texts().empty() ? std::string() : quiet.texts().back());
  std::vector<CpkLayoutFile> unpacked;
  std::string layout;
  std::string error;
  ASSERT_TRUE(CpkUnpackWithLayout(archive.data(), archive.size(), &unpacked, &layout, &error)) << error;
  EXPECT_EQ(CountLayoutLines(layout, "file "), files) << layout;
  const LayoutFolder folder(unpacked);
  const SpanFileReader read = folder.Reader();
  Bytes again;
  ASSERT_TRUE(CpkPackWithLayout(layout, read, &again, &error)) << error << "\n" << layout;
  EXPECT_TRUE(again == archive) << layout;
}

struct ForeignCase {
  const char* name;
  ForeignCpk archive;
  size_t files;  // entries the layout takes from files
};

std::vector<ForeignCase> ForeignCpkCases() {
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

TEST(CpkForeignLayoutTest, ArchivesLaidOutByOtherWritersPackBackByteForByte) {
  for (const ForeignCase& c : ForeignCpkCases()) ExpectCpkRoundTrip(c.archive.Image(), c.files, c.name);
}

TEST(CpkForeignLayoutTest, OurWritersTableFormsPackBackByteForByte) {
  std::vector<CpkWriterEntry> entries(3);
  entries[0].path = "stage/room.bin";
  entries[0].data = ForeignCpkPattern(5000, 3);
  entries[0].id = 4;
  entries[0].group = "g/one";
  entries[0].attribute = "tex";
  entries[1].path = "voice.bin";
  entries[1].data = Bytes(70000, 'v');
  entries[1].id = 1;
  entries[1].group = "g/two";
  entries[2].path = "empty.bin";
  entries[2].id = 9;
  entries[2].group = "g/two";
  struct Case {
    const char* name;
    CpkWriterOptions options;
  };
  std::vector<Case> cases(6);
  cases[0].name = "plain";
  cases[1].name = "compressed, aligned to 1";
  cases[1].options.compress = true;
  cases[1].options.align = 1;
  cases[2].name = "scrambled with a checksum table";
  cases[2].options.scramble = true;
  cases[2].options.crc_table = true;
  cases[3].name = "ID map and groups";
  cases[3].options.id_table = CpkIdTable::kIdMap;
  cases[3].options.gtoc = true;
  cases[4].name = "ID lists only";
  cases[4].options.toc = false;
  cases[4].options.id_table = CpkIdTable::kDataLH;
  cases[5].name = "extension table";
  cases[5].options.etoc = true;
  cases[5].options.local_dir = "here";
  for (const Case& c : cases) {
    Bytes archive;
    std::string error;
    ASSERT_TRUE(CpkWrite(entries, c.options, &archive, &error)) << c.name << ": " << error;
    ExpectCpkRoundTrip(archive, 2, c.name);
  }
}

TEST(CpkForeignLayoutTest, ChangedFilesAndBadLayoutsAreRefused) {
  std::vector<CpkWriterEntry> entries(1);
  entries[0].path = "a/b.bin";
  entries[0].data = ForeignCpkPattern(100, 5);
  Bytes archive;
  std::string error;
  ASSERT_TRUE(CpkWrite(entries, CpkWriterOptions{}, &archive, &error)) << error;
  std::vector<CpkLayoutFile> files;
  std::string layout;
  ASSERT_TRUE(CpkUnpackWithLayout(archive.data(), archive.size(), &files, &layout, &error)) << error;
  const auto reader = [](Bytes data) {
    return [data](const std::string&, Bytes* out, std::string*) {
      *out = data;
      return true;
    };
  };
  Bytes out;
  EXPECT_FALSE(CpkPackWithLayout(layout, reader(ForeignCpkPattern(101, 5)), &out, &error));
  EXPECT_NE(error.find("changed files build without a layout"), std::string::npos) << error;
  const struct {
    std::string layout;
    const char* message;
  } bad[] = {
      {"bytes 0g\n", "line 1: bytes takes pairs"},
      {"# c\nfile raw 3 ../x\n", "line 2: \"../x\" is not a plain relative path"},
      {"file packed 3 x\n", "line 1: file takes raw, layla or lz"},
      {"zeros 99999999999\n", "line 1: zeros takes a count"},
      {"stuff\n", "line 1: expected bytes, zeros or file"},
      {"zeros 4096\n", "the layout does not make an archive the reader mounts"},
  };
  CriMessageCapture quiet;
  for (const auto& b : bad) {
    EXPECT_FALSE(CpkPackWithLayout(b.layout, reader({1, 2, 3}), &out, &error)) << b.layout;
    EXPECT_NE(error.find(b.message), std::string::npos) << error;
  }
  EXPECT_FALSE(CpkUnpackWithLayout(archive.data(), 100, &files, &layout, &error));
}

// Writes cpk_archive_fuzz's seeds of archives laid out by other writers:
//   Q7_CPK_ARCHIVE_SEEDS=fuzz/corpus/cpk_archive_fuzz build/release/tests/formats/q7_formats_tests
//     --gtest_filter=CpkForeignSeeds.*   (one command line)
TEST(CpkForeignSeeds, WriteWhenAsked) {
  const char* folder = std::getenv("Q7_CPK_ARCHIVE_SEEDS");
  if (folder == nullptr) GTEST_SKIP() << "Q7_CPK_ARCHIVE_SEEDS not set";
  int n = 0;
  for (const ForeignCase& c : ForeignCpkCases()) {
    EXPECT_TRUE(WriteSeedFile(folder, "laid_out_" + std::to_string(n++) + ".cpk", c.archive.Image()));
  }
}

}  // namespace

}  // namespace cpk_foreign_layout_test
