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

// Named so that the file can share a chunk with the folder's other test files.
namespace stx_foreign_layout_test {

namespace {

using Bytes = std::vector<uint8_t>;

// An image of a given size whose parts the test puts where it likes.
class ForeignStxImage {
 public:
  explicit ForeignStxImage(size_t size) : bytes_(size, 0) {}

  ForeignStxImage& Header(const char* first12, uint32_t offset, uint32_t entrySize, int32_t last) {
    for (size_t i = 0; i < 12 && first12[i] != '\0'; ++i) bytes_[i] = uint8_t(first12[i]);
    Put32(0x0C, offset), Put32(0x10, entrySize), Put32(0x14, uint32_t(last));
    return *this;
  }
  ForeignStxImage& Entry(size_t at, uint32_t id, uint32_t textOffset, Bytes extra = {}) {
    Put32(at, id), Put32(at + 4, textOffset);
    for (size_t i = 0; i < extra.size(); ++i) bytes_[at + 8 + i] = extra[i];
    return *this;
  }
  ForeignStxImage& Text(size_t at, std::u16string_view text) {
    for (size_t i = 0; i < text.size(); ++i) bytes_[at + 2 * i] = uint8_t(text[i]), bytes_[at + 2 * i + 1] = uint8_t(text[i] >> 8);
    return *this;
  }
  ForeignStxImage& Raw(size_t at, Bytes bytes) {
    for (size_t i = 0; i < bytes.size(); ++i) bytes_[at + i] = bytes[i];
    return *this;
  }
  const Bytes& Image() const { return bytes_; }

 private:
  void Put32(size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes_[at + i] = uint8_t(v >> (8 * i));
  }
  Bytes bytes_;
};

using S = ForeignStxImage;

struct ForeignStxCase {
  const char* what;
  Bytes image;
  const char* shows;  // a line the dump holds
};

std::vector<ForeignStxCase> StxCases() {
  std::vector<ForeignStxCase> cases;
  cases.push_back({"a table as our writer lays it out dumps in the plain form",
                   S(46).Header("STXT", 24, 8, 1).Raw(8, {2}).Entry(24, 1, 40).Entry(32, 2, 40).Text(40, u"hi").Image(),
                   "1\thi\n2\thi\n"});
  cases.push_back({"texts in the reverse order of their entries",
                   S(48).Header("STXT", 24, 8, 1).Raw(8, {2}).Entry(24, 1, 44).Entry(32, 2, 40).Text(40, u"b").Text(44, u"a").Image(),
                   "1\t@44\ta\n2\t@40\tb\n"});
  cases.push_back({"one text stored twice",
                   S(48).Header("STXT", 24, 8, 1).Raw(8, {2}).Entry(24, 1, 40).Entry(32, 2, 44).Text(40, u"x").Text(44, u"x").Image(),
                   "2\t@44\tx\n"});
  cases.push_back({"entries of 12 bytes with bytes of their own",
                   S(52).Header("STXT", 24, 12, 1).Raw(8, {2}).Entry(24, 5, 48, {1, 2, 3, 4}).Entry(36, 6, 48).Text(48, u"t").Image(),
                   "5\t@48:01020304\tt\n"});
  cases.push_back({"ids out of order, a header of another writer, texts before the entries",
                   S(48).Header("TEXTS v2", 32, 8, 1).Entry(32, 9, 24).Entry(40, 3, 24).Text(24, u"\r\n\u0001").Image(),
                   "#header 544558545320763200000000\n"});
  cases.push_back({"a text inside the header and loose bytes between the parts",
                   S(40).Header("AB", 24, 8, 0).Entry(24, 3, 0).Raw(34, {0, 0, 0xEE, 0xFF}).Image(), "#bytes 36 eeff\n"});
  cases.push_back({"no entries and a last index below -1", S(24).Header("", 99, 3, -5).Image(), "#last -5\n"});
  return cases;
}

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

// Seeds of the fuzz target (a laid-out image and its dump, which the target
// also reads as a text form), written only when asked:
// Q7_STX_SEEDS=<repo>/fuzz/corpus build/.../q7_formats_tests --gtest_filter=StxForeignSeeds.*
TEST(StxForeignSeeds, WriteWhenAsked) {
  const char* folder = std::getenv("Q7_STX_SEEDS");
  if (folder == nullptr) GTEST_SKIP() << "Q7_STX_SEEDS not set";
  for (const ForeignStxCase& c : StxCases()) {
    if (std::string(c.what).find("entries of 12 bytes") != 0) continue;
    std::string text, error;
    StxWriterOptions options;
    ASSERT_TRUE(StxDumpImage(c.image.data(), c.image.size(), &text, &options, &error)) << error;
    const std::string target = std::string(folder) + "/stx_table_fuzz";
    EXPECT_TRUE(WriteSeedFile(target, "laid_out.stx", c.image));
    EXPECT_TRUE(WriteSeedFile(target, "laid_out.txt", Bytes(text.begin(), text.end())));
  }
}

}  // namespace

}  // namespace stx_foreign_layout_test
