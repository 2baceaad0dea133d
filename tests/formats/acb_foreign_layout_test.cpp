// Cue sheets and settings files laid out as other writers may lay them out
// (the readers' checks are all they keep to): our writer's files re-laid here
// table by table by a re-layer of the test's own (rows after a gap, the
// string pool in another order with equal strings shared and bytes between,
// data cells in reverse order at another alignment with filler, nested tables
// re-laid the same way, bytes after the pools), loaded by the game's reader,
// unpacked with their layout, packed again and compared byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "format_test_support.h"
#include "formats/acb_cue_sheet.h"
#include "formats/acf_file.h"
#include "formats/utf_table.h"
#include "kernel/byte_order.h"
#include "writers/acb_layout.h"
#include "writers/acb_writer.h"
#include "writers/acf_writer.h"
#include "support/layout_folder.h"
#include "support/acb_foreign_fixture.h"

namespace {

using Bytes = std::vector<uint8_t>;
using namespace acb_foreign_fixture;

void ExpectSheetRoundTrip(const Bytes& sheet, size_t files, const char* name) {
  SCOPED_TRACE(name);
  std::vector<AcbLayoutFile> unpacked;
  std::string layout;
  std::string error;
  ASSERT_TRUE(AcbUnpackWithLayout(sheet.data(), sheet.size(), &unpacked, &layout, &error)) << error;
  EXPECT_EQ(unpacked.size(), files) << layout;
  const LayoutFolder folder(unpacked);
  Bytes again;
  ASSERT_TRUE(AcbPackWithLayout(layout, folder.Reader(), &again, &error)) << error << "\n" << layout;
  EXPECT_TRUE(again == sheet) << layout;
}

TEST(AcbForeignLayoutTest, SheetsLaidOutByOtherWritersPackBackByteForByte) {
  CriMessageCapture quiet;
  Bytes ours, stream;
  std::string error;
  ASSERT_TRUE(AcbWrite(ForeignSheet(), &ours, &stream, &error)) << error;
  ExpectSheetRoundTrip(ours, 3, "our writer");
  const Bytes relaid = Relay(ours.data(), ours.size());
  ASSERT_NE(relaid, ours);
  Bytes copy = relaid;
  CriAtomTblCsb csb;
  ASSERT_EQ(csb.Load(copy.data(), copy.size(), false), 1) << "the re-laid sheet is no sheet";
  ASSERT_EQ(csb.GetNumCues(), 3);
  ExpectSheetRoundTrip(relaid, 3, "re-laid");
  // The waveforms come out as they went in.
  std::vector<AcbLayoutFile> unpacked;
  std::string layout;
  ASSERT_TRUE(AcbUnpackWithLayout(relaid.data(), relaid.size(), &unpacked, &layout, &error));
  EXPECT_EQ(unpacked[1].path, "memory/00001.hca");
  EXPECT_EQ(unpacked[1].data, Hca(40, 73));
}

TEST(AcbForeignLayoutTest, SettingsLaidOutByOtherWritersPackBackByteForByte) {
  CriMessageCapture quiet;
  AcfWriterDescription description;
  std::string error;
  ASSERT_TRUE(AcfParseDescription(kSettings, &description, &error)) << error;
  Bytes ours;
  ASSERT_TRUE(AcfWrite(description, &ours, &error)) << error;
  for (const Bytes& file : {ours, Relay(ours.data(), ours.size())}) {
    Bytes copy = file;
    CriAtomTblAcf acf;
    ASSERT_TRUE(acf.Load(copy.data(), copy.size()));
    EXPECT_EQ(acf.GetCategoryIndexByName("voice"), 1);
    std::string layout;
    ASSERT_TRUE(AcfLayout(file.data(), file.size(), &layout, &error)) << error;
    Bytes again;
    ASSERT_TRUE(AcfPackWithLayout(layout, &again, &error)) << error;
    EXPECT_TRUE(again == file) << layout;
  }
}

TEST(AcbForeignLayoutTest, FilesTheReadersRefuseHaveNoLayout) {
  CriMessageCapture quiet;
  std::vector<AcbLayoutFile> files;
  std::string layout;
  std::string error;
  const Bytes none(64, 0);
  EXPECT_FALSE(AcbUnpackWithLayout(none.data(), none.size(), &files, &layout, &error));
  EXPECT_NE(error.find("not a cue sheet"), std::string::npos) << error;
  EXPECT_FALSE(AcfLayout(none.data(), none.size(), &layout, &error));
  EXPECT_NE(error.find("not a settings file"), std::string::npos) << error;
  Bytes out;
  const LayoutFolder empty(files);  // the refused unpack left none
  EXPECT_FALSE(AcbPackWithLayout("zeros 64\n", empty.Reader(), &out, &error));
  EXPECT_NE(error.find("does not make a cue sheet"), std::string::npos) << error;
  EXPECT_FALSE(AcfPackWithLayout("zeros 8\nfile raw 4 a.bin\n", &out, &error));
  EXPECT_NE(error.find("line 2: a.bin: a settings file's layout takes no files"), std::string::npos) << error;
}

}  // namespace
