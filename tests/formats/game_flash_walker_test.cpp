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

// Records of a section the player skips are walked for the description, and
// a fault among them names the section by its place and type.
TEST(GameFlashWalker, NamesSectionsThePlayerSkips) {
  Bytes file;
  std::string error;
  ASSERT_TRUE(FlashBuildFromText("section 99\nrecord 99 data=0102\n", &file, &error)) << error;
  WriteLe32(file.data() + 16 + 8, 2);  // the first section (99) claims two records
  FlashMovie read;
  EXPECT_FALSE(FlashRead(file.data(), file.size(), &read, &error));
  EXPECT_NE(error.find("section 0 (type 99): record 1 of 2: its header lies past the end of the section"),
            std::string::npos)
      << error;
}

}  // namespace
