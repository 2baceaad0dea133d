// Story scripts laid out as other writers may lay them out (the reader's
// checks are all they keep to): each is built here byte by byte, opened by the
// game's reader, dumped, built again from the dump and compared byte for byte.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "script_vm/wrd_opcodes.h"
#include "script_vm/wrd_script_file.h"
#include "writers/wrd_assembler.h"

// Named so that the file can share a chunk with the folder's other test files.
namespace wrd_foreign_layout_test {

namespace {

using Bytes = std::vector<uint8_t>;

// Writes an image from its code and tables, each table where the test puts it.
class ForeignWrdImage {
 public:
  enum Table { kPositions, kLabels, kParams, kStrings };

  ForeignWrdImage& Code(std::initializer_list<uint16_t> words) {
    for (uint16_t w : words) code_.push_back(uint8_t(w >> 8)), code_.push_back(uint8_t(w));
    return *this;
  }
  ForeignWrdImage& Unread(uint32_t value) {
    unread_ = value;
    return *this;
  }
  ForeignWrdImage& SubLabel(uint16_t key, uint16_t position) {
    sub_labels_.push_back(key), sub_labels_.push_back(position);
    return *this;
  }
  // Puts a table's entries at the tail's end.
  ForeignWrdImage& Positions(std::initializer_list<uint16_t> positions) {
    Place(kPositions, uint16_t(positions.size()));
    for (uint16_t p : positions) Put16(p);
    return *this;
  }
  // Names (or 16-bit strings, their bytes given) with prefixes of `prefix` bytes (0: shortest).
  ForeignWrdImage& Names(Table table, std::initializer_list<std::string> texts, int prefix = 0) {
    Place(table, uint16_t(texts.size()));
    for (const std::string& text : texts) {
      int bytes = prefix != 0 ? prefix : text.size() < 0x80 ? 1 : 2;
      for (int i = 0; i < bytes; ++i) {
        const uint8_t group = uint8_t(text.size() >> (7 * i) & 0x7F);
        tail_.push_back(i + 1 < bytes ? uint8_t(0x80 | group) : group);
      }
      tail_.insert(tail_.end(), text.begin(), text.end());
      tail_.push_back(0);
      if (table == kStrings) tail_.push_back(0);
    }
    return *this;
  }
  ForeignWrdImage& Raw(std::initializer_list<uint8_t> bytes) {
    tail_.insert(tail_.end(), bytes);
    return *this;
  }
  // A table at an offset of its own (from the file's start), its bytes wherever they are.
  ForeignWrdImage& At(Table table, uint32_t offset, uint16_t count) {
    offsets_[table] = offset;
    absolute_[table] = true;
    counts_[table] = count;
    return *this;
  }
  // The offset the next tail byte will have.
  uint32_t Here() const { return uint32_t(32 + code_.size() + 2 * sub_labels_.size() + tail_.size()); }

  Bytes Image() const {
    Bytes out;
    const uint32_t code_end = uint32_t(32 + code_.size());
    const uint32_t tail_at = code_end + uint32_t(2 * sub_labels_.size());
    auto put16 = [&](uint16_t v) { out.push_back(uint8_t(v)), out.push_back(uint8_t(v >> 8)); };
    auto put32 = [&](uint32_t v) { put16(uint16_t(v)), put16(uint16_t(v >> 16)); };
    put16(counts_[kStrings]);
    put16(counts_[kLabels]);
    put16(counts_[kParams]);
    put16(uint16_t(sub_labels_.size() / 2));
    put32(unread_);
    put32(code_end);
    for (int t : {kPositions, kLabels, kParams, kStrings}) put32(absolute_[t] ? offsets_[t] : tail_at + offsets_[t]);
    out.insert(out.end(), code_.begin(), code_.end());
    for (uint16_t v : sub_labels_) put16(v);
    out.insert(out.end(), tail_.begin(), tail_.end());
    return out;
  }

 private:
  void Place(Table table, uint16_t count) {
    offsets_[table] = uint32_t(tail_.size());
    counts_[table] = count;
  }
  void Put16(uint16_t v) { tail_.push_back(uint8_t(v)), tail_.push_back(uint8_t(v >> 8)); }

  Bytes code_;
  std::vector<uint16_t> sub_labels_;
  Bytes tail_;
  uint32_t unread_ = 0;
  uint32_t offsets_[4] = {};
  uint16_t counts_[4] = {};
  bool absolute_[4] = {};
};

constexpr uint16_t Op(WrdOp op) { return uint16_t(kWrdOpcodeHigh | op); }
using T = ForeignWrdImage;

struct ForeignCase {
  const char* what;
  Bytes image;
  const char* shows;  // a line the dump holds
};

std::vector<ForeignCase> WrdCases() {
  std::vector<ForeignCase> cases;
  cases.push_back({"a label name twice, each LAB by its index",
                   T().Code({Op(kWrdLAB), 0, Op(kWrdCLR), Op(kWrdLAB), 1, Op(kWrdJMP), 0})
                       .Positions({4, 10})
                       .Names(T::kLabels, {"lab_A", "lab_A"})
                       .Names(T::kParams, {"lab_A"})
                       .Image(),
                   "label @1"});
  cases.push_back({"jumps and calls to labels and sub-labels the script does not define",
                   T().Code({Op(kWrdJMP), 0, Op(kWrdJMN), 9, Op(kWrdSUB), 1, 0})
                       .Positions({})
                       .Names(T::kLabels, {})
                       .Names(T::kParams, {"lab_Missing", "c01/c01_000"})
                       .Image(),
                   "    JMP lab_Missing"});
  cases.push_back({"a sub-label key twice and sub-labels pointing anywhere",
                   T().Code({Op(kWrdLBN), 3, Op(kWrdLBN), 3, Op(kWrdJMN), 3}).SubLabel(3, 4).SubLabel(3, 0xFFFF).Image(),
                   "    3 65535"});
  cases.push_back({"names with any bytes: controls, quote, backslash, bytes that are not UTF-8, an inner NUL",
                   T().Code({Op(kWrdCHN), 0, Op(kWrdCHN), 1, Op(kWrdCHN), 2, Op(kWrdLAB), 0})
                       .Positions({0})
                       .Names(T::kLabels, {std::string("a\0b", 3)})
                       .Names(T::kParams, {"\x01q\"\\;", "\xFF\xC3", "caf\xC3\xA9 @x"})
                       .Image(),
                   "    CHN \"\\x01q\\\"\\\\;\""});
  cases.push_back({"parameters in an order other than first use, a name used by no command",
                   T().Code({Op(kWrdCHN), 2, Op(kWrdCHN), 0}).Names(T::kParams, {"b", "unused", "a"}).Image(),
                   "    CHN a"});
  cases.push_back({"tables in reverse order with gaps and a non-zero header word",
                   T().Code({Op(kWrdLAB), 0, Op(kWrdCHN), 0})
                       .Unread(0xDEADBEEF)
                       .Raw({0xAA})
                       .Names(T::kStrings, {std::string("h\0i\0", 4)})
                       .Names(T::kParams, {"p"})
                       .Raw({1, 2, 3})
                       .Names(T::kLabels, {"lab_Z"})
                       .Positions({4})
                       .Raw({0xEE})
                       .Image(),
                   "unread 0xDEADBEEF"});
  {
    // Labels and parameters share one name table; the positions overlap the sub-labels.
    T image;
    image.Code({Op(kWrdLAB), 0, Op(kWrdJMP), 0}).SubLabel(4, 0);
    const uint32_t names = image.Here();
    image.Names(T::kParams, {"lab_S"}).At(T::kLabels, names, 1).At(T::kPositions, 32 + 8, 1);
    cases.push_back({"a shared name table and positions inside the sub-label table", image.Image(),
                     "params at 44 count 1"});
  }
  cases.push_back({"empty tables pointing anywhere, long length prefixes, an odd string",
                   T().Code({Op(kWrdCHN), 0})
                       .Names(T::kParams, {"x"}, 3)
                       .Names(T::kStrings, {std::string("o\0d", 3)}, 2)
                       .At(T::kLabels, 0xFFFFFFFF, 0)
                       .At(T::kPositions, 7, 0)
                       .Image(),
                   "prefix 3"});
  cases.push_back({"words that make no command, a command cut at the code's end",
                   T().Code({0x1234, Op(kWrdCHN), 7, Op(kWrdIFF), 0, 0}).Names(T::kParams, {"n"}).Image(),
                   "    word 0x1234"});
  return cases;
}

TEST(WrdForeignLayout, EveryAcceptedLayoutDumpsAndBuildsTheSameBytes) {
  for (const ForeignCase& c : WrdCases()) {
    SCOPED_TRACE(c.what);
    WrdScriptFile file;
    std::string reason;
    ASSERT_TRUE(file.Open(c.image.data(), c.image.size(), &reason)) << reason;
    std::string text, error;
    ASSERT_TRUE(WrdDisassemble(c.image.data(), c.image.size(), &text, &error)) << error;
    EXPECT_NE(text.find(c.shows), std::string::npos) << text;
    Bytes again;
    ASSERT_TRUE(WrdAssemble(text, "dump", &again, &error)) << error << "\n" << text;
    EXPECT_EQ(again, c.image) << text;
    std::string twice;
    ASSERT_TRUE(WrdDisassemble(again.data(), again.size(), &twice, &error));
    EXPECT_EQ(twice, text);
  }
}

TEST(WrdForeignLayout, TheFormNamesWhatTheReaderRefusesAndItsLine) {
  const struct {
    const char* text;
    const char* message;
  } kCases[] = {
      {"layout\nsublabels\npositions\n    0\nlabels at 4000 count 1\n",
       "f.txt:5: the reader refuses the file: label name table: entry 0 runs past the file"},
      {"layout\nsublabels\npositions\nlabels\n    a\n", "f.txt:4: the positions and labels tables hold 0 and 1"},
      {"layout\n    CHN x\nsublabels\nparams\n    x\n    x\n", "f.txt:2: parameter x stands twice in its table"},
      {"layout\n    CHN y\nsublabels\nparams\n    x\n", "f.txt:2: parameter y is not in its table"},
      {"layout\n    CHN x\nsublabels\nparams at 32 count 1\n", "f.txt:2: the params table lists no entries"},
      {"layout\n    CHN x\nparams\n", "f.txt:3: the sublabels table comes first"},
      {"layout\nsublabels\nbytes\n    0g\n", "f.txt:4: a byte is two hexadecimal digits"},
      {"layout\nsublabels\n    CLR\n", "f.txt:3: a sub-label entry is a key and a code position"},
      {"layout\nsublabels\nstrings\n    \"a\" prefix 4\n", "f.txt:4: an entry may end in \"prefix N\""},
      {"CLR\nlayout\n", "f.txt:2: layout is the first line"},
      {"layout\n    string \"s\"\n", "f.txt:2: a laid-out file holds its strings in its strings table"},
      {"layout\n    IFF @28745 == a\n", "f.txt:2: the index 28745 inside a condition list"},
  };
  for (const auto& c : kCases) {
    Bytes image;
    std::string error;
    EXPECT_FALSE(WrdAssemble(c.text, "f.txt", &image, &error)) << c.text;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.text << "\ngot: " << error;
  }
}

}  // namespace

}  // namespace wrd_foreign_layout_test
