// Text tables laid out as other writers may lay them out (the reader's checks
// are all they keep to): each is built here byte by byte, read by the game's
// reader, dumped, built again from the dump and compared byte for byte.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "format_test_support.h"
#include "tables/stx_table.h"
#include "writers/stx_layout.h"
#include "support/stx_foreign_fixture.h"

// Named so that the file can share a chunk with the folder's other test files.
namespace stx_foreign_layout_test {

namespace {

using Bytes = std::vector<uint8_t>;
using namespace stx_foreign_fixture;

TEST(StxForeignLayout, EveryAcceptedLayoutDumpsAndBuildsTheSameBytes) {
  for (const ForeignStxCase& c : StxCases()) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(StxTable(c.image.data(), c.image.size(), "foreign").IsLoaded());
    std::string text, error;
    StxWriterOptions options;
    ASSERT_TRUE(StxDumpImage(c.image.data(), c.image.size(), &text, &options, &error)) << error;
    EXPECT_NE(text.find(c.shows), std::string::npos) << text;
    Bytes again;
    ASSERT_TRUE(StxBuildFromText(text, options, &again, &error)) << error << "\n" << text;
    EXPECT_EQ(again, c.image) << text;
    std::string twice;
    ASSERT_TRUE(StxDumpImage(again.data(), again.size(), &twice, &options, &error));
    EXPECT_EQ(twice, text);
  }
}

TEST(StxForeignLayout, TheLaidOutFormRefusesWhatTheReaderRefusesAndOverlapsThatDisagree) {
  const struct {
    const char* text;
    const char* message;
  } kCases[] = {
      {"#layout\n1\t@41\tx\n", "the game would refuse this table: a text offset is not on a 2-byte boundary"},
      {"#layout\n1\t@32\tx\n#bytes 32 79\n", "line 3: byte 32 is laid twice with different values"},
      {"#layout\n#size 30\n1\t@32\tx\n", "#size 30 is smaller than the laid-out parts (36 bytes)"},
      {"#layout\n#entries 24 4\n1\t@32\tx\n", "entries are at least 8 bytes"},
      {"#layout\n#entries 24 12\n1\t@40:01\tx\n", "line 3: the entry's extra bytes must fill its 4 bytes"},
      {"#layout\n1\tx\n", "line 2: expected a text id, a tab and the text's place \"@offset\""},
      {"#layout\n#last 2\n", "line 2: #last takes a negative index (a table without entries)"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    Bytes image;
    std::string error;
    EXPECT_FALSE(StxBuildFromText(c.text, StxWriterOptions{}, &image, &error));
    EXPECT_EQ(error, c.message);
  }
}

}  // namespace

}  // namespace stx_foreign_layout_test
