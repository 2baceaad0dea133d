// The flash walker walks as leniently as the player: bytes after the last
// section, record, frame or tag are counted, not refused. The game's check
// accepts such a file, and the writer's description keeps those bytes, so
// that it writes the same file again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/game_flash_file_check.h"
#include "formats/game_flash_walker.h"
#include "kernel/byte_order.h"
#include "writers/flash_writer.h"
#include "writers/flash_writer_text.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr char kMovie[] =
    "texture\n"
    "shape\n"
    "  quad texture=0 left=0 right=8 top=0 bottom=8\n"
    "end\n"
    "text left=0 top=0 width=64 height=16 text=hello\n"
    "main depths=1\n"
    "  frame start\n"
    "    place2 depth=1 shape=0\n"
    "    do stop\n"
    "end\n";

// Where things are in a file: offsets from the walkers themselves.
struct Layout {
  size_t main_section = 0;  // its header
  size_t main_end = 0;      // the end of the main section
  size_t main_record = 0;   // the main timeline's record header
  size_t frame = 0;         // its first frame's header
  size_t tags_end = 0;      // the end of that frame's tag block
};

Layout Find(const Bytes& file) {
  Layout l;
  GameFlashWalkFault fault(nullptr, 0);
  GameFlashSectionWalker sections(file.data(), file.size(), &fault);
  EXPECT_TRUE(sections.Start());
  for (uint32_t s = 0; s < sections.count(); ++s) {
    GameFlashSectionView section;
    EXPECT_TRUE(sections.Next(&section));
    if (section.type != flash_format::kSectionMain) continue;
    l.main_section = size_t(section.body - file.data()) - flash_format::kSectionHeaderSize;
    l.main_end = size_t(section.body - file.data()) + section.size;
    GameFlashRecordWalker records(section, &fault);
    GameFlashRecordView record;
    EXPECT_TRUE(records.Next(&record));
    l.main_record = size_t(record.header - file.data());
    GameFlashFrameWalker frames(record, &fault);
    GameFlashFrameView frame;
    EXPECT_TRUE(frames.Next(&frame));
    l.frame = size_t(frame.header - file.data());
    l.tags_end = size_t(frame.tags - file.data()) + frame.tag_block_size;
  }
  return l;
}

void Grow(Bytes* file, size_t at, uint32_t by) { WriteLe32(file->data() + at, ReadLe32(file->data() + at) + by); }

TEST(GameFlashWalker, CountsBytesThePlayerSkipsAndTheDescriptionKeeps) {
  Bytes movie;
  std::string error;
  ASSERT_TRUE(FlashBuildFromText(kMovie, &movie, &error)) << error;
  const Layout l = Find(movie);
  constexpr uint32_t kExtra = 5;
  const struct {
    const char* what;
    size_t insert_at;
    std::vector<size_t> sizes;  // u32 size fields that cover the inserted bytes
    const char* kept;           // how the text form keeps them
  } kCases[] = {
      {"after the last section", movie.size(), {}, "trailing eeeeeeeeee"},
      {"after the main section's last record", l.main_end, {l.main_section + 4}, "pool=eeeeeeeeee"},
      {"after the first frame's last tag", l.tags_end, {l.frame, l.main_record + 4, l.main_section + 4},
       "after=eeeeeeeeee"},
      {"after the main timeline's last frame", l.main_end, {l.main_record + 4, l.main_section + 4},
       "after=eeeeeeeeee"},
  };
  for (const auto& c : kCases) {
    Bytes file = movie;
    file.insert(file.begin() + ptrdiff_t(c.insert_at), kExtra, uint8_t(0xEE));
    for (size_t field : c.sizes) Grow(&file, field, kExtra);
    char reason[160];
    EXPECT_TRUE(GameFlashCheckFile(file.data(), file.size(), reason, sizeof reason)) << c.what << ": " << reason;
    FlashMovie read;
    ASSERT_TRUE(FlashRead(file.data(), file.size(), &read, &error)) << c.what << ": " << error;
    const std::string text = FlashFormatText(read);
    EXPECT_NE(text.find(c.kept), std::string::npos) << c.what << "\n" << text;
    Bytes again;
    ASSERT_TRUE(FlashBuildFromText(text, &again, &error)) << c.what << ": " << error;
    EXPECT_EQ(again, file) << c.what;
  }
}

// A frame label's padding the player never reads may hold anything.
TEST(GameFlashWalker, KeepsALabelPaddingThatIsNotZero) {
  Bytes file;
  std::string error;
  ASSERT_TRUE(FlashBuildFromText(kMovie, &file, &error)) << error;
  const Layout l = Find(file);
  file[l.frame + 8 + sizeof "start"] = 0x77;  // "start", its NUL, then two bytes of padding
  char reason[160];
  EXPECT_TRUE(GameFlashCheckFile(file.data(), file.size(), reason, sizeof reason)) << reason;
  FlashMovie read;
  ASSERT_TRUE(FlashRead(file.data(), file.size(), &read, &error)) << error;
  const std::string text = FlashFormatText(read);
  EXPECT_NE(text.find("frame start pad=7700"), std::string::npos) << text;
  Bytes again;
  ASSERT_TRUE(FlashBuildFromText(text, &again, &error)) << error;
  EXPECT_EQ(again, file);
}

// The player skips a section of a type other than 1 to 6 by its size, its
// body unread, whatever its header counts: the game's check takes such a file,
// and the dump keeps the section as its count and bytes, so that building the
// dump gives the same file again.
TEST(GameFlashWalker, KeepsSectionsThePlayerSkipsUnread) {
  constexpr char kSections[] =
      "section place\nsection texture\nsection shape\nsection text\nsection sprite\n"
      "section main\n";
  const struct {
    const char* what;
    std::string source;
    uint32_t count;    // written into the unknown section's header
    const char* kept;  // how the dump keeps it
  } kCases[] = {
      {"4 bytes counted as one record", std::string(kSections) + "section 99 pool=0a0b0c0d\n" + kMovie, 1,
       "section 99 count=1 pool=0a0b0c0d"},
      {"a record and a count of two", std::string(kSections) + "section 42 unused=3\nrecord 42 data=0102\n" + kMovie, 2,
       "section 42 unused=3 count=2 pool="},
      {"no bytes, counting 70000 records", std::string("section 7\n") + kSections + kMovie, 70000,
       "section 7 count=70000\n"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    Bytes file;
    std::string error;
    ASSERT_TRUE(FlashBuildFromText(c.source, &file, &error)) << error;
    GameFlashWalkFault fault(nullptr, 0);
    GameFlashSectionWalker sections(file.data(), file.size(), &fault);
    ASSERT_TRUE(sections.Start());
    for (uint32_t s = 0; s < sections.count(); ++s) {
      GameFlashSectionView section;
      ASSERT_TRUE(sections.Next(&section));
      if (section.type > flash_format::kSectionMain) WriteLe32(const_cast<uint8_t*>(section.body) - 8, c.count);
    }
    char reason[160];
    EXPECT_TRUE(GameFlashCheckFile(file.data(), file.size(), reason, sizeof reason)) << reason;
    FlashMovie read;
    ASSERT_TRUE(FlashRead(file.data(), file.size(), &read, &error)) << error;
    const std::string text = FlashFormatText(read);
    EXPECT_NE(text.find(c.kept), std::string::npos) << text;
    Bytes again;
    ASSERT_TRUE(FlashBuildFromText(text, &again, &error)) << error << "\n" << text;
    EXPECT_EQ(again, file) << text;
  }
}

// A section the player reads whose header counts more records than its bytes
// hold is refused by the game's check with the record that does not fit
// (found by fuzzing: the check once stored that record past its list).
TEST(GameFlashWalker, TheCheckRefusesMoreRecordsThanASectionHolds) {
  Bytes movie;
  std::string error;
  ASSERT_TRUE(FlashBuildFromText(kMovie, &movie, &error)) << error;
  const struct {
    uint32_t type;
    uint32_t count;
    const char* says;
  } kCases[] = {
      {flash_format::kSectionPlace, 1, "place section: record 0 of 1: its header lies past the end of the section"},
      {flash_format::kSectionText, 4, "text section: record 1 of 4: its header lies past the end of the section"},
      {flash_format::kSectionMain, 0xFFFFFFFFu, "main section: record 1 of 4294967295: its header lies past"},
  };
  for (const auto& c : kCases) {
    Bytes file = movie;
    GameFlashWalkFault fault(nullptr, 0);
    GameFlashSectionWalker sections(file.data(), file.size(), &fault);
    ASSERT_TRUE(sections.Start());
    for (uint32_t s = 0; s < sections.count(); ++s) {
      GameFlashSectionView section;
      ASSERT_TRUE(sections.Next(&section));
      if (section.type == c.type) WriteLe32(const_cast<uint8_t*>(section.body) - 8, c.count);
    }
    char reason[160];
    EXPECT_FALSE(GameFlashCheckFile(file.data(), file.size(), reason, sizeof reason)) << c.says;
    EXPECT_NE(std::string(reason).find(c.says), std::string::npos) << reason;
    FlashMovie read;
    EXPECT_FALSE(FlashRead(file.data(), file.size(), &read, &error)) << c.says;
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
  }
}

}  // namespace
