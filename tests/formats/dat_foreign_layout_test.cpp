// Data tables laid out as other writers may lay them out (the reader's checks
// are all they keep to): each is built here byte by byte, read by the game's
// reader, dumped, built again from the dump and compared byte for byte.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "format_test_support.h"
#include "tables/data_table.h"
#include "writers/dat_layout.h"
#include "writers/dat_writer.h"
#include "support/dat_foreign_fixture.h"

// Named so that the file can share a chunk with the folder's other test files.
namespace dat_foreign_layout_test {

namespace {

using Bytes = std::vector<uint8_t>;
using namespace dat_foreign_fixture;

TEST(DatForeignLayout, EveryAcceptedLayoutDumpsAndBuildsTheSameBytes) {
  for (const ForeignDatCase& c : DatCases()) {
    SCOPED_TRACE(c.what);
    DataTable table;
    ASSERT_TRUE(table.Parse(c.image.data(), c.image.size()));
    std::string text, error;
    ASSERT_TRUE(DatDumpImage(c.image.data(), c.image.size(), &text, &error)) << error;
    EXPECT_NE(text.find(c.shows), std::string::npos) << text;
    Bytes again;
    ASSERT_TRUE(DatBuildFromText(text, &again, &error)) << error << "\n" << text;
    EXPECT_EQ(again, c.image) << text;
    std::string twice;
    ASSERT_TRUE(DatDumpImage(again.data(), again.size(), &twice, &error));
    EXPECT_EQ(twice, text);
  }
}

TEST(DatForeignLayout, TheLaidOutFormRefusesWhatItCannotLayOut) {
  const struct {
    const char* text;
    const char* message;
  } kCases[] = {
      {"#layout\n#string\ta\nk:LABEL\n@1\n", "row 1, column \"k\": label @1 is beyond the 8-bit pool of 1 strings"},
      {"#layout\n#header_pad 01\nv:u8\n1\n", "\"#header_pad\" has 1 bytes, the gap before the rows 13"},
      {"#layout\n#row_size 3\nv:u8\n1\tpad=01\n", "row 1: \"pad=\" has 1 bytes, the row has 2 after its columns"},
      {"#layout\n#wide_pad 01\nv:u8\n", "\"#wide_pad\" where the UTF-16 pool needs no pad byte"},
      {"#layout\n#trailing 0g\nv:u8\n", "line 2: \"#trailing\" needs pairs of hexadecimal digits"},
      {"#layout\nk:ASCII\n@x\n", "row 1, column \"k\": \"@x\" is not a ASCII value"},
      {"#layout\n#string\t\\q\nk:ASCII\n", "8-bit pool string 0: unknown escape \\q"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    Bytes image;
    std::string error;
    EXPECT_FALSE(DatBuildFromText(c.text, &image, &error));
    EXPECT_EQ(error, c.message);
  }
}

}  // namespace

}  // namespace dat_foreign_layout_test
