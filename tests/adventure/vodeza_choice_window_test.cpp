// The date's three-way answers over recorded flash calls: the labels of the
// cursor and the decision by the count of answers, the rows the texts go
// to, the answer's name, the story's hold and the menu, no time-out, and the
// key icons by day and night.
#include "adventure/vodeza_choice_window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/string_hash.h"
#include "menus/vodeza_input.h"
#include "support/fake_vodeza_host.h"
#include "support/recording_flash_slots.h"

// Named so that the file can share a chunk with the folder's other test files.
namespace vodeza_choice_window_test {

namespace {

constexpr int32_t kSlot = 0;
const char16_t* const kTexts[4] = {u"Park", u"Pier", u"Arcade", u"Tower"};

std::string VodezaChoiceWindowKeyLine(const char* key, const char* text) {
  char hash[16];
  std::snprintf(hash, sizeof(hash), "#%08x", KtStringHash(key));
  return std::string("SetDictionaryText 0 ") + hash + " \"" + text + "\"";
}

VodezaInput Press(char key) {
  VodezaInput in;
  in.decide = key == 'D';
  in.cancel = key == 'C';
  in.up = in.up_repeat = key == 'U';
  in.down = in.down_repeat = key == 'V';
  return in;
}

struct ChoiceCase {
  const char* name;
  int32_t count;
  const char* presses;  // one frame each: U up, V down, D decide, C cancel, . nothing
  int32_t cancel_picks_second;
  std::vector<std::string> labels;
  const char* pick;
  std::vector<std::string> sounds;
};

class VodezaChoiceWindowCases : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(VodezaChoiceWindowCases, AnswersWithTheCursorsChoice) {
  const ChoiceCase& c = GetParam();
  RecordingFlashSlots flash;
  FakeVodezaHost host;
  VodezaSoundLog sound;
  VodezaChoiceWindow window(flash, host, sound);
  window.Update({});
  ASSERT_EQ(window.state(), VodezaChoiceWindow::kIdle);
  ASSERT_TRUE(window.Open(c.count, 10, kTexts, c.cancel_picks_second));
  window.Update({});  // the story holds at the branch list: choosing
  for (const char* p = c.presses; *p != '\0'; ++p) window.Update(Press(*p));
  window.Update({});
  char pick[VodezaChoiceWindow::kPickCapacity] = {};
  ASSERT_TRUE(window.TakePick(pick));
  EXPECT_STREQ(pick, c.pick);
  EXPECT_FALSE(window.TakePick(pick)) << "the answer comes out once";
  EXPECT_EQ(flash.LabelsOn(kSlot), c.labels);
  EXPECT_EQ(sound.cues, c.sounds);
  EXPECT_EQ(window.state(), VodezaChoiceWindow::kIdle);
  EXPECT_EQ(flash.LastCall("SetActive 0 "), "0");
}

INSTANTIATE_TEST_SUITE_P(
    Counts, VodezaChoiceWindowCases,
    ::testing::Values(
        ChoiceCase{"ThreeDecideAtOnce", 3, "D", 0, {"fl_in", "fl_ok_000"}, "Choice0", {"Q7_SE_001"}},
        ChoiceCase{"ThreeDownTwice",
                   3,
                   "VVD",
                   0,
                   {"fl_in", "fl_wait_001", "fl_wait_002", "fl_ok_002"},
                   "Choice2",
                   {"Q7_SE_005", "Q7_SE_005", "Q7_SE_001"}},
        ChoiceCase{"ThreeUpWraps", 3, "UD", 0, {"fl_in", "fl_wait_002", "fl_ok_002"}, "Choice2",
                   {"Q7_SE_005", "Q7_SE_001"}},
        ChoiceCase{"ThreeDownWrapsToTheTop", 3, "VVVD", 0,
                   {"fl_in", "fl_wait_001", "fl_wait_002", "fl_wait_000", "fl_ok_000"}, "Choice0",
                   {"Q7_SE_005", "Q7_SE_005", "Q7_SE_005", "Q7_SE_001"}},
        ChoiceCase{"TwoDown", 2, "VD", 0, {"fl_in", "fl_sele_2_2", "fl_ok_2_2"}, "Choice1", {"Q7_SE_005", "Q7_SE_001"}},
        ChoiceCase{"FourUp", 4, "UD", 0, {"fl_in", "fl_sele_4_4", "fl_ok_4_4"}, "Choice3", {"Q7_SE_005", "Q7_SE_001"}},
        ChoiceCase{"CancelPicksTheSecond", 3, "C", 1, {"fl_in", "fl_ok_001"}, "Choice1", {"Q7_SE_001"}}),
    [](const ::testing::TestParamInfo<ChoiceCase>& info) { return std::string(info.param.name); });

class VodezaChoiceWindowTest : public ::testing::Test {
 protected:
  void OpenThree() {
    window_.Update({});
    ASSERT_TRUE(window_.Open(3, 1, kTexts, 0));
    window_.Update({});
  }
  RecordingFlashSlots flash_;
  FakeVodezaHost host_;
  VodezaSoundLog sound_;
  VodezaChoiceWindow window_{flash_, host_, sound_};
};

TEST_F(VodezaChoiceWindowTest, LoadsItsPackageInGroupElevenAndWaitsInactive) {
  window_.Update({});
  EXPECT_TRUE(flash_.HasCall("Load flash/vodeza/vodeza_3taku.ktc 11 -1"));
  EXPECT_TRUE(flash_.HasCall("ReserveSpriteLabels 0 4"));
  EXPECT_TRUE(flash_.HasCall("SetPriority 0 1500"));
  EXPECT_TRUE(flash_.HasCall("SetActive 0 0"));
}

TEST_F(VodezaChoiceWindowTest, ThreeAnswersFillTheDateKeysAndLeaveTheFirstRowEmpty) {
  OpenThree();
  EXPECT_TRUE(flash_.HasCall(VodezaChoiceWindowKeyLine("adv_choices_text_003", "")));
  EXPECT_TRUE(flash_.HasCall(VodezaChoiceWindowKeyLine("vodeza_sentaku_000", "<CLT=09>Park")));
  EXPECT_TRUE(flash_.HasCall(VodezaChoiceWindowKeyLine("vodeza_sentaku_001", "<CLT=09>Pier")));
  EXPECT_TRUE(flash_.HasCall(VodezaChoiceWindowKeyLine("vodeza_sentaku_002", "<CLT=09>Arcade")));
  EXPECT_EQ(host_.color_column, 1) << "the three-way layout's colour tags";
  EXPECT_EQ(flash_.LastCall("SetChildTextureIndex 0 p_bt "), "2");
}

TEST_F(VodezaChoiceWindowTest, NeverTimesOutAndWaitsForTheStoryAndTheMenu) {
  host_.choice_waiting = false;
  OpenThree();
  window_.Update(Press('D'));
  EXPECT_EQ(window_.state(), VodezaChoiceWindow::kSlideIn) << "the story does not hold at its branches yet";
  host_.choice_waiting = true;
  for (int i = 0; i < 200; ++i) window_.Update({});
  EXPECT_EQ(window_.state(), VodezaChoiceWindow::kChoosing) << "one second passed long ago";
  host_.menu_open = true;
  window_.Update(Press('D'));
  EXPECT_EQ(window_.state(), VodezaChoiceWindow::kChoosing) << "the backlog takes the keys";
  host_.menu_open = false;
  window_.Update(Press('D'));
  EXPECT_EQ(window_.state(), VodezaChoiceWindow::kClosing);
}

TEST_F(VodezaChoiceWindowTest, TheDecidedAnimationHoldsTheAnswer) {
  OpenThree();
  flash_.playing.insert(kSlot);
  window_.Update(Press('D'));
  window_.Update({});
  char pick[VodezaChoiceWindow::kPickCapacity];
  EXPECT_FALSE(window_.TakePick(pick));
  flash_.playing.clear();
  window_.Update({});
  EXPECT_TRUE(window_.TakePick(pick));
}

TEST_F(VodezaChoiceWindowTest, TheKeyIconsFollowDayAndNight) {
  OpenThree();
  EXPECT_EQ(flash_.CountCalls("SetTextureItem 0 6 6"), 1);
  host_.night = 1;
  window_.Update({});
  for (const char* line : {"SetTextureItem 0 6 9", "SetTextureItem 0 7 10", "SetTextureItem 0 8 11"})
    EXPECT_TRUE(flash_.HasCall(line)) << line;
  window_.Update({});
  EXPECT_EQ(flash_.CountCalls("SetTextureItem 0 6 9"), 1) << "swapped once per change";
}

TEST_F(VodezaChoiceWindowTest, RefusesCountsItHasNoLayoutFor) {
  window_.Update({});
  for (int32_t count : {0, 1, 5}) EXPECT_FALSE(window_.Open(count, 0, kTexts, 0)) << count;
  EXPECT_EQ(window_.state(), VodezaChoiceWindow::kIdle);
}

TEST_F(VodezaChoiceWindowTest, APackageThatCannotLoadLeavesTheAnswersWorking) {
  flash_.refuse_loads = true;
  OpenThree();
  window_.Update(Press('D'));
  window_.Update({});
  char pick[VodezaChoiceWindow::kPickCapacity];
  ASSERT_TRUE(window_.TakePick(pick));
  EXPECT_STREQ(pick, "Choice0");
}

}  // namespace

}  // namespace vodeza_choice_window_test
