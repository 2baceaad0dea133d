// The picture dig's status display over a recording flash player: the timer's
// digits (90 s, one frame, 59 frames), its red look once at the warning time
// and from the start when already below it, the heart mask sliding 1/120 of
// its travel a frame after a voice loss (a second loss running on), the
// levels' travel and textures, "_a_skill" while the concentration falls, a
// gauge maximum of 0 drawn empty, and the load and release cycle.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "kernel/string_hash.h"
#include "support/recording_flash_slots.h"
#include "trial_minigames/imagination_status_hud.h"

// Named so that the file can share a chunk with the folder's other test files.
namespace imagination_status_hud_test {

namespace {

std::string HudLabel(int32_t slot, const char* label) {
  char line[64];
  std::snprintf(line, sizeof(line), "GotoLabel %d #%08x 1", slot, KtStringHash(label));
  return line;
}

class ImaginationStatusHudTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char data[4] = {};
    hud_.LoadGauge(flash_, data, sizeof(data), nullptr);
    hud_.LoadTime(flash_, data, sizeof(data), nullptr);
    hud_.Setup(1800);
    for (int32_t i = 0; i < 4 && !hud_.IsIdle(); ++i) hud_.Step(flash_);
    ASSERT_TRUE(hud_.IsIdle());
    gauges_ = {10000, 10000, 8000, 10000, 0, 0};
  }
  int32_t Gauge() const { return hud_.GetGaugeSlot(); }
  int32_t Time() const { return hud_.GetTimeSlot(); }
  std::string Part(const char* part) const {
    return flash_.LastCall("SetChildPosition " + std::to_string(Gauge()) + " " + part + " ");
  }
  int32_t Plays(int32_t slot, const char* label) const { return flash_.CountCalls(HudLabel(slot, label)); }

  RecordingFlashSlots flash_;
  ImaginationStatusHud hud_;
  ImaginationGauges gauges_;
};

TEST(ImaginationTimeDigits, MinutesSecondsAndThousandths) {
  const struct {
    uint32_t frames;
    uint32_t digits[7];
  } cases[] = {
      {5400, {0, 1, 3, 0, 0, 0, 0}},  // 01:30.000
      {1, {0, 0, 0, 0, 0, 1, 6}},     // 00:00.016
      {59, {0, 0, 0, 0, 9, 8, 3}},    // 00:00.983
      {0, {0, 0, 0, 0, 0, 0, 0}},
      {36000, {1, 0, 0, 0, 0, 0, 0}},  // 10:00.000
  };
  for (const auto& c : cases) {
    uint32_t digits[7];
    ImaginationTimeDigits(c.frames, digits);
    for (int32_t i = 0; i < 7; ++i) EXPECT_EQ(digits[i], c.digits[i]) << c.frames << " digit " << i;
  }
  EXPECT_EQ(ImaginationGaugeFraction(500, 0), 0.0f) << "a maximum of 0 divides nothing";
  EXPECT_FLOAT_EQ(ImaginationGaugeFraction(2500, 10000), 0.25f);
}

TEST_F(ImaginationStatusHudTest, LoadsItsTwoPlayersOnLayerMinusOneAndReleasesThem) {
  EXPECT_TRUE(flash_.HasCall("SetLayer " + std::to_string(Gauge()) + " -1"));
  EXPECT_TRUE(flash_.HasCall("SetPriority " + std::to_string(Time()) + " 100"));
  EXPECT_TRUE(flash_.HasCall("ReserveSpriteLabels " + std::to_string(Gauge()) + " 11"));
  EXPECT_TRUE(flash_.HasCall("ReserveSpriteLabels " + std::to_string(Time()) + " 7"));
  hud_.Show(flash_, 5400, gauges_);
  hud_.Step(flash_);
  EXPECT_EQ(hud_.GetLoadState(), ImaginationStatusHud::kShown);
  EXPECT_FALSE(hud_.IsIdle());
  hud_.Release();
  hud_.Step(flash_);
  EXPECT_TRUE(hud_.IsIdle());
  EXPECT_EQ(flash_.CountCalls("Release "), 2);
  EXPECT_EQ(Gauge(), -1);
  EXPECT_EQ(Time(), -1);
}

TEST_F(ImaginationStatusHudTest, TheTimerShowsItsDigitsAndTurnsRedOnceAtTheWarningTime) {
  hud_.Show(flash_, 1801, gauges_);
  hud_.TimerIn(flash_);
  EXPECT_EQ(Plays(Time(), "fl_in"), 1);
  hud_.Update(flash_, gauges_);  // the in-animation has ended: waiting
  EXPECT_EQ(hud_.GetTimerState(), ImaginationStatusHud::kTimerRunning);
  EXPECT_EQ(Plays(Time(), "fl_wait"), 1);
  for (uint32_t t = 1801; t >= 1790; --t) {
    hud_.SetTime(flash_, t);
    hud_.Update(flash_, gauges_);
  }
  EXPECT_EQ(Plays(Time(), "fl_rd_wait"), 1) << "once, as the time falls below the warning";
  const std::string t = std::to_string(Time()) + " ";
  // 1790 frames: 00:29.833.
  EXPECT_EQ(flash_.LastCall("SetChildTextureItem " + t + "_a_t_time_num_002 "), t + "2");
  EXPECT_EQ(flash_.LastCall("SetChildTextureItem " + t + "_a_t_time_num_003 "), t + "9");
  EXPECT_EQ(flash_.LastCall("SetChildTextureItem " + t + "_a_t_time_num_006 "), t + "3");
  hud_.TimerOut(flash_);
  EXPECT_EQ(Plays(Time(), "fl_rd_out"), 1);
  hud_.Update(flash_, gauges_);
  EXPECT_EQ(hud_.GetTimerState(), ImaginationStatusHud::kTimerOff);
  EXPECT_EQ(Plays(Time(), "fl_stop"), 1);

  // Coming in already below the warning time: red from the start.
  ImaginationStatusHud late;
  late.LoadTime(flash_, "x", 1, nullptr);
  late.Setup(1800);
  late.Show(flash_, 600, gauges_);
  flash_.playing.insert(late.GetTimeSlot());
  late.TimerIn(flash_);
  late.Update(flash_, gauges_);
  EXPECT_EQ(late.GetTimerState(), ImaginationStatusHud::kTimerIn) << "until the in-animation ends";
  flash_.playing.clear();
  late.Update(flash_, gauges_);
  EXPECT_EQ(Plays(late.GetTimeSlot(), "fl_rd_in"), 1);
  EXPECT_EQ(Plays(late.GetTimeSlot(), "fl_rd_wait"), 1);
}

TEST_F(ImaginationStatusHudTest, AVoiceLossSlidesTheHeartMaskAndAConcentrationDrainShowsTheSkillPart) {
  hud_.Show(flash_, 5400, gauges_);
  EXPECT_EQ(Part("p_mask_heart"), "0 0");
  EXPECT_EQ(Part("p_mask_star"), "79.6 0") << "8000 of 10000 at level 0's 398";
  gauges_.voice = 7500;  // a quarter lost
  hud_.Update(flash_, gauges_);
  EXPECT_EQ(hud_.GetVoiceState(), ImaginationStatusHud::kFalling);
  EXPECT_TRUE(flash_.HasCall("SetChildVisible " + std::to_string(Gauge()) + " p_damage 1"));
  int32_t frames = 0;
  while (hud_.GetVoiceState() == ImaginationStatusHud::kFalling && frames < 100) {
    if (frames == 10) gauges_.voice = 7000;  // a second loss runs on, no restart
    hud_.Update(flash_, gauges_);
    ++frames;
  }
  EXPECT_NEAR(frames, 36, 1) << "0.3 of the gauge at 1/120 a frame";
  EXPECT_FLOAT_EQ(hud_.GetShownVoice(), 0.7f);
  EXPECT_TRUE(flash_.HasCall("SetChildVisible " + std::to_string(Gauge()) + " p_damage_ico 0"));
  EXPECT_EQ(flash_.CountCalls("SetChildVisible " + std::to_string(Gauge()) + " p_damage 1"), 1);

  // The concentration follows at once; "_a_skill" shows while it keeps falling.
  const std::string skill = "SetChildVisible " + std::to_string(Gauge()) + " _a_skill ";
  for (uint32_t c : {7900u, 7800u, 7700u}) {
    gauges_.concentration = c;
    hud_.Update(flash_, gauges_);
    EXPECT_FLOAT_EQ(hud_.GetShownConcentration(), c / 10000.0f);
  }
  EXPECT_EQ(flash_.LastCall(skill), "1");
  hud_.Update(flash_, gauges_);  // no fall this frame
  EXPECT_EQ(flash_.LastCall(skill), "0");
}

TEST_F(ImaginationStatusHudTest, LevelsPickTexturesAndMaskTravelAndAnEmptyMaximumDrawsEmpty) {
  gauges_ = {0, 20000, 0, 0, 2, 1};
  hud_.Show(flash_, 5400, gauges_);
  const std::string g = std::to_string(Gauge()) + " ";
  EXPECT_EQ(Part("p_mask_heart"), "498 0") << "voice level 2, empty";
  EXPECT_EQ(Part("p_mask_star"), "448 0") << "a maximum of 0 draws an empty gauge";
  EXPECT_EQ(flash_.LastCall("SetChildTextureItem " + g + "p_mask_heart "), g + "5");
  EXPECT_EQ(flash_.LastCall("SetChildTextureItem " + g + "p_mask_star "), g + "3");
  EXPECT_EQ(flash_.LastCall("SetChildTextureItem " + g + "_a_t_hkt_gauge_heart "), g + "10");
  EXPECT_EQ(flash_.LastCall("SetChildTextureItem " + g + "p_st_base "), g + "11");
  EXPECT_EQ(flash_.CountCalls("SetChildTextureItem " + g), 8);
  EXPECT_FLOAT_EQ(ImaginationMaskTravel(7), 398.0f);
}

}  // namespace

}  // namespace imagination_status_hud_test
