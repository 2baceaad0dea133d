#pragma once
// Data tables laid out by hand as other writers may lay them out, for the
// layout tests and the dat_table_fuzz seeds.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "tables/data_table.h"
#include "writers/dat_layout.h"
#include "writers/dat_writer.h"

namespace dat_foreign_fixture {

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

inline std::vector<ForeignDatCase> DatCases() {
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

}  // namespace dat_foreign_fixture
