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
#include "support/cpk_foreign_fixture.h"

// Named so that the file can share a chunk with the folder's other test files.
namespace cpk_foreign_layout_test {

namespace {

using Bytes = std::vector<uint8_t>;
using namespace cpk_foreign_fixture;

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

}  // namespace

}  // namespace cpk_foreign_layout_test
