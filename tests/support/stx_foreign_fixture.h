#pragma once
// Text tables laid out by hand as other writers may lay them out, for the
// layout tests and the stx_table_fuzz seeds.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "tables/stx_table.h"
#include "writers/stx_layout.h"

namespace stx_foreign_fixture {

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

inline std::vector<ForeignStxCase> StxCases() {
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

}  // namespace stx_foreign_fixture
