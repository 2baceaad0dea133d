// The rows of the save/load screen's slot list, from the slot headers alone.
#include "menus/save_slot_line.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "save/save_slot_header.h"

namespace {

SaveSlotHeader Header(const char* location) {
  SaveSlotHeader header{};
  std::strncpy(header.location, location, sizeof(header.location));
  header.year = 126;
  header.month = 12;
  header.day = 5;
  header.hour = 9;
  header.minute = 7;
  header.second = 59;
  header.chapter = 2;
  header.play_hours = 12;
  header.play_minutes = 3;
  header.play_seconds = 4;
  return header;
}

TEST(SaveSlotLineTest, ARowSaysWhatTheSlotHolds) {
  const SaveSlotHeader quay = Header("Prologue\xE3\x80\x80The Quay");
  const SaveSlotHeader no_texts = Header("");
  const SaveSlotHeader joint_only = Header("\xE3\x80\x80");
  const SaveSlotHeader no_place = Header("Prologue\xE3\x80\x80");
  struct Case {
    int32_t slot;
    SaveSlotLineKind kind;
    const SaveSlotHeader* header;
    const char* line;
  };
  const Case cases[] = {
      // The chapter and the place, which the header joins with U+3000 (no
      // glyph in the menu font), stand apart on screen.
      {2, SaveSlotLineKind::kSaved, &quay, "03  Prologue - The Quay  12:03:04  2026-12-05 09:07"},
      {29, SaveSlotLineKind::kSaved, &no_texts, "30  Chapter 2  12:03:04  2026-12-05 09:07"},
      {29, SaveSlotLineKind::kSaved, &joint_only, "30  Chapter 2  12:03:04  2026-12-05 09:07"},
      {4, SaveSlotLineKind::kSaved, &no_place, "05  Prologue  12:03:04  2026-12-05 09:07"},
      {0, SaveSlotLineKind::kEmpty, nullptr, "01  - Empty -"},
      {0, SaveSlotLineKind::kSaved, nullptr, "01  - Empty -"},  // no header: nothing to show
      {9, SaveSlotLineKind::kDamaged, &quay, "10  Damaged save"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatSaveSlotLine(c.slot, c.kind, c.header), c.line);
  EXPECT_EQ(FormatSaveSlotLine(3, SaveSlotLineKind::kDamaged, nullptr, "the file is 1000 bytes, not 279528"),
            "04  Damaged save: the file is 1000 bytes, not 279528");
}

// A long chapter and place (the header holds two names of up to 63 bytes)
// and a long reason: cut to the row's length, the play time and the date whole.
TEST(SaveSlotLineTest, ALongRowIsCutBeforeItsTimeAndDate) {
  const std::string chapter(20, 'c');
  const std::string place = "The " + std::string(20, 'p') + "\xC3\xA9" + std::string(20, 'q');
  const SaveSlotHeader header = Header((chapter + "\xE3\x80\x80" + place).c_str());
  const std::string line = FormatSaveSlotLine(0, SaveSlotLineKind::kSaved, &header);
  EXPECT_EQ(line, "01  " + chapter + " - The " + std::string(20, 'p') + "\xC3\xA9" + std::string(5, 'q') +
                      "...  12:03:04  2026-12-05 09:07");
  size_t chars = 0;
  for (const char ch : line) chars += (static_cast<unsigned char>(ch) & 0xC0) != 0x80 ? 1 : 0;
  EXPECT_EQ(chars, kSaveSlotLineMaxChars);
  const std::string reason(200, 'r');
  const std::string damaged = FormatSaveSlotLine(0, SaveSlotLineKind::kDamaged, nullptr, reason);
  EXPECT_EQ(damaged.size(), kSaveSlotLineMaxChars);
  EXPECT_EQ(damaged.substr(0, 18), "01  Damaged save: ");
  EXPECT_EQ(damaged.substr(damaged.size() - 4), "r...");
}

// A header from a file need not end its texts: the row takes the field and no more.
TEST(SaveSlotLineTest, AnUnterminatedPlaceStopsAtItsField) {
  SaveSlotHeader header = Header("");
  std::memset(header.location, 'x', sizeof(header.location));
  const std::string line = FormatSaveSlotLine(0, SaveSlotLineKind::kSaved, &header);
  const std::string rest = "  12:03:04  2026-12-05 09:07";
  EXPECT_EQ(line, "01  " + std::string(kSaveSlotLineMaxChars - 4 - rest.size() - 3, 'x') + "..." + rest);
}

// Control bytes of a damaged or hand-made file would break the row in two on
// screen and in the log: they show as spaces.
TEST(SaveSlotLineTest, ControlBytesOfAPlaceShowAsSpaces) {
  SaveSlotHeader header = Header("Quay\nline\ttwo\x7f");
  EXPECT_EQ(FormatSaveSlotLine(0, SaveSlotLineKind::kSaved, &header), "01  Quay line two   12:03:04  2026-12-05 09:07");
}

}  // namespace
