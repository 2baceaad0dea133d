// The day banner over recorded flash calls: the labels of each action by the
// digits of the days and the language, the day and night looks, the numbers
// on the digit parts during and after a turn, and when the story may go on.
#include "adventure/vodeza_day_banner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/fake_vodeza_host.h"
#include "support/recording_flash_slots.h"

// Named so that the file can share a chunk with the folder's other test files.
namespace vodeza_day_banner_test {

namespace {

constexpr int32_t kBanner = 0;
constexpr int32_t kChange = 1;

struct BannerCase {
  const char* name;
  int32_t kind, night, day, new_day, language;
  std::vector<std::string> banner, change;
  int32_t day_after, night_after;
};

class VodezaDayBannerCases : public ::testing::TestWithParam<BannerCase> {};

TEST_P(VodezaDayBannerCases, PlaysTheLabelsOfTheActionAndEndsIdle) {
  const BannerCase& c = GetParam();
  RecordingFlashSlots flash;
  FakeVodezaHost host;
  host.language = c.language;
  VodezaDayBanner banner(flash, host);
  banner.Update();
  ASSERT_EQ(banner.state(), 2);
  banner.Start(c.kind, c.night, c.day, c.new_day);
  for (int i = 0; i < 10 && !banner.IsIdle(); ++i) banner.Update();
  EXPECT_TRUE(banner.IsIdle());
  EXPECT_EQ(flash.LabelsOn(kBanner), c.banner);
  EXPECT_EQ(flash.LabelsOn(kChange), c.change);
  EXPECT_EQ(banner.day(), c.day_after);
  EXPECT_EQ(banner.night(), c.night_after);
}

INSTANTIATE_TEST_SUITE_P(Actions, VodezaDayBannerCases,
                         ::testing::Values(BannerCase{"Show", 1, 0, 5, 5, 2, {"fl_in_single"}, {}, 5, 0},
                                           BannerCase{"HideTwoDigits", 0, 1, 23, 23, 2, {"fl_out_double"}, {}, 23, 1},
                                           BannerCase{"EveningDay7",
                                                      2,
                                                      0,
                                                      7,
                                                      7,
                                                      2,
                                                      {"fl_time_change_single", "fl_out_time_change_single"},
                                                      {"fl_in_time_lang", "fl_out_time_lang"},
                                                      7,
                                                      1},
                                           BannerCase{"EveningJapanese",
                                                      2,
                                                      0,
                                                      17,
                                                      17,
                                                      1,
                                                      {"fl_time_change_dob", "fl_out_time_change_dob"},
                                                      {"fl_in_time", "fl_out_time"},
                                                      17,
                                                      1},
                                           BannerCase{"NextDay9To10",
                                                      3,
                                                      1,
                                                      9,
                                                      10,
                                                      2,
                                                      {"fl_day_change_s_d", "fl_out_day_change_s_d"},
                                                      {"fl_in_day_lang", "fl_out_day_lang"},
                                                      10,
                                                      0},
                                           BannerCase{"NextDay12To13",
                                                      3,
                                                      1,
                                                      12,
                                                      13,
                                                      1,
                                                      {"fl_day_change_dob", "fl_out_day_change_dob"},
                                                      {"fl_in_day", "fl_out_day"},
                                                      13,
                                                      0},
                                           BannerCase{"NextDay3To4",
                                                      3,
                                                      1,
                                                      3,
                                                      4,
                                                      2,
                                                      {"fl_day_change_single", "fl_out_day_change_single"},
                                                      {"fl_in_day_lang", "fl_out_day_lang"},
                                                      4,
                                                      0},
                                           // The digit parts hold two digits: a day beyond is shown as 99.
                                           BannerCase{"DayAbove99ShownAs99",
                                                      3,
                                                      1,
                                                      99,
                                                      100,
                                                      2,
                                                      {"fl_day_change_dob", "fl_out_day_change_dob"},
                                                      {"fl_in_day_lang", "fl_out_day_lang"},
                                                      99,
                                                      0}),
                         [](const ::testing::TestParamInfo<BannerCase>& info) { return std::string(info.param.name); });

TEST(VodezaDayBannerParts, TheNextDayRollsTheNumberWithWhiteShadowsThenTheDayLook) {
  RecordingFlashSlots flash;
  FakeVodezaHost host;
  VodezaDayBanner banner(flash, host);
  banner.Update();
  flash.playing.insert(kChange);
  banner.Start(3, 1, 9, 10);
  flash.ClearCalls();
  banner.Update();
  EXPECT_FALSE(banner.IsIdle());
  // During the turn the new day stands on the main digits, the old one on the change digits.
  EXPECT_TRUE(flash.HasCall("SetChildTextureIndex 0 p_day_no_0 5"));
  EXPECT_TRUE(flash.HasCall("SetChildTextureIndex 0 p_day_no_1 6"));
  EXPECT_TRUE(flash.HasCall("SetChildTextureIndex 0 p_day_no_change_000 14"));
  EXPECT_FALSE(flash.HasCall("SetChildTextureIndex 0 p_day_no_change_001 5"));
  EXPECT_TRUE(flash.HasCall("SetChildColor4 0 p_day_no_0_shadow 1 1 1 1"));
  EXPECT_TRUE(flash.HasCall("SetChildTextureIndex 0 p_day_text 0"));

  flash.playing.clear();
  for (int i = 0; i < 3; ++i) banner.Update();
  ASSERT_TRUE(banner.IsIdle());
  flash.ClearCalls();
  banner.Update();
  EXPECT_TRUE(flash.HasCall("SetChildTextureIndex 0 p_day_text 1"));
  EXPECT_TRUE(flash.HasCall("SetChildTextureIndex 0 p_base 2"));
  EXPECT_TRUE(flash.HasCall("SetChildColor4 0 p_day_no_1_shadow 0.945098 0.623529 0 1"));
  EXPECT_TRUE(flash.HasCall("SetChildTextureIndex 0 p_day_no_0 5"));
  EXPECT_TRUE(flash.HasCall("SetChildTextureIndex 0 p_day_no_1 6"));
}

TEST(VodezaDayBannerParts, AfterTheEveningTheNightLookStays) {
  RecordingFlashSlots flash;
  FakeVodezaHost host;
  VodezaDayBanner banner(flash, host);
  banner.Update();
  banner.Start(2, 0, 7, 7);
  for (int i = 0; i < 4; ++i) banner.Update();
  ASSERT_TRUE(banner.IsIdle());
  flash.ClearCalls();
  banner.Update();
  EXPECT_TRUE(flash.HasCall("SetChildTextureIndex 0 p_day_text 0"));
  EXPECT_TRUE(flash.HasCall("SetChildTextureIndex 0 p_base 4"));
  EXPECT_TRUE(flash.HasCall("SetChildColor4 0 p_day_no_0_shadow 0 0.611765 1 1"));
  EXPECT_TRUE(flash.HasCall("SetChildTextureIndex 0 p_day_no_0 12"));
  EXPECT_FALSE(flash.HasCall("SetChildTextureIndex 0 p_day_no_1 5"));
}

TEST(VodezaDayBannerParts, PackagesThatCannotLoadNeverHoldTheStory) {
  RecordingFlashSlots flash;
  FakeVodezaHost host;
  flash.failed = {kBanner, kChange};
  VodezaDayBanner banner(flash, host);
  banner.Update();
  banner.Start(3, 1, 4, 5);
  for (int i = 0; i < 4 && !banner.IsIdle(); ++i) banner.Update();
  EXPECT_TRUE(banner.IsIdle());
  EXPECT_EQ(banner.day(), 5);
  EXPECT_EQ(flash.CountCalls("GotoLabelName"), 0);
}

}  // namespace

}  // namespace vodeza_day_banner_test
