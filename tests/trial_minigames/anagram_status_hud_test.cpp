// The anagram's status display: gauge segments (full, one point short,
// a maximum of 0), the decrease marks of a fall until its animation ends,
// a refill that only redraws, the clock's digits and its warning look.
#include "trial_minigames/anagram_status_hud.h"

#include <gtest/gtest.h>

#include <string>

#include "support/recording_flash_slots.h"

namespace {

TEST(AnagramStatusHudTest, GaugeSegmentsFromValueAndMaximum) {
  struct Case {
    uint32_t segments, value, maximum, filled, partial;
  };
  const Case cases[] = {
      {5, 10000, 10000, 5, 0}, {5, 9999, 10000, 4, 1}, {7, 14000, 14000, 7, 0}, {10, 2000, 20000, 1, 0},
      // The partial segment needs only N div 4 units of the remainder.
      {10, 1, 20000, 0, 1},    {10, 2001, 20000, 1, 1}, {5, 0, 10000, 0, 0},
      {5, 100, 0, 0, 0},  // no maximum: no segments, no division
  };
  for (const Case& c : cases) {
    const AnagramGaugeSegments s = AnagramComputeSegments(c.segments, c.value, c.maximum);
    EXPECT_EQ(s.filled, c.filled) << c.segments << " " << c.value << "/" << c.maximum;
    EXPECT_EQ(s.partial, c.partial) << c.segments << " " << c.value << "/" << c.maximum;
  }
  EXPECT_EQ(AnagramStatusHud::SegmentsForLevel(0), 5u);
  EXPECT_EQ(AnagramStatusHud::SegmentsForLevel(1), 7u);
  EXPECT_EQ(AnagramStatusHud::SegmentsForLevel(2), 10u);
}

TEST(AnagramStatusHudTest, ClockDigitsAreMinutesSecondsAndMilliseconds) {
  struct Case {
    uint32_t frames;
    uint32_t digits[7];
  };
  const Case cases[] = {
      {0, {0, 0, 0, 0, 0, 0, 0}},
      {90 * 60, {0, 1, 3, 0, 0, 0, 0}},  // 90 s
      {61, {0, 0, 0, 1, 0, 1, 6}},                       // 1.016 s
      {59 * 3600 + 59 * 60 + 59, {5, 9, 5, 9, 9, 8, 3}},
      {60 * 3600, {0, 0, 0, 0, 0, 0, 0}},  // 60 minutes wrap the tens of minutes
  };
  for (const Case& c : cases) {
    uint32_t digits[7];
    AnagramClockDigits(c.frames, digits);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(digits[i], c.digits[i]) << c.frames << " frames, part " << i;
  }
}

class AnagramStatusHudFlowTest : public testing::Test {
 protected:
  void SetUp() override {
    for (int32_t p = 0; p < AnagramStatusHud::kPlayers; ++p) hud_.Load(flash_, p, "x", 1, nullptr);
    hud_.Setup(600, 0, 2);
    for (int i = 0; i < 3; ++i) hud_.Step(flash_);
    ASSERT_TRUE(hud_.IsIdle());
    hearts_ = hud_.GetSlot(AnagramStatusHud::kHearts);
    gauges_ = {10000, 10000, 20000, 20000};
    hud_.Show(flash_, 1200, gauges_);
  }
  bool Visible(const char* part) const {
    return flash_.LastCall("SetChildVisible " + std::to_string(hearts_) + " " + part + " ") == "1";
  }

  RecordingFlashSlots flash_;
  AnagramStatusHud hud_;
  AnagramGauges gauges_;
  int32_t hearts_ = -1;
};

TEST_F(AnagramStatusHudFlowTest, AFallShowsItsDecreaseMarksUntilTheAnimationEnds) {
  EXPECT_TRUE(Visible("p_04"));
  gauges_.voice = 4000;  // 5 → 2 hearts at once
  flash_.playing.insert(hearts_);
  hud_.Update(flash_, gauges_);
  EXPECT_EQ(flash_.CountCalls("GotoLabel " + std::to_string(hearts_)), 2) << "fl_in, fl_decrease";
  EXPECT_EQ(hud_.GetHearts().filled, 2u);
  EXPECT_FALSE(Visible("p_02"));
  for (const char* mark : {"p_de_02", "p_de_03", "p_de_04"}) EXPECT_TRUE(Visible(mark)) << mark;
  EXPECT_FALSE(Visible("p_de_01"));
  hud_.Update(flash_, gauges_);
  EXPECT_TRUE(Visible("p_de_04")) << "still playing";
  flash_.playing.erase(hearts_);
  hud_.Update(flash_, gauges_);
  EXPECT_FALSE(Visible("p_de_04")) << "the marks vanish with fl_wait";

  const int32_t jumps = flash_.CountCalls("GotoLabel " + std::to_string(hearts_));
  gauges_.voice = 10000;
  hud_.Update(flash_, gauges_);
  EXPECT_TRUE(Visible("p_04")) << "a refill redraws";
  EXPECT_EQ(flash_.CountCalls("GotoLabel " + std::to_string(hearts_)), jumps) << "and plays nothing";
}

TEST_F(AnagramStatusHudFlowTest, TheClockTurnsToItsWarningLookBelowTheWarningTime) {
  const int32_t clock = hud_.GetSlot(AnagramStatusHud::kClock);
  hud_.TimerIn(flash_);
  hud_.Update(flash_, gauges_);
  ASSERT_EQ(hud_.GetClockState(), 2);
  const std::string prefix = "GotoLabel " + std::to_string(clock);
  const int32_t before = flash_.CountCalls(prefix);
  hud_.SetTime(flash_, 600);
  EXPECT_EQ(flash_.CountCalls(prefix), before) << "at the warning time: no change";
  hud_.SetTime(flash_, 599);
  hud_.SetTime(flash_, 598);
  EXPECT_EQ(flash_.CountCalls(prefix), before + 1) << "fl_rd_wait once on the crossing";
  hud_.SetTime(flash_, 700);
  EXPECT_EQ(flash_.CountCalls(prefix), before + 2) << "fl_wait when raised again";
  hud_.TimerOut(flash_);
  EXPECT_EQ(hud_.GetClockState(), 3);
  hud_.Update(flash_, gauges_);
  EXPECT_EQ(hud_.GetClockState(), 0);
}

}  // namespace
