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

// Named so that the file can share a chunk with the folder's other test files.
namespace dat_foreign_layout_test {

namespace {

using Bytes = std::vector<uint8_t>;

// Writes an image from its parts, each as the test gives it.
class ForeignDatImage {
 public:
  ForeignDatImage& Column(const std::string& name, const std::string& type, uint16_t count = 1) {
    descriptors_.insert(descriptors_.end(), name.begin(), name.end());
    descriptors_.push_back(0);
    descriptors_.insert(descriptors_.end(), type.begin(), type.end());
    descriptors_.push_back(0);
    Put16(&descriptors_, count);
    ++columns_;
    return *this;
  }
  // The bytes between the descriptors and the rows (zeros when not given).
  ForeignDatImage& HeaderPad(Bytes bytes) {
    header_pad_ = std::move(bytes);
    return *this;
  }
  ForeignDatImage& RowSize(uint32_t size) {
    row_size_ = size;
    return *this;
  }
  ForeignDatImage& Row(Bytes bytes) {
    rows_.push_back(std::move(bytes));
    return *this;
  }
  ForeignDatImage& Strings(std::initializer_list<std::string> texts) {
    strings_ = texts;
    return *this;
  }
  ForeignDatImage& Wides(std::initializer_list<std::u16string> texts, uint8_t pad = 0) {
    wides_ = texts;
    wide_pad_ = pad;
    return *this;
  }
  ForeignDatImage& Trailing(Bytes bytes) {
    trailing_ = std::move(bytes);
    return *this;
  }

  Bytes Image() const {
    Bytes out;
    Put32(&out, uint32_t(rows_.size()));
    Put32(&out, row_size_);
    Put32(&out, columns_);
    out.insert(out.end(), descriptors_.begin(), descriptors_.end());
    if (header_pad_.empty()) {
      out.resize((out.size() + 15) & ~size_t{15}, 0);
    } else {
      out.insert(out.end(), header_pad_.begin(), header_pad_.end());
    }
    for (const Bytes& row : rows_) {
      Bytes padded = row;
      padded.resize(row_size_, 0);
      out.insert(out.end(), padded.begin(), padded.end());
    }
    Put16(&out, uint16_t(strings_.size()));
    Put16(&out, uint16_t(wides_.size()));
    for (const std::string& s : strings_) {
      out.insert(out.end(), s.begin(), s.end());
      out.push_back(0);
    }
    if (!wides_.empty() && out.size() % 2 != 0) out.push_back(wide_pad_);
    for (const std::u16string& s : wides_) {
      for (char16_t u : s) Put16(&out, u);
      Put16(&out, 0);
    }
    out.insert(out.end(), trailing_.begin(), trailing_.end());
    return out;
  }

 private:
  static void Put16(Bytes* out, uint16_t v) { out->push_back(uint8_t(v)), out->push_back(uint8_t(v >> 8)); }
  static void Put32(Bytes* out, uint32_t v) { Put16(out, uint16_t(v)), Put16(out, uint16_t(v >> 16)); }

  Bytes descriptors_;
  uint32_t columns_ = 0;
  Bytes header_pad_;
  uint32_t row_size_ = 0;
  std::vector<Bytes> rows_;
  std::vector<std::string> strings_;
  std::vector<std::u16string> wides_;
  uint8_t wide_pad_ = 0;
  Bytes trailing_;
};

using D = ForeignDatImage;

struct ForeignDatCase {
  const char* what;
  Bytes image;
  const char* shows;  // a line or cell the dump holds
};

std::vector<ForeignDatCase> DatCases() {
  std::vector<ForeignDatCase> cases;
  cases.push_back({"a table as our writer lays it out dumps in the plain form",
                   D().Column("k", "LABEL").Column("v", "u16").RowSize(4).Row({0, 0, 7, 0}).Row({1, 0, 8, 0}).Strings({"a", "b"}).Image(),
                   "k:LABEL\tv:u16\na\t7\nb\t8\n"});
  cases.push_back({"the pool in another order than first use",
                   D().Column("k", "LABEL").RowSize(2).Row({1, 0}).Row({0, 0}).Strings({"second", "first"}).Image(),
                   "#string\tsecond\n#string\tfirst\n"});
  cases.push_back({"one text stored twice, each row naming its own copy",
                   D().Column("r", "REFER", 2).RowSize(4).Row({0, 0, 1, 0}).Strings({"same", "same"}).Image(),
                   "same\t@1\n"});
  cases.push_back({"a pool string no row uses and a REFER beyond the pool",
                   D().Column("r", "ASCII").RowSize(2).Row({9, 0}).Strings({"unused"}).Image(), "@9\n"});
  cases.push_back({"non-zero row padding",
                   D().Column("v", "u8").RowSize(4).Row({1, 0xAA, 0, 0xBB}).Row({2}).Image(), "1\tpad=aa00bb\n2\n"});
  cases.push_back({"non-zero bytes before the rows",
                   D().Column("v", "u8").RowSize(1).HeaderPad(Bytes(13, 0xCD)).Row({5}).Image(),
                   "#header_pad cdcdcdcdcdcdcdcdcdcdcdcdcd\n"});
  cases.push_back({"UTF-16 texts twice, a non-zero pad byte before them, bytes after the pools",
                   D().Column("w", "UTF16", 2)
                       .RowSize(4)
                       .Row({1, 0, 0, 0})
                       .Strings({"od"})
                       .Wides({u"\u30EF", u"\u30EF"}, 0x5A)
                       .Trailing({1, 2, 3})
                       .Image(),
                   "#wide_pad 5a\n#trailing 010203\n"});
  cases.push_back({"texts that start with '@' where the pool order is foreign",
                   D().Column("k", "LABEL").Column("w", "UTF16").RowSize(4).Row({1, 0, 0, 0}).Strings({"x", "@home"})
                       .Wides({u"@w"}).Image(),
                   "\\x40home\t\\u0040w\n"});
  cases.push_back({"a float NaN with a payload",
                   D().Column("f", "f32").RowSize(4).Row({1, 0, 0xC0, 0x7F}).Image(), "nan:0x7FC00001\n"});
  cases.push_back({"no columns, rows of padding only",
                   D().RowSize(2).Row({0, 0}).Row({3, 4}).Image(), "\n\npad=0304\n"});
  return cases;
}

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

// Seeds of the fuzz target (a laid-out image and its dump, which the target
// also reads as a text form), written only when asked:
// Q7_DAT_SEEDS=<repo>/fuzz/corpus build/.../q7_formats_tests --gtest_filter=DatForeignSeeds.*
TEST(DatForeignSeeds, WriteWhenAsked) {
  const char* folder = std::getenv("Q7_DAT_SEEDS");
  if (folder == nullptr) GTEST_SKIP() << "Q7_DAT_SEEDS not set";
  for (const ForeignDatCase& c : DatCases()) {
    if (std::string(c.what).find("UTF-16 texts twice") != 0) continue;
    std::string text, error;
    ASSERT_TRUE(DatDumpImage(c.image.data(), c.image.size(), &text, &error)) << error;
    const std::string target = std::string(folder) + "/dat_table_fuzz";
    EXPECT_TRUE(WriteSeedFile(target, "laid_out.dat", c.image));
    EXPECT_TRUE(WriteSeedFile(target, "laid_out.tsv", Bytes(text.begin(), text.end())));
  }
}

}  // namespace

}  // namespace dat_foreign_layout_test
