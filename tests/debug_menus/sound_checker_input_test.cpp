// The sound checkers' own input rules: the pad's repeat word (after 30
// frames, then every 4), the ten-row list cursor (steps of 1, 10 with RB,
// 100 with LB, wrapping only on a fresh press and ending the move there), and
// the voice list's grouping and order of names, the wrap-on-a-fresh-press
// step they share with the menus, and what the checker table reads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "debug_menus/checker_list_cursor.h"
#include "debug_menus/se_checker_table.h"
#include "debug_menus/voice_checker.h"
#include "shell/checker_pad.h"
#include "shell/wrapping_step.h"
#include "writers/dat_writer.h"

namespace {

TEST(CheckerPad, AHeldButtonRepeatsAfterThirtyFramesThenEveryFour) {
  CheckerPad pad;
  std::vector<int32_t> repeats;
  for (int32_t frame = 0; frame < 45; ++frame) {
    pad.Update(CheckerPad::kDown | (frame == 3 ? CheckerPad::kB : 0u));
    if (pad.IsRepeat(CheckerPad::kDown)) repeats.push_back(frame);
    EXPECT_EQ(pad.IsTrigger(CheckerPad::kDown), frame == 0) << frame;
    EXPECT_EQ(pad.IsTrigger(CheckerPad::kB), frame == 3) << frame;
  }
  EXPECT_EQ(repeats, (std::vector<int32_t>{0, 30, 34, 38, 42}));
  pad.Update(0u);
  EXPECT_FALSE(pad.IsHeld(CheckerPad::kDown));
  pad.Update(CheckerPad::kDown);
  EXPECT_TRUE(pad.IsTrigger(CheckerPad::kDown));
  EXPECT_TRUE(pad.IsRepeat(CheckerPad::kDown));
}

struct ListCase {
  const char* what;
  int32_t count;
  CheckerListCursor start;
  uint32_t held;   // this frame
  bool fresh;      // the direction was pressed this frame (else it repeats)
  CheckerListCursor expected;
};

TEST(CheckerListCursor, MovesByTheListRule) {
  constexpr uint32_t kDown = CheckerPad::kDown, kUp = CheckerPad::kUp, kRB = CheckerPad::kRB, kLB = CheckerPad::kLB;
  const ListCase cases[] = {
      {"down one", 30, {0, 0}, kDown, true, {0, 1}},
      {"down scrolls at the tenth row", 30, {0, 9}, kDown, true, {1, 10}},
      {"up scrolls above the top", 30, {5, 5}, kUp, true, {4, 4}},
      {"RB moves ten", 30, {0, 3}, kDown | kRB, true, {4, 13}},
      {"LB moves a hundred, stopping at the end", 30, {0, 3}, kDown | kLB, false, {20, 29}},
      {"RB wins over LB", 300, {0, 0}, kDown | kRB | kLB, true, {1, 10}},
      {"a held down stops at the end", 30, {20, 29}, kDown, false, {20, 29}},
      {"a fresh down wraps to the first", 30, {20, 29}, kDown, true, {0, 0}},
      {"ten down from near the end wraps once and stops", 30, {20, 27}, kDown | kRB, true, {0, 0}},
      {"a held up stops at the top", 30, {0, 0}, kUp, false, {0, 0}},
      {"a fresh up wraps to the last", 30, {0, 0}, kUp, true, {20, 29}},
      {"a short list wraps with its first row on top", 4, {0, 0}, kUp, true, {0, 3}},
      {"an empty list does not move", 0, {0, 0}, kDown, true, {0, 0}},
  };
  for (const ListCase& c : cases) {
    SCOPED_TRACE(c.what);
    CheckerPad pad;
    if (!c.fresh) pad.Update(c.held);  // held since the frame before: no fresh press
    for (int32_t frame = 0; !c.fresh && frame < CheckerPad::kRepeatDelay - 1; ++frame) pad.Update(c.held);
    pad.Update(c.held);
    ASSERT_TRUE(pad.IsRepeat(c.held & (kDown | kUp)));
    ASSERT_EQ(pad.IsTrigger(c.held & (kDown | kUp)), c.fresh);
    CheckerListCursor list = c.start;
    list.Move(pad, c.count);
    EXPECT_EQ(list.top, c.expected.top);
    EXPECT_EQ(list.cursor, c.expected.cursor);
  }
}

TEST(StepWrapping, MovesInsideAndWrapsOnlyOnAFreshPress) {
  struct Case {
    int32_t start, delta, first, last;
    bool fresh;
    int32_t end;
    bool moved;
  };
  const Case cases[] = {
      {2, 1, 0, 5, false, 3, true},  {5, 1, 0, 5, false, 5, false}, {5, 1, 0, 5, true, 0, true},
      {0, -1, 0, 5, false, 0, false}, {0, -1, 0, 5, true, 5, true},  {-1, -1, -1, 7, true, 7, true},
      {6, 1, -1, 7, false, 7, true},
  };
  for (const Case& c : cases) {
    int32_t value = c.start;
    EXPECT_EQ(StepWrapping(&value, c.delta, c.first, c.last, c.fresh), c.moved) << c.start << " " << c.delta;
    EXPECT_EQ(value, c.end) << c.start << " " << c.delta;
  }
}

TEST(SeCheckerTable, ReadsTheCueNamesAndEitherKindOfDescription) {
  struct Case {
    const char* what;
    const char* text;
    bool loads;
    const char* wide;    // row 1's description, UTF-8 here
    const char* narrow;
  };
  const Case cases[] = {
      {"UTF-16 descriptions", "ファイル名:LABEL\t説明:UTF16\nQ7_SE_000\tClick\nQ7_SE_001\tCancel\n", true, "Cancel",
       nullptr},
      {"8-bit descriptions", "ファイル名:ASCII\t説明:ASCII\nQ7_SE_000\tClick\nQ7_SE_001\tCancel\n", true, nullptr,
       "Cancel"},
      {"no descriptions", "ファイル名:LABEL\tX:u16\nQ7_SE_000\t1\nQ7_SE_001\t2\n", true, nullptr, nullptr},
      {"cue names that are numbers", "ファイル名:u16\n7\n", false, nullptr, nullptr},
      {"no cue names", "名前:LABEL\nQ7_SE_000\n", false, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> image;
    std::string error;
    ASSERT_TRUE(DatBuildFromText(c.text, &image, &error)) << error;
    SeCheckerTable table;
    ASSERT_EQ(table.Load(image.data(), image.size()), c.loads);
    if (!c.loads) {
      EXPECT_EQ(table.GetCount(), 0);
      EXPECT_EQ(table.GetName(0), nullptr);
      continue;
    }
    ASSERT_EQ(table.GetCount(), 2);
    EXPECT_STREQ(table.GetName(1), "Q7_SE_001");
    EXPECT_EQ(table.GetName(2), nullptr);
    EXPECT_EQ(table.GetName(-1), nullptr);
    const char16_t* wide = table.GetWideDescription(1);
    EXPECT_EQ(wide != nullptr, c.wide != nullptr);
    if (wide != nullptr && c.wide != nullptr) {
      EXPECT_EQ(std::u16string(wide), u"Cancel");
    }
    if (c.narrow != nullptr) {
      EXPECT_STREQ(table.GetNarrowDescription(1), c.narrow);
    } else {
      EXPECT_EQ(table.GetNarrowDescription(1), nullptr);
    }
  }
  SeCheckerTable table;
  EXPECT_FALSE(table.Load(nullptr, 0));
  const uint8_t junk[16] = {1, 2, 3};
  EXPECT_FALSE(table.Load(junk, sizeof junk));
}

TEST(VoiceNames, GroupAndOrderIgnoringCase) {
  struct Case {
    const char* a;
    const char* b;
    bool same;
  };
  const Case cases[] = {
      {"V_VESKA_000", "V_VESKA_001", true},
      {"v_veska_000", "V_VESKA_123", true},
      {"V_VESKA_000", "V_TALVI_000", false},
      {"V_UNIFORM_SELECT", "V_UNIFORM_VOLUME", true},
      {"V_VESKA_000", "V_VESKAR_000", false},  // the speaker part runs to the underscore
      {"V_VE", "V_VE", true},                  // both end inside the first four
      {"V_V", "V_VE", false},
      {"ABCDEFG", "abcdefg", true},            // no underscore: the whole name
      {"ABCDEFG", "ABCDEFH", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsSameVoiceGroup(c.a, c.b), c.same) << c.a << " / " << c.b;
    EXPECT_EQ(IsSameVoiceGroup(c.b, c.a), c.same) << c.b << " / " << c.a;
  }
  EXPECT_EQ(CompareNamesNoCase("v_a", "V_A"), 0);
  EXPECT_LT(CompareNamesNoCase("V_A", "v_b"), 0);
  EXPECT_GT(CompareNamesNoCase("V_AB", "v_a"), 0);
  EXPECT_LT(CompareNamesNoCase("V_A", "V_A_1"), 0);
}

}  // namespace
