// The sample game's font takes the characters of content/fonts/
// debug_menu_chars.txt besides those of its texts: every label the debug
// title's and the debug main menu's panels print must be there, or a person
// sees an empty row where the label should stand.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "debug_menus/debug_main_menu_lists.h"
#include "debug_menus/debug_title_menu_lists.h"

namespace {

// The UTF-16 units of the UTF-8 file (the file holds no character beyond the
// basic plane).
std::set<char16_t> ListedCharacters(const char* path) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::set<char16_t> out;
  for (size_t i = 0; i < bytes.size();) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    uint32_t c = b;
    size_t n = 1;
    if (b >= 0xE0 && i + 2 < bytes.size()) {
      c = ((b & 0x0Fu) << 12) | ((static_cast<unsigned char>(bytes[i + 1]) & 0x3Fu) << 6) |
          (static_cast<unsigned char>(bytes[i + 2]) & 0x3Fu);
      n = 3;
    } else if (b >= 0xC0 && i + 1 < bytes.size()) {
      c = ((b & 0x1Fu) << 6) | (static_cast<unsigned char>(bytes[i + 1]) & 0x3Fu);
      n = 2;
    }
    out.insert(static_cast<char16_t>(c));
    i += n;
  }
  return out;
}

void ExpectListed(const std::set<char16_t>& listed, const char16_t* label, std::set<char16_t>* missing) {
  if (label == nullptr) return;
  for (const char16_t* p = label; *p != u'\0'; ++p) {
    if (*p >= 0x80 && listed.count(*p) == 0) missing->insert(*p);
  }
}

TEST(DebugMenuFontChars, EveryLabelOfTheDebugMenusIsInTheFontsList) {
  const std::set<char16_t> listed = ListedCharacters(Q7_CONTENT_DIR "/fonts/debug_menu_chars.txt");
  ASSERT_FALSE(listed.empty()) << "no characters read from the list";
  std::set<char16_t> missing;
  const DebugMenuEntry* top[kDebugTopMaxEntries] = {};
  const int32_t top_count = DebugTitleTopEntries(999, top);
  for (int32_t i = 0; i < top_count; ++i) ExpectListed(listed, top[i]->label, &missing);
  for (const DebugMenuEntry& e : kDebugMinigameMenu) ExpectListed(listed, e.label, &missing);
  for (const char16_t* label : kDebugMinigameSkipLabels) ExpectListed(listed, label, &missing);
  for (const DebugMenuEntry& e : kDebugProductMenu) ExpectListed(listed, e.label, &missing);
  for (const DebugMenuEntry& e : kDebugTheoryStageMenu) ExpectListed(listed, e.label, &missing);
  for (int32_t list = 0; list < kDebugListCount; ++list) {
    const DebugListTable table = DebugTitleList(list);
    for (int32_t row = 0; row < table.count; ++row) ExpectListed(listed, table.rows[row].label, &missing);
  }
  for (const DebugMainRow& row : kDebugMainRows) ExpectListed(listed, row.label, &missing);
  ExpectListed(listed, DebugMainStoryLabel(0), &missing);
  ExpectListed(listed, DebugMainStoryLabel(1), &missing);
  for (const DebugMainRow& row : kDebugExtraRows) ExpectListed(listed, row.label, &missing);
  for (const char16_t* label : kDebugChapterKindLabels) ExpectListed(listed, label, &missing);
  for (const DebugOptionRow& row : kDebugOptionRows) {
    ExpectListed(listed, row.label, &missing);
    ExpectListed(listed, row.choices[0], &missing);
    ExpectListed(listed, row.choices[1], &missing);
  }
  std::string codes;
  for (const char16_t c : missing) {
    char code[16];
    std::snprintf(code, sizeof(code), " U+%04X", static_cast<unsigned>(c));
    codes += code;
  }
  EXPECT_TRUE(missing.empty()) << "characters of debug menu labels not in the font's list:" << codes;
}

}  // namespace
