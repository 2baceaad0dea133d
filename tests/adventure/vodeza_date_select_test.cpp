// The destination list over recorded flash calls: the way in (capture,
// freeze, the four packages), the cursor with held and fresh presses, the
// view's in-labels by view key, decide and the closing, the number the story
// gets from the table's rows, the parts of each frame and what it refuses.
#include "adventure/vodeza_date_select.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/fake_vodeza_host.h"
#include "support/recording_flash_slots.h"

// Named so that the file can share a chunk with the folder's other test files.
namespace vodeza_date_select_test {

namespace {

constexpr int32_t kList = 2;
constexpr int32_t kView = 3;

VodezaDateRows FiveDestinations() {
  VodezaDateRows rows;
  // Destinations 1 and 2 share a view; the last row of destination 4 wins.
  const int32_t keys[5] = {10, 11, 11, 12, 13};
  for (int32_t d = 0; d < 5; ++d) {
    char label[32];
    std::snprintf(label, sizeof(label), "VodezaDate%03d", d);
    rows.Add(label, d, keys[d], 100 + d);
  }
  rows.Add("VodezaDateExtra", 4, 0, 999);
  return rows;
}

// One frame per letter: u up pressed, U up held (repeat only), d / D down
// likewise, k decide, '.' nothing.
VodezaInput Key(char c) {
  VodezaInput in;
  in.up = c == 'u';
  in.up_repeat = c == 'u' || c == 'U';
  in.down = c == 'd';
  in.down_repeat = c == 'd' || c == 'D';
  in.decide = c == 'k';
  return in;
}

struct VodezaDateSelectRig {
  RecordingFlashSlots flash;
  FakeVodezaHost host;
  VodezaSoundLog sound;
  VodezaDateRows rows = FiveDestinations();
  VodezaDateSelect select{flash, host, sound, rows};

  // Opens the list and runs it to its choosing state.
  void OpenToChoosing() {
    select.Open();
    for (int i = 0; i < 6 && select.state() != 5; ++i) select.Update(VodezaInput{});
  }
  void Press(const std::string& keys) {
    for (char c : keys) select.Update(Key(c));
  }
  std::vector<std::string> ViewLabels() const {
    std::vector<std::string> out;
    const std::string prefix = "GotoLabelName " + std::to_string(kView) + " ";
    for (const std::string& line : flash.Calls())
      if (line.compare(0, prefix.size(), prefix) == 0) out.push_back(line.substr(prefix.size(), 9));
    return out;
  }
};

TEST(VodezaDateSelect, OpensOverAFrozenCaptureWithItsFourPackages) {
  VodezaDateSelectRig rig;
  rig.host.capture_done = false;
  rig.select.Open();
  rig.select.Update(VodezaInput{});
  EXPECT_EQ(rig.select.state(), 1);  // no capture yet
  rig.host.capture_done = true;
  rig.OpenToChoosing();
  EXPECT_EQ(rig.host.services, (std::vector<std::string>{"capture", "capture", "freeze", "loading on", "loading off"}));
  for (const char* line :
       {"Load flash/vodeza/vodeza_dot_filter_base.ktc 5 -1", "Load flash/vodeza/vodeza_dot_filter.ktc 5 -1",
        "Load flash/vodeza/vodeza_date_list_US.ktc 5 -1", "Load flash/vodeza/vodeza_date_view_US.ktc 5 -1",
        "SetLayer 2 -2", "SetPriority 3 3200", "ReserveSpriteLabels 1 20", "CreateTextDictionary 0 9",
        "GotoLabelName 2 fl_in 1", "GotoLabelName 3 fl_in_000 1", "GotoLabelName 2 fl_wait 1"})
    EXPECT_TRUE(rig.flash.HasCall(line)) << line;
  EXPECT_EQ(rig.select.state(), 5);
}

struct CursorCase {
  const char* name;
  const char* keys;
  int32_t cursor;
  int32_t moves;                         // "Q7_SE_005" sounds
  std::vector<std::string> view_labels;  // after the intro's "fl_in_000"
};

class VodezaDateSelectCursor : public ::testing::TestWithParam<CursorCase> {};

TEST_P(VodezaDateSelectCursor, MovesWrapOnlyOnAFreshPress) {
  const CursorCase& c = GetParam();
  VodezaDateSelectRig rig;
  rig.OpenToChoosing();
  rig.Press(c.keys);
  EXPECT_EQ(rig.select.cursor(), c.cursor);
  EXPECT_EQ(static_cast<int32_t>(rig.sound.cues.size()), c.moves);
  std::vector<std::string> labels = rig.ViewLabels();
  ASSERT_FALSE(labels.empty());
  labels.erase(labels.begin());
  EXPECT_EQ(labels, c.view_labels);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, VodezaDateSelectCursor,
    ::testing::Values(
        CursorCase{"HeldUpAtTheTopDoesNothing", "UUU", 0, 0, {}},
        CursorCase{"FreshUpWrapsToTheLast", "u", 4, 1, {"fl_in_004"}},
        CursorCase{"HeldDownRunsToTheEndAndStops", "dDDDDDD", 4, 4, {"fl_in_001", "fl_in_003", "fl_in_004"}},
        CursorCase{"FreshDownAtTheEndWraps", "dDDDd", 0, 5, {"fl_in_001", "fl_in_003", "fl_in_004", "fl_in_000"}},
        // 1 and 2 share a view: the view is not played again.
        CursorCase{"SameViewKeyIsNotReplayed", "dd", 2, 2, {"fl_in_001"}}),
    [](const ::testing::TestParamInfo<CursorCase>& info) { return std::string(info.param.name); });

TEST(VodezaDateSelect, DecideClosesAndTheStoryGetsTheLastMatchingRow) {
  VodezaDateSelectRig rig;
  rig.OpenToChoosing();
  rig.Press("uk");
  EXPECT_EQ(rig.sound.cues, (std::vector<std::string>{"Q7_SE_005", "Q7_SE_001"}));
  rig.flash.playing.insert(kView);
  rig.Press("..");
  EXPECT_TRUE(rig.flash.HasCall("GotoLabelName 1 fl_out 1"));
  EXPECT_TRUE(rig.flash.HasCall("GotoLabelName 2 fl_ok 1"));
  EXPECT_TRUE(rig.flash.HasCall("GotoLabelName 3 fl_ok_004 1"));
  EXPECT_FALSE(rig.select.IsClosed());  // the view still plays
  rig.flash.playing.clear();
  rig.Press(".");
  EXPECT_TRUE(rig.select.IsClosed());
  EXPECT_TRUE(rig.flash.HasCall("GotoLabelName 0 fl_stop 1"));
  for (int32_t slot = 0; slot < 4; ++slot) EXPECT_FALSE(rig.flash.IsUsed(slot));
  EXPECT_EQ(rig.select.GetResult(), 999);
}

TEST(VodezaDateSelect, DecideInTheFirstChoosingFramePicksTheFirstDestination) {
  VodezaDateSelectRig rig;
  rig.OpenToChoosing();
  rig.Press("k..");
  EXPECT_TRUE(rig.select.IsClosed());
  EXPECT_EQ(rig.select.GetResult(), 100);
}

TEST(VodezaDateSelect, ADestinationWithoutARowHasViewKey0AndResultMinus1) {
  VodezaDateSelectRig rig;
  rig.rows = VodezaDateRows{};
  rig.rows.Add("VodezaDate000", 0, 7, 50);
  rig.OpenToChoosing();
  rig.Press("d");
  EXPECT_EQ(rig.select.GetViewKey(), 0);
  EXPECT_EQ(rig.ViewLabels(), (std::vector<std::string>{"fl_in_000", "fl_in_001"}));
  rig.Press("k..");
  EXPECT_EQ(rig.select.GetResult(), -1);
}

TEST(VodezaDateSelect, EachFrameSetsTheTextsHighlightAndWalker) {
  VodezaDateSelectRig rig;
  rig.host.vodeza_texts = {u"Pier", u"Park", u"Mall", u"Tower", u"Beach",      u"",
                           u"",     u"",     u"",     u"",      u"By the sea", u"Under the trees"};
  rig.host.walker = 3;
  rig.OpenToChoosing();
  rig.flash.ClearCalls();
  rig.Press("d");
  for (const char* line :
       {"SetTextureRemap 0 0 2 0", "SetColor 0 1 0.776471 0.235294 1", "SetChildVisible 2 p_ef_000 0",
        "SetChildVisible 2 p_ef_001 1", "SetChildVisible 2 p_scroll_base_shadow 0",
        "SetChildTextureIndex 3 p_chara_walk_00 6", "SetChildTextureIndex 3 p_chara_walk_01 7",
        "SetChildTextureIndex 3 p_view_texture 33", "SetChildTextureIndex 3 p_button 2"})
    EXPECT_TRUE(rig.flash.HasCall(line)) << line;
  EXPECT_EQ(rig.flash.CountCalls("SetDictionaryText 2"), 6);
  bool description = false;
  for (const std::string& line : rig.flash.Calls())
    description |= line.find("\"Under the trees\"") != std::string::npos;
  EXPECT_TRUE(description);
}

TEST(VodezaDateSelect, AWalkerBeyondTheViewsPicturesIsNotShown) {
  VodezaDateSelectRig rig;
  rig.flash.texture_count = 8;  // walkers 0-3
  rig.host.walker = 4;
  rig.OpenToChoosing();
  EXPECT_EQ(rig.flash.CountCalls("SetChildTextureIndex 3 p_chara_walk"), 0);
  EXPECT_TRUE(rig.flash.HasCall("SetChildTextureIndex 3 p_view_texture 32"));
}

TEST(VodezaDateSelect, APackageThatCannotLoadEndsTheStoryInsteadOfHoldingIt) {
  VodezaDateSelectRig rig;
  rig.flash.failed.insert(kList);
  rig.select.Open();
  for (int i = 0; i < 3; ++i) rig.select.Update(VodezaInput{});
  EXPECT_TRUE(rig.select.IsClosed());
  ASSERT_EQ(rig.host.failures.size(), 1u);
  EXPECT_NE(rig.host.failures[0].find("vodeza_date_list"), std::string::npos);
  EXPECT_EQ(rig.host.services.back(), "unfreeze");
  for (int32_t slot = 0; slot < 4; ++slot) EXPECT_FALSE(rig.flash.IsUsed(slot));
}

}  // namespace

}  // namespace vodeza_date_select_test
