// Flash files whose text section is laid out as other writers may lay it out:
// initial texts pooled after the last record, shared by several records, in
// any order, inside another record's body. Each text section is built here
// byte by byte into a file of our writer; the game's check accepts the file,
// the description reader finds every text, and dump then build gives the same
// bytes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/game_flash_file_check.h"
#include "formats/game_flash_format.h"
#include "kernel/byte_order.h"
#include "writers/flash_writer.h"
#include "writers/flash_writer_text.h"

// Named so that the file can share a chunk with the folder's other test files.
namespace flash_foreign_layout_test {

namespace {

using Bytes = std::vector<uint8_t>;

// A text section: records of 40 bytes and what follows each, then a pool.
// Offsets count from the section's first record, as the format has them.
class ForeignTextSection {
 public:
  // Adds a record whose body goes on with `after`; returns its index.
  size_t Record(const std::string& after = "") {
    afters_.push_back(after);
    offsets_.push_back(0);
    return afters_.size() - 1;
  }
  void Pool(const std::string& bytes) { pool_ = bytes; }
  void Point(size_t record, uint64_t offset) { offsets_[record] = offset; }
  // Where record i's bytes after its 40 lie, and where the pool starts.
  uint64_t After(size_t record) const {
    uint64_t at = 0;
    for (size_t i = 0; i < record; ++i) at += 16 + 40 + afters_[i].size();
    return at + 16 + 40;
  }
  uint64_t PoolAt() const { return After(afters_.size()) - 16 - 40; }

  Bytes Body() const {
    Bytes out;
    for (size_t i = 0; i < afters_.size(); ++i) {
      Bytes record(16 + 40, 0);
      WriteLe32(record.data() + 4, uint32_t(40 + afters_[i].size()));
      WriteLe32(record.data() + 16, 0xFFFFFFFFu);  // colour
      WriteLe32(record.data() + 16 + 12, 200);     // width
      WriteLe32(record.data() + 16 + 16, 20);      // height
      record[16 + 22] = 0x80, record[16 + 23] = 0x02;  // 640 twips
      for (int b = 0; b < 8; ++b) record[16 + 32 + b] = uint8_t(offsets_[i] >> (8 * b));
      record.insert(record.end(), afters_[i].begin(), afters_[i].end());
      out.insert(out.end(), record.begin(), record.end());
    }
    out.insert(out.end(), pool_.begin(), pool_.end());
    return out;
  }
  size_t Count() const { return afters_.size(); }

 private:
  std::vector<std::string> afters_;
  std::vector<uint64_t> offsets_;
  std::string pool_;
};

// A whole file of our writer with its text section replaced.
Bytes FileWithTexts(const ForeignTextSection& texts) {
  Bytes file;
  std::string error;
  EXPECT_TRUE(FlashBuildFromText("main depths=1\n  frame\nend\n", &file, &error)) << error;
  size_t at = flash_format::kFileHeaderSize;
  while (ReadLe32(file.data() + at) != flash_format::kSectionText) at += 16 + ReadLe32(file.data() + at + 4);
  const Bytes body = texts.Body();
  const size_t old_size = ReadLe32(file.data() + at + 4);
  file.erase(file.begin() + ptrdiff_t(at + 16), file.begin() + ptrdiff_t(at + 16 + old_size));
  file.insert(file.begin() + ptrdiff_t(at + 16), body.begin(), body.end());
  WriteLe32(file.data() + at + 4, uint32_t(body.size()));
  WriteLe32(file.data() + at + 8, uint32_t(texts.Count()));
  return file;
}

struct ForeignFlashCase {
  const char* what;
  Bytes file;
  std::vector<std::string> texts;  // each record's initial text as the game reads it
};

std::vector<ForeignFlashCase> FlashCases() {
  using namespace std::string_literals;
  std::vector<ForeignFlashCase> cases;
  {
    ForeignTextSection s;
    s.Record(), s.Record();
    s.Pool("alpha\0beta\0"s);
    s.Point(0, s.PoolAt()), s.Point(1, s.PoolAt() + 6);
    cases.push_back({"texts pooled after the last record", FileWithTexts(s), {"alpha", "beta"}});
  }
  {
    ForeignTextSection s;
    s.Record(), s.Record(), s.Record();
    s.Pool("shared\0"s);
    for (size_t i = 0; i < 3; ++i) s.Point(i, s.PoolAt());
    cases.push_back({"one pooled text shared by three records", FileWithTexts(s), {"shared", "shared", "shared"}});
  }
  {
    ForeignTextSection s;
    s.Record(), s.Record();
    s.Pool("\xE9second\0first\0\0"s);
    s.Point(0, s.PoolAt() + 8), s.Point(1, s.PoolAt());
    cases.push_back({"pooled texts in reverse order, a byte past ASCII, padding", FileWithTexts(s), {"first", "\xE9second"}});
  }
  {
    ForeignTextSection s;
    s.Record("mine\0"s), s.Record(), s.Record("\0"s);
    s.Point(0, s.After(0)), s.Point(1, s.After(0)), s.Point(2, s.After(2) - 40 - 16);
    cases.push_back({"a text inside an earlier record's body, and one inside a record header",
                     FileWithTexts(s), {"mine", "mine", ""}});
  }
  {
    ForeignTextSection s;
    s.Record(), s.Record("later\0unused"s);
    s.Pool("\0"s);
    s.Point(0, s.After(1)), s.Point(1, s.PoolAt());
    cases.push_back({"a text before its record's body (in a later one), an empty pooled text",
                     FileWithTexts(s), {"later", ""}});
  }
  return cases;
}

TEST(FlashForeignLayout, TextsAnywhereInTheirSectionDumpAndBuildTheSameBytes) {
  for (const ForeignFlashCase& c : FlashCases()) {
    SCOPED_TRACE(c.what);
    char reason[160];
    EXPECT_TRUE(GameFlashCheckFile(c.file.data(), c.file.size(), reason, sizeof reason)) << reason;
    FlashMovie movie;
    std::string error;
    ASSERT_TRUE(FlashRead(c.file.data(), c.file.size(), &movie, &error)) << error;
    ASSERT_EQ(movie.texts.size(), c.texts.size());
    for (size_t i = 0; i < c.texts.size(); ++i) EXPECT_EQ(movie.texts[i].text, c.texts[i]) << i;
    const std::string text = FlashFormatText(movie);
    Bytes again;
    ASSERT_TRUE(FlashBuildFromText(text, &again, &error)) << error << "\n" << text;
    EXPECT_EQ(again, c.file) << text;
  }
}

// The writer itself keeps each text right behind its record.
TEST(FlashForeignLayout, TheWriterKeepsTextsInline) {
  Bytes file;
  std::string error;
  ASSERT_TRUE(FlashBuildFromText("text left=0 top=0 width=1 height=1 text=ab\n"
                                 "text left=0 top=0 width=1 height=1 text=ab\n",
                                 &file, &error))
      << error;
  FlashMovie movie;
  ASSERT_TRUE(FlashRead(file.data(), file.size(), &movie, &error)) << error;
  ASSERT_EQ(movie.texts.size(), 2u);
  for (const FlashTextField& t : movie.texts) EXPECT_FALSE(t.text_offset.has_value());
  EXPECT_TRUE(movie.sections.empty());
}

// Layouts the game reads beyond the text section: an empty tag block (what
// closes a timeline) before the last frame, and several sections of a type
// the player skips. Each file is checked by the game, read, dumped and built
// again to the same bytes; the dump says what it keeps.
TEST(FlashForeignLayout, EmptyTagBlocksAndRepeatedSkippedSectionsDumpAndBuildTheSameBytes) {
  const struct {
    const char* what;
    const char* source;
    const char* shows;
  } kCases[] = {
      {"an empty tag block between two frames",
       "main depths=1\n  frame\n    do stop\n  frame \"gap\" empty\n  frame\n    do play\nend\n", "frame gap empty"},
      {"two sections of a type the player skips, records split between them",
       "section place\nsection texture\nsection shape\nsection text\nsection sprite\nsection main\n"
       "section 9 take=1\nsection 9 unused=3\nrecord 9 data=0102\nrecord 9 data=03\n"
       "main depths=1\n  frame\n    do stop\nend\n",
       // Kept unread, as the player skips them: each its count and bytes.
       "section 9 count=1 pool=000000000200000000000000000000000102\n"
       "section 9 unused=3 count=1 pool=0000000001000000000000000000000003\n"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    Bytes file;
    std::string error;
    ASSERT_TRUE(FlashBuildFromText(c.source, &file, &error)) << error;
    char reason[160];
    EXPECT_TRUE(GameFlashCheckFile(file.data(), file.size(), reason, sizeof reason)) << reason;
    FlashMovie movie;
    ASSERT_TRUE(FlashRead(file.data(), file.size(), &movie, &error)) << error;
    const std::string text = FlashFormatText(movie);
    EXPECT_NE(text.find(c.shows), std::string::npos) << text;
    Bytes again;
    ASSERT_TRUE(FlashBuildFromText(text, &again, &error)) << error << "\n" << text;
    EXPECT_EQ(again, file) << text;
  }
}

}  // namespace

}  // namespace flash_foreign_layout_test
