#include "formats/cpk_archive.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "formats/cri_error.h"
#include "formats/crilayla.h"
#include "writers/cpk_writer.h"
#include "writers/utf_writer.h"
#include "format_test_support.h"
#include "support/cpk_archive_fixture.h"

// Named so that the file can share a chunk with the folder's other test files.
namespace cpk_archive_test {

namespace {

using Bytes = std::vector<uint8_t>;
using namespace cpk_archive_fixture;


Bytes DataAt(const Bytes& archive, const CpkFileInfo& info) {
  return Bytes(archive.begin() + static_cast<std::ptrdiff_t>(info.position),
               archive.begin() + static_cast<std::ptrdiff_t>(info.position + info.stored_size));
}

TEST(CpkPath, FoldingAndComparison) {
  EXPECT_EQ(CpkFoldChar('a'), 'A');
  EXPECT_EQ(CpkFoldChar('z'), 'Z');
  EXPECT_EQ(CpkFoldChar('\\'), '/');
  EXPECT_EQ(CpkFoldChar('_'), '_');
  EXPECT_EQ(CpkCharCompare('b', 'B'), 0);
  EXPECT_EQ(CpkCharCompare('a', 'B'), -1);
  EXPECT_EQ(CpkCharCompare('\x80', 'A'), -1);  // signed bytes
  struct Case {
    const char* path;
    const char* dir;
    const char* file;
    int32_t order;
  };
  const Case cases[] = {
      {"dir/File.BIN", "DIR", "FILE.BIN", 0},  {"/DIR/FILE.bin", "DIR", "FILE.BIN", 0},
      {"DIR\\FILE.BIN", "DIR", "FILE.BIN", 0}, {"\\dir\\file.bin", "/DIR", "FILE.BIN", 0},
      {"FILE.BIN", "", "FILE.BIN", 0},         {"FILE.BIN", nullptr, "FILE.BIN", 0},
      {"DIR", "DIR", "FILE.BIN", -1},  // ends where the directory ends
      {"DIR/FILE.BIN2", "DIR", "FILE.BIN", 1}, {"DIR/FILE.BI", "DIR", "FILE.BIN", -1},
      {"DIR/FILE.BIN", "DIR/SUB", "A", -1},    {"DIRX/A", "DIR", "A", 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CpkPathCompare(c.path, c.dir, c.file), c.order) << c.path;
  }
}

TEST(CpkChecksum, BlockAndEntryHashes) {
  const uint8_t bytes[] = {1, 2, 3};
  uint32_t h = 0xDEADBEEF;
  for (uint8_t b : bytes) h = h * 769 + b;
  EXPECT_EQ(CpkCrc32(0xDEADBEEF, bytes, 3), ~h);
  EXPECT_TRUE(criCpkAnalyzer_CheckTocCrc32(kCpkBlockToc, bytes, 3, ~h));
  EXPECT_FALSE(criCpkAnalyzer_CheckTocCrc32(kCpkBlockItoc, bytes, 3, ~h));
  EXPECT_EQ(CpkBlockCrcSeed(kCpkBlockGtoc), 0x00BEEF00u);
  EXPECT_EQ(CpkEntryCrc32(bytes, 3), CpkCrc32(3, bytes, 3));
  // A hash of 0 becomes 1 before the complement.
  EXPECT_EQ(CpkCrc32(0, nullptr, 0), ~1u);
}

TEST(CpkArchive, StoredEntriesRoundTripAndAllPathFormsFindThem) {
  const std::vector<CpkWriterEntry> entries = {
      Entry("DIR/FILE.BIN", CpkPattern(5000, 1)),
      Entry("top.txt", CpkPattern(10, 2)),
      Entry("dir/sub/deep.dat", CpkPattern(0, 3)),
      Entry("a-b/x", CpkPattern(3, 4)),
      Entry("a_b/x", CpkPattern(3, 5)),
      Entry("a/b/x", CpkPattern(3, 6)),
  };
  const Bytes archive = WriteCpk(entries);
  CpkAnalyzer analyzer;
  ASSERT_TRUE(analyzer.MountFromMemory(archive.data(), archive.size()));
  EXPECT_TRUE(analyzer.HasToc());
  EXPECT_FALSE(analyzer.HasItoc());
  EXPECT_EQ(analyzer.GetMode(), 1);
  EXPECT_EQ(analyzer.GetFiles(), entries.size());
  EXPECT_EQ(analyzer.GetSorted(), 1);
  for (const CpkWriterEntry& entry : entries) {
    CpkFileInfo info;
    ASSERT_EQ(analyzer.FindByPath(entry.path.c_str(), &info), 1) << entry.path;
    EXPECT_EQ(info.stored_size, entry.data.size());
    EXPECT_EQ(info.extracted_size, entry.data.size());
    EXPECT_EQ(DataAt(archive, info), entry.data);
    EXPECT_EQ(info.position % 2048, 0u);
    EXPECT_EQ(info.crc,
              entry.data.empty() ? 0u : CpkEntryCrc32(entry.data.data(), static_cast<uint32_t>(entry.data.size())));
  }
  CpkFileInfo first;
  ASSERT_EQ(analyzer.FindByPath("dir/File.BIN", &first), 1);
  EXPECT_STREQ(first.dir_name, "DIR");
  EXPECT_STREQ(first.file_name, "FILE.BIN");
  for (const char* path : {"/DIR/FILE.bin", "DIR\\FILE.BIN", "\\dir/file.bin"}) {
    CpkFileLocation location;
    ASSERT_EQ(analyzer.FindByPath(path, &location), 1) << path;
    EXPECT_EQ(location.position, first.position);
  }
  CpkFileInfo top;
  ASSERT_EQ(analyzer.FindByPath("TOP.TXT", &top), 1);
  EXPECT_EQ(top.dir_name, nullptr);
  for (const char* missing : {"DIR", "DIR/FILE.BIN/x", "FILE.BIN", "dir/sub", "zzz", ""}) {
    CpkFileInfo info;
    EXPECT_EQ(analyzer.FindByPath(missing, &info), 0) << missing;
    EXPECT_EQ(info.id, -1);
    EXPECT_EQ(info.stored_size, 0u);
  }
  // Rows are in path order and carry their row number as ID.
  for (uint32_t row = 0; row < entries.size(); ++row) {
    CpkFileInfo info;
    ASSERT_EQ(analyzer.GetByTocIndex(row, &info), 1);
    EXPECT_EQ(info.id, static_cast<int32_t>(row));
    EXPECT_EQ(analyzer.GetTocId(row), static_cast<int32_t>(row));
  }
}

TEST(CpkArchive, SortedSearchFindsEveryEntryOfALargeArchive) {
  std::vector<CpkWriterEntry> entries;
  const char* dirs[] = {"", "a", "A/b", "a.b", "a_b", "a-b", "data/Stage01", "data/stage01x", "\xC3\xA9t\xC3\xA9"};
  for (int i = 0; i < 400; ++i) {
    entries.push_back(Entry(std::string(dirs[i % 9]) + (dirs[i % 9][0] ? "/" : "") + "f" +
                                std::to_string(i * 7919 % 1000) + (i % 2 ? ".bin" : "_X"),
                            CpkPattern(static_cast<size_t>(i % 5), static_cast<uint32_t>(i))));
  }
  CpkWriterOptions options;
  options.align = 4;
  const Bytes archive = WriteCpk(entries, options);
  CpkAnalyzer analyzer;
  ASSERT_TRUE(analyzer.MountFromMemory(archive.data(), archive.size()));
  for (const CpkWriterEntry& entry : entries) {
    CpkFileInfo info;
    ASSERT_EQ(analyzer.FindByPath(entry.path.c_str(), &info), 1) << entry.path;
    EXPECT_EQ(DataAt(archive, info), entry.data);
  }
  CpkFileInfo info;
  EXPECT_EQ(analyzer.FindByPath("a/f", &info), 0);
  EXPECT_EQ(analyzer.FindByPath("0", &info), 0);
  EXPECT_EQ(analyzer.FindByPath("\x7f", &info), 0);
}

TEST(CpkArchive, UnsortedTocGivesTheFirstOfTwoEqualPaths) {
  CpkWriterOptions options;
  options.sorted = false;
  const Bytes archive = WriteCpk({Entry("x/one", CpkPattern(4, 1)), Entry("X/ONE", CpkPattern(6, 2))}, options);
  CpkAnalyzer analyzer;
  ASSERT_TRUE(analyzer.MountFromMemory(archive.data(), archive.size()));
  EXPECT_EQ(analyzer.GetSorted(), 0);
  CpkFileInfo info;
  ASSERT_EQ(analyzer.FindByPath("x/one", &info), 1);
  EXPECT_EQ(info.stored_size, 4u);
  std::string error;
  Bytes out;
  EXPECT_FALSE(CpkWrite({Entry("x/one", {}), Entry("X/ONE", {})}, CpkWriterOptions{}, &out, &error));
  EXPECT_NE(error.find("twice"), std::string::npos);
}

// A hand-made archive: header table and TOC written directly, to reach values the
// writer never produces.
Bytes RawArchiveWithToc(uint64_t toc_offset, const Bytes& toc_table, uint64_t data_offset, const Bytes& data,
                        const std::string& comment);

Bytes RawArchive(uint64_t toc_offset, uint32_t extract_size, uint64_t data_offset, const Bytes& data,
                 const std::string& comment = "") {
  UtfWriter toc("CpkTocInfo");
  for (const char* name : {"DirName", "FileName"}) toc.AddColumn(name, kUtfString);
  toc.AddColumn("FileSize", kUtfUint32);
  toc.AddColumn("ExtractSize", kUtfUint32);
  toc.AddColumn("FileOffset", kUtfUint64);
  toc.AddColumn("ID", kUtfUint32);
  toc.AddColumn("UserString", kUtfString);
  toc.AddRow();
  toc.SetText(0, 1, "raw.bin");
  toc.SetUint(0, 2, data.size());
  toc.SetUint(0, 3, extract_size);
  toc.SetUint(0, 4, data_offset);
  toc.SetUint(0, 5, 42);
  toc.SetText(0, 6, "user");
  Bytes toc_table;
  toc.Build(&toc_table);
  return RawArchiveWithToc(toc_offset, toc_table, data_offset, data, comment);
}

Bytes RawArchiveWithToc(uint64_t toc_offset, const Bytes& toc_table, uint64_t data_offset, const Bytes& data,
                        const std::string& comment) {
  UtfWriter header("CpkHeader");
  header.AddColumn("TocOffset", kUtfUint64);
  header.AddColumn("TocSize", kUtfUint64);
  header.AddColumn("Comment", kUtfString);
  header.AddRow();
  header.SetUint(0, 0, toc_offset);
  header.SetUint(0, 1, 16 + toc_table.size());
  header.SetText(0, 2, comment);
  Bytes header_table;
  header.Build(&header_table);
  Bytes archive(std::max<uint64_t>(toc_offset + 16 + toc_table.size(), 2048 + data_offset + data.size()), 0);
  std::memcpy(archive.data(), "CPK ", 4);
  archive[4] = 0xFF;
  for (int i = 0; i < 8; ++i) archive[8 + i] = static_cast<uint8_t>(header_table.size() >> (8 * i));
  if (16 + header_table.size() <= 2048) std::memcpy(archive.data() + 16, header_table.data(), header_table.size());
  std::memcpy(archive.data() + toc_offset, "TOC ", 4);
  archive[toc_offset + 4] = 0xFF;
  std::memcpy(archive.data() + toc_offset + 16, toc_table.data(), toc_table.size());
  std::memcpy(archive.data() + 2048 + data_offset, data.data(), data.size());
  return archive;
}

TEST(CpkArchive, DataOffsetsCountFrom2048AndExtractedSizeZeroMeansStored) {
  const Bytes data = CpkPattern(300, 9);
  const Bytes archive = RawArchive(/*toc_offset=*/8192, /*extract_size=*/0, /*data_offset=*/0, data);
  CpkAnalyzer analyzer;
  ASSERT_TRUE(analyzer.MountFromMemory(archive.data(), archive.size()));
  EXPECT_EQ(analyzer.GetMode(), 1);  // derived: a TOC only
  EXPECT_EQ(analyzer.IsFileNameEnabled(), 1);
  EXPECT_EQ(analyzer.IsTocCrcEnabled(), 0);
  CpkFileInfo info;
  ASSERT_EQ(analyzer.FindByPath("raw.bin", &info), 1);
  EXPECT_EQ(info.position, 2048u);
  EXPECT_EQ(info.extracted_size, 300u);
  EXPECT_EQ(info.id, 42);
  EXPECT_STREQ(info.user_string, "user");
  EXPECT_EQ(info.crc, 0u);  // a TOC of 7 columns has no checksums
  EXPECT_EQ(DataAt(archive, info), data);

  analyzer.SetBasePosition(1000);  // an archive inside a larger file
  ASSERT_EQ(analyzer.FindByPath("raw.bin", &info), 1);
  EXPECT_EQ(info.position, 3048u);
}

TEST(CpkArchive, TablesWithMoreRowsThanBytesAreDamaged) {
  // Columns held as constants take no room in a row, so nothing bounds the row
  // count but this check: a scan over it would never end.
  UtfWriter toc("CpkTocInfo");
  const int32_t name = toc.AddColumn("FileName", kUtfString, UtfStorage::kConstant);
  toc.SetConstant(name, UtfCell::Text("same"));
  for (int r = 0; r < 3000; ++r) toc.AddRow();
  Bytes table;
  ASSERT_TRUE(toc.Build(&table));
  ASSERT_LT(table.size(), 3000u);
  const Bytes archive = RawArchiveWithToc(2048, table, 4096, CpkPattern(4, 1), "");
  CriMessageCapture messages;
  CpkAnalyzer analyzer;
  EXPECT_FALSE(analyzer.MountFromMemory(archive.data(), archive.size()));
}

TEST(CpkArchive, HeaderTableMustEndInsideTheHeaderBlock) {
  // Grow the comment until the header table is exactly 2032 bytes.
  std::string comment;
  Bytes archive;
  for (;;) {
    archive = RawArchive(4096, 0, 0, CpkPattern(8, 1), comment);
    uint64_t size = 0;
    for (int i = 7; i >= 0; --i) size = (size << 8) | archive[8 + i];
    if (size == 2032) break;
    ASSERT_LT(size, 2032u);
    comment += 'c';
  }
  CpkAnalyzer analyzer;
  EXPECT_TRUE(analyzer.MountFromMemory(archive.data(), archive.size()));
  archive[8] = static_cast<uint8_t>(2033 & 0xFF);
  archive[9] = static_cast<uint8_t>(2033 >> 8);
  CriMessageCapture messages;
  EXPECT_FALSE(analyzer.MountFromMemory(archive.data(), archive.size()));
  EXPECT_EQ(analyzer.GetState(), kCpkStateFailed);
  EXPECT_TRUE(messages.Has("E2011022806:CPK Analyzer::Cannot possibly analyze the CPK File. This CPK is broken."));
  archive[0] = 'X';
  EXPECT_FALSE(analyzer.MountFromMemory(archive.data(), archive.size()));
  EXPECT_TRUE(messages.Has("E2011022805:CPK Analyzer::Cannot possibly analyze the CPK File. Not a CPK format."));
}

TEST(CpkArchive, IdListsPlaceContentInIdOrderRoundedToTheAlignment) {
  // DataL: (1, 100), (3, 3000); DataH: (2, 70000).
  const std::vector<CpkWriterEntry> entries = {Entry("", CpkPattern(100, 1), 1), Entry("", CpkPattern(3000, 3), 3),
                                               Entry("", CpkPattern(70000, 2), 2)};
  CpkWriterOptions options;
  options.toc = false;
  const Bytes archive = WriteCpk(entries, options);
  CpkAnalyzer analyzer;
  ASSERT_TRUE(analyzer.MountFromMemory(archive.data(), archive.size()));
  EXPECT_EQ(analyzer.GetMode(), 0);
  EXPECT_FALSE(analyzer.HasToc());
  EXPECT_EQ(analyzer.GetItocInfo().files_l, 2u);
  EXPECT_EQ(analyzer.GetItocInfo().files_h, 1u);
  const uint64_t content = analyzer.GetHeader().content_offset;
  CpkFileInfo info;
  ASSERT_EQ(analyzer.FindById(3, &info), 1);
  EXPECT_EQ(info.position, content + 2048 + 71680);
  EXPECT_EQ(info.dir_name, nullptr);
  EXPECT_EQ(info.file_name, nullptr);
  EXPECT_EQ(info.id, 3);
  EXPECT_EQ(info.crc, CpkEntryCrc32(entries[1].data.data(), 3000));
  for (const CpkWriterEntry& entry : entries) {
    ASSERT_EQ(analyzer.FindById(static_cast<uint32_t>(entry.id), &info), 1);
    EXPECT_EQ(DataAt(archive, info), entry.data);
  }
  EXPECT_EQ(analyzer.FindById(4, &info), 0);
  EXPECT_EQ(analyzer.FindById(0, &info), 0);
  EXPECT_EQ(analyzer.FindById(0x10001, &info), 0);

  // ITOC positions: DataL rows, then DataH rows; the n-th by ID merges them.
  const int32_t by_position[] = {1, 3, 2};
  for (uint32_t i = 0; i < 3; ++i) {
    ASSERT_EQ(analyzer.GetByItocIndex(i, &info), 1);
    EXPECT_EQ(info.id, by_position[i]);
    ASSERT_EQ(analyzer.GetEntry(i, &info), 1);
    EXPECT_EQ(info.id, by_position[i]);
    ASSERT_EQ(analyzer.GetNthById(i, &info), 1);
    EXPECT_EQ(info.id, static_cast<int32_t>(i + 1));
  }
  EXPECT_EQ(analyzer.GetByItocIndex(3, &info), 0);
  CriMessageCapture messages;
  EXPECT_EQ(analyzer.GetEntry(0x10000, &info), 0);
  EXPECT_EQ(analyzer.FindByPath("x", &info), 0);
  EXPECT_EQ(messages.texts(), (std::vector<std::string>{"E2015052127", "E2007032000:TocInfo::rtv is null."}));
}

TEST(CpkArchive, IdsThroughTheMapOrTheListsAgreeWithPaths) {
  for (CpkIdTable form : {CpkIdTable::kIdMap, CpkIdTable::kDataLH}) {
    std::vector<CpkWriterEntry> entries;
    for (int i = 0; i < 30; ++i) {
      entries.push_back(Entry(Numbered("d", i % 3) + Numbered("/e", i),
                              CpkPattern(static_cast<size_t>(i * 4099 % 90000), static_cast<uint32_t>(i)), 1000 - i * 7));
    }
    CpkWriterOptions options;
    options.id_table = form;
    const Bytes archive = WriteCpk(entries, options);
    CpkAnalyzer analyzer;
    ASSERT_TRUE(analyzer.MountFromMemory(archive.data(), archive.size()));
    EXPECT_EQ(analyzer.GetMode(), 2);
    EXPECT_EQ(analyzer.GetEid(), form == CpkIdTable::kIdMap ? 1 : 0);
    for (const CpkWriterEntry& entry : entries) {
      CpkFileInfo by_id;
      CpkFileInfo by_path;
      ASSERT_EQ(analyzer.FindById(static_cast<uint32_t>(entry.id), &by_id), 1);
      ASSERT_EQ(analyzer.FindByPath(entry.path.c_str(), &by_path), 1);
      EXPECT_EQ(by_id.position, by_path.position);
      EXPECT_EQ(by_path.id, entry.id);
      EXPECT_EQ(DataAt(archive, by_id), entry.data);
    }
  }
}

TEST(CpkArchive, OffsetCacheGivesTheSamePositions) {
  std::vector<CpkWriterEntry> entries;
  for (int i = 0; i < 57; ++i) {
    entries.push_back(
        Entry("", CpkPattern(i % 4 == 0 ? 70000 + i : static_cast<size_t>(i * 37), static_cast<uint32_t>(i)), i * 3 + 1));
  }
  CpkWriterOptions options;
  options.toc = false;
  options.align = 32;
  const Bytes archive = WriteCpk(entries, options);
  CpkAnalyzer analyzer;
  ASSERT_TRUE(analyzer.MountFromMemory(archive.data(), archive.size()));
  std::vector<uint64_t> expected;
  for (const CpkWriterEntry& entry : entries) {
    CpkFileLocation location;
    ASSERT_EQ(analyzer.FindById(static_cast<uint32_t>(entry.id), &location), 1);
    expected.push_back(location.position);
  }
  for (uint32_t step : {1u, 2u, 3u, 7u, 14u, 42u, 43u, 100u}) {
    SCOPED_TRACE(step);
    std::vector<uint64_t> cache(analyzer.IdOffsetCacheSize(step) + 1);
    if (!cache.empty() && cache.size() > 1) {
      EXPECT_EQ(analyzer.BuildIdOffsetCache(cache.data(), static_cast<uint32_t>(cache.size() - 2), step), 0);
    }
    ASSERT_EQ(analyzer.BuildIdOffsetCache(cache.data(), static_cast<uint32_t>(cache.size()), step), 1);
    for (size_t i = 0; i < entries.size(); ++i) {
      CpkFileLocation location;
      ASSERT_EQ(analyzer.FindById(static_cast<uint32_t>(entries[i].id), &location), 1);
      EXPECT_EQ(location.position, expected[i]) << "entry " << i;
    }
  }
}

TEST(CpkArchive, AlignmentOfContent) {
  for (uint16_t align : {1, 16, 2048, 4096, 0}) {
    SCOPED_TRACE(align);
    CpkWriterOptions options;
    options.align = align;
    const Bytes archive =
        WriteCpk({Entry("a", CpkPattern(5, 1), 1), Entry("b", CpkPattern(3000, 2), 2), Entry("c", CpkPattern(1, 3), 3)}, options);
    CpkAnalyzer analyzer;
    ASSERT_TRUE(analyzer.MountFromMemory(archive.data(), archive.size()));
    const uint64_t unit = align == 0 ? 65536 : align;
    EXPECT_EQ(analyzer.GetHeader().content_offset % unit, 0u);
    for (uint32_t id = 1; id <= 3; ++id) {
      CpkFileInfo info;
      ASSERT_EQ(analyzer.FindById(id, &info), 1);
      EXPECT_EQ(info.position % unit, 0u);
      CpkFileInfo by_path;
      ASSERT_EQ(analyzer.GetByTocIndex(id - 1, &by_path), 1);
      EXPECT_EQ(by_path.position, info.position);
    }
  }
  Bytes out;
  std::string error;
  CpkWriterOptions odd;
  odd.align = 24;
  EXPECT_FALSE(CpkWrite({Entry("a", {1})}, odd, &out, &error));
}

TEST(CpkArchive, GroupsWalkPathsAttributesAndSummaries) {
  std::vector<CpkWriterEntry> entries = {
      Entry("stage/forest/tree.tex", CpkPattern(100, 1)), Entry("stage/forest/wind.snd", CpkPattern(200, 2)),
      Entry("stage/forest/leaf.tex", CpkPattern(300, 3)), Entry("stage/cave/rock.tex", CpkPattern(50, 4)),
      Entry("menu/title.tex", CpkPattern(70, 5)),         Entry("loose.bin", CpkPattern(9, 6)),
  };
  const char* groups[] = {"stage/forest", "stage/forest", "stage/forest", "stage/cave", "menu", ""};
  const char* attributes[] = {"tex", "snd", "tex", "tex", "", ""};
  for (size_t i = 0; i < entries.size(); ++i) {
    entries[i].group = groups[i];
    entries[i].attribute = attributes[i];
  }
  CpkWriterOptions options;
  options.gtoc = true;
  options.write_mode = false;
  const Bytes archive = WriteCpk(entries, options);
  CpkAnalyzer analyzer;
  ASSERT_TRUE(analyzer.MountFromMemory(archive.data(), archive.size()));
  EXPECT_TRUE(analyzer.HasGtoc());
  EXPECT_EQ(analyzer.GetMode(), 3);  // derived: TOC and GTOC
  EXPECT_EQ(analyzer.IsFileNameEnabled(), 1);

  EXPECT_EQ(analyzer.FindGroup(""), 0);
  EXPECT_EQ(analyzer.FindGroup(nullptr), 0);
  const int32_t forest = analyzer.FindGroup("stage/forest");
  EXPECT_GT(forest, 0);
  EXPECT_EQ(analyzer.FindGroup("/STAGE/Forest"), forest);
  EXPECT_GT(analyzer.FindGroup("stage"), 0);
  EXPECT_EQ(analyzer.FindGroup("stage/desert"), -1);
  EXPECT_EQ(analyzer.FindGroup("stage//forest"), -1);
  EXPECT_EQ(analyzer.FindGroup("stag"), -1);
  EXPECT_EQ(analyzer.FindGroup("menu/title.tex"), analyzer.FindGroup("menu"));  // a leaf ends the walk

  uint16_t align = 0;
  EXPECT_GE(analyzer.FindAttribute("tex", &align), 0);
  EXPECT_EQ(align, 2048);
  EXPECT_EQ(analyzer.FindAttribute("none", &align), -1);

  uint32_t files = 0;
  uint64_t size = 0;
  ASSERT_EQ(analyzer.GetGroupInfo("stage/forest", nullptr, &files, &size), 1);
  EXPECT_EQ(files, 3u);
  EXPECT_EQ(size, 600u);
  ASSERT_EQ(analyzer.GetGroupInfo("stage/forest", "tex", &files, &size), 1);
  EXPECT_EQ(files, 2u);
  EXPECT_EQ(size, 400u);
  EXPECT_EQ(analyzer.GetGroupInfo("stage/forest", "mus", &files, &size), 0);

  std::vector<std::string> names;
  CpkFileInfo info;
  for (uint32_t n = 0; analyzer.GetGroupFile("stage/forest", "tex", n, &info) == 1; ++n)
    names.push_back(info.file_name);
  EXPECT_EQ(names, (std::vector<std::string>{"leaf.tex", "tree.tex"}));  // TOC order
  EXPECT_EQ(analyzer.GetGroupFile("stage/forest", nullptr, 2, &info), 1);
  EXPECT_STREQ(info.file_name, "wind.snd");
  EXPECT_EQ(analyzer.GetGroupFile("stage", nullptr, 0, &info), 0);  // an inner node holds no files
  EXPECT_EQ(DataAt(archive, (analyzer.GetGroupFile("menu", nullptr, 0, &info), info)), entries[4].data);
}

TEST(CpkArchive, ChecksumsAreVerifiedOnlyWhenAskedAndTheCrcTableOverrides) {
  const std::vector<CpkWriterEntry> entries = {Entry("a/b", CpkPattern(100, 1), 5), Entry("c", CpkPattern(10, 2), 6)};
  for (bool crc_table : {false, true}) {
    SCOPED_TRACE(crc_table);
    CpkWriterOptions options;
    options.crc_table = crc_table;
    Bytes archive = WriteCpk(entries, options);
    CpkAnalyzer analyzer;
    ASSERT_TRUE(analyzer.MountFromMemory(archive.data(), archive.size()));
    const CpkHeader& header = analyzer.GetHeader();
    const uint8_t* toc = archive.data() + header.toc_offset + kCpkBlockPreamble;
    EXPECT_TRUE(criCpkAnalyzer_CheckTocCrc32(kCpkBlockToc, toc, header.toc_size - kCpkBlockPreamble, header.toc_crc));
    EXPECT_TRUE(criCpkAnalyzer_CheckTocCrc32(kCpkBlockItoc, archive.data() + header.itoc_offset + kCpkBlockPreamble,
                                             header.itoc_size - kCpkBlockPreamble, header.itoc_crc));
    EXPECT_EQ(analyzer.IsTocCrcEnabled(), 1);
    EXPECT_EQ(analyzer.IsFileCrcEnabled(), 1);

    // Damage the TOC's last string byte: only a verifying mount notices.
    archive[header.toc_offset + header.toc_size - 2] ^= 0x01;
    EXPECT_TRUE(analyzer.MountFromMemory(archive.data(), archive.size()));
    analyzer.MutableHeader()->toc_crc_check = 1;
    CriMessageCapture messages;
    EXPECT_FALSE(analyzer.MountFromMemory(archive.data(), archive.size()));
    EXPECT_TRUE(messages.Has("E2013092525:CPK Analyzer::CRC Error in GET_TOC"));
  }
}

TEST(CpkArchive, EntryChecksumsFollowTheLibrarySwitch) {
  const Bytes archive = WriteCpk({Entry("x", CpkPattern(64, 1)), Entry("empty", {})});
  CpkAnalyzer analyzer;
  ASSERT_TRUE(analyzer.MountFromMemory(archive.data(), archive.size()));
  CpkFileInfo info;
  ASSERT_EQ(analyzer.FindByPath("x", &info), 1);
  EXPECT_NE(info.crc, 0u);
  EXPECT_EQ(info.crc, CpkEntryCrc32(DataAt(archive, info).data(), 64));
  ASSERT_EQ(analyzer.FindByPath("empty", &info), 1);
  EXPECT_EQ(info.crc, 0u);
  CpkAnalyzer::SetCrcSwitch(5);
  EXPECT_EQ(CpkAnalyzer::GetCrcSwitch(), 0);
  ASSERT_EQ(analyzer.FindByPath("x", &info), 1);
  EXPECT_EQ(info.crc, 0u);
  CpkAnalyzer::SetCrcSwitch(1);
  EXPECT_EQ(CpkAnalyzer::GetCrcSwitch(), 1);
}

TEST(CpkArchive, ScrambledTablesReadTheSame) {
  std::vector<CpkWriterEntry> entries = {Entry("s/one", CpkPattern(10, 1), 1), Entry("s/two", CpkPattern(20, 2), 2)};
  entries[0].group = "g";
  CpkWriterOptions options;
  options.scramble = true;
  options.gtoc = true;
  options.etoc = true;
  options.local_dir = "C:/build/data";
  const Bytes archive = WriteCpk(entries, options);
  EXPECT_EQ(archive[4], 0);
  CpkAnalyzer analyzer;
  ASSERT_TRUE(analyzer.MountFromMemory(archive.data(), archive.size()));
  EXPECT_EQ(analyzer.GetMode(), 4);
  analyzer.MutableHeader()->toc_crc_check = 1;  // the checksums are over the plain bytes
  ASSERT_TRUE(analyzer.MountFromMemory(archive.data(), archive.size()));
  CpkFileInfo info;
  ASSERT_EQ(analyzer.FindByPath("S/TWO", &info), 1);
  EXPECT_EQ(DataAt(archive, info), entries[1].data);
  EXPECT_STREQ(analyzer.GetLocalDir(), "C:/build/data");
  const char* dir = nullptr;
  uint64_t stamp = 1;
  ASSERT_EQ(analyzer.GetEtocEntry(0, &dir, &stamp), 1);
  EXPECT_STREQ(dir, "s");
  EXPECT_EQ(stamp, 0u);
  CriMessageCapture messages;
  EXPECT_EQ(analyzer.GetEtocEntry(9, &dir, &stamp), 0);
  EXPECT_EQ(messages.texts(),
            std::vector<std::string>{"E2007032004:Specified num is more than the number of files(m_files)."});
}

TEST(CpkArchive, LookupsNeedAMountedArchiveAndTheirTable) {
  const Bytes archive = WriteCpk({Entry("x", CpkPattern(4, 1))});
  CpkAnalyzer analyzer;
  CriMessageCapture messages;
  CpkFileInfo info;
  EXPECT_EQ(analyzer.FindByPath("x", &info), 0);
  EXPECT_EQ(analyzer.GetLocalDir(), nullptr);
  ASSERT_TRUE(analyzer.MountFromMemory(archive.data(), archive.size()));
  EXPECT_EQ(analyzer.GetByTocIndex(1, &info), 0);
  EXPECT_EQ(analyzer.FindById(0, &info), 0);  // no ID table
  analyzer.SetState(kCpkStateIdle);
  EXPECT_EQ(analyzer.FindByPath("x", &info), 0);
  EXPECT_FALSE(analyzer.HasToc());
  EXPECT_EQ(messages.texts(), (std::vector<std::string>{
                                  "E2007032000:TocInfo::rtv is null.",
                                  "E2007032003:m_rtv is null.",
                                  "E2007032002:Specified num is more than the number of files(TocInfo::files).",
                              }));
}

TEST(CpkArchive, TruncatedArchivesFailCleanly) {
  std::vector<CpkWriterEntry> entries;
  for (int i = 0; i < 6; ++i) entries.push_back(Entry(Numbered("e", i), CpkPattern(3000, static_cast<uint32_t>(i)), i));
  const Bytes archive = WriteCpk(entries);
  CpkAnalyzer probe;
  ASSERT_TRUE(probe.MountFromMemory(archive.data(), archive.size()));
  const uint64_t content = probe.GetHeader().content_offset;
  CriMessageCapture messages;
  for (size_t length : {size_t{0}, size_t{3}, size_t{15}, size_t{100}, size_t{2047}, size_t{2048}, size_t{2100},
                        static_cast<size_t>(content), static_cast<size_t>(content + 5000), archive.size() - 1}) {
    SCOPED_TRACE(length);
    const Bytes cut(archive.begin(), archive.begin() + static_cast<std::ptrdiff_t>(length));
    CpkAnalyzer analyzer;
    if (!analyzer.MountFromMemory(cut.data(), cut.size())) continue;
    // Mounted with its tables whole: entries past the end are refused.
    for (const CpkWriterEntry& entry : entries) {
      CpkFileInfo info;
      const int32_t found = analyzer.FindByPath(entry.path.c_str(), &info);
      CpkFileInfo by_id;
      EXPECT_EQ(analyzer.FindById(static_cast<uint32_t>(entry.id), &by_id), found);
      if (found) {
        EXPECT_LE(info.position + info.stored_size, cut.size());
      } else {
        EXPECT_EQ(info.id, -1);
      }
    }
  }
  EXPECT_TRUE(messages.Has("E2024121401:CPK Analyzer::Entry data lies outside the archive."));
  EXPECT_TRUE(messages.Has("E2011022805:CPK Analyzer::Cannot possibly analyze the CPK File. Not a CPK format."));
}

TEST(CpkArchive, CorruptedBytesNeverGiveEntriesOutsideTheArchive) {
  std::vector<CpkWriterEntry> entries;
  for (int i = 0; i < 5; ++i) {
    entries.push_back(Entry(Numbered("d/e", i), CpkPattern(static_cast<size_t>(100 + i), static_cast<uint32_t>(i)), i));
    entries.back().group = i % 2 ? "odd" : "even";
  }
  CpkWriterOptions options;
  options.align = 16;
  options.gtoc = true;
  const Bytes archive = WriteCpk(entries, options);
  std::mt19937 random(1234);
  CriMessageCapture messages;  // keep the expected complaints off the log
  for (int round = 0; round < 400; ++round) {
    Bytes bytes = archive;
    const int flips = 1 + round % 4;
    for (int f = 0; f < flips; ++f) {
      // Mostly inside the tables, where the offsets are.
      const size_t at = random() % (round % 3 == 0 ? bytes.size() : std::min<size_t>(bytes.size(), 2048 * 4));
      bytes[at] = static_cast<uint8_t>(random());
    }
    CpkAnalyzer analyzer;
    if (!analyzer.MountFromMemory(bytes.data(), bytes.size())) continue;
    for (uint32_t n = 0; n < 8; ++n) {
      CpkFileInfo info;
      if (analyzer.GetEntry(n, &info) == 1) {
        EXPECT_LE(info.position + info.stored_size, bytes.size());
      }
      if (analyzer.FindById(n, &info) == 1) {
        EXPECT_LE(info.position + info.stored_size, bytes.size());
      }
    }
    CpkFileInfo info;
    analyzer.FindByPath("d/e3", &info);
    analyzer.GetGroupFile("odd", nullptr, 0, &info);
    uint32_t files;
    uint64_t size;
    analyzer.GetGroupInfo("even", nullptr, &files, &size);
  }
}

TEST(CpkArchive, CompressedEntriesExpandToTheirData) {
  std::vector<CpkWriterEntry> entries;
  Bytes text;
  for (int i = 0; i < 400; ++i) {
    const std::string line = "line " + std::to_string(i % 17) + " of a fairly repetitive file\n";
    text.insert(text.end(), line.begin(), line.end());
  }
  entries.push_back(Entry("packed/text.txt", text, 1));
  entries.push_back(Entry("packed/noise.bin", CpkPattern(5000, 7), 2));  // does not compress: stored
  entries.push_back(Entry("packed/small.bin", Bytes(100, 0), 3));     // too small for the format
  CpkWriterOptions options;
  options.compress = true;
  const Bytes archive = WriteCpk(entries, options);
  CpkAnalyzer analyzer;
  ASSERT_TRUE(analyzer.MountFromMemory(archive.data(), archive.size()));
  alignas(16) uint8_t work[kLaylaDecoderWorkSize];
  LaylaDecoder* decoder = crifsdecomplayla_Create(work, sizeof(work));
  ASSERT_NE(decoder, nullptr);
  for (const CpkWriterEntry& entry : entries) {
    CpkFileInfo info;
    ASSERT_EQ(analyzer.FindById(static_cast<uint32_t>(entry.id), &info), 1);
    EXPECT_EQ(info.extracted_size, entry.data.size());
    const Bytes stored = DataAt(archive, info);
    if (info.stored_size == info.extracted_size) {
      EXPECT_EQ(stored, entry.data);
      continue;
    }
    EXPECT_LT(info.stored_size, info.extracted_size);
    ASSERT_TRUE(decoder->IsLayla(stored.data(), static_cast<int64_t>(stored.size())));
    Bytes out(info.extracted_size);
    EXPECT_EQ(decoder->Decode(stored.data(), static_cast<int64_t>(stored.size()), out.data(),
                              static_cast<int64_t>(out.size())),
              static_cast<int64_t>(out.size()));
    EXPECT_EQ(out, entry.data);
  }
  CpkFileInfo text_info;
  ASSERT_EQ(analyzer.FindByPath("packed/text.txt", &text_info), 1);
  EXPECT_LT(text_info.stored_size, text.size());
}

TEST(CpkWriter, RefusesEntriesItCannotWrite) {
  struct Case {
    const char* what;
    std::vector<CpkWriterEntry> entries;
    CpkWriterOptions options;
  };
  CpkWriterOptions no_toc;
  no_toc.toc = false;
  no_toc.id_table = CpkIdTable::kNone;
  CpkWriterOptions lists;
  lists.id_table = CpkIdTable::kDataLH;
  CpkWriterOptions groups;
  groups.gtoc = true;
  std::vector<CpkWriterEntry> mixed = {Entry("a/x", {1}), Entry("a/b/y", {2})};
  mixed[0].group = "a";
  mixed[1].group = "a/b";
  const std::vector<Case> cases = {
      {"no TOC and no ID lists", {Entry("a", {1}, 1)}, no_toc},
      {"entry without ID", {Entry("a", {1}, 1), Entry("b", {2})}, lists},
      {"ID above 16 bits", {Entry("a", {1}, 70000)}, lists},
      {"ID used twice", {Entry("a", {1}, 3), Entry("b", {2}, 3)}, lists},
      {"groups without grouped entries", {Entry("a", {1})}, groups},
      {"group with files and groups", mixed, groups},
      {"no file name", {Entry("dir/", {1})}, CpkWriterOptions{}},
  };
  for (const Case& c : cases) {
    Bytes out;
    std::string error;
    EXPECT_FALSE(CpkWrite(c.entries, c.options, &out, &error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
  }
}

}  // namespace

namespace {

}  // namespace

}  // namespace cpk_archive_test
