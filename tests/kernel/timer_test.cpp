#include "kernel/timer.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/clock.h"

namespace {

// Runs each test on a hand-stepped clock and gives the system clock back afterwards.
class TimerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::SetClockSource(&clock_);
    InitTimer();
  }
  void TearDown() override {
    platform::SetClockSource(nullptr);
    InitTimer();
  }
  platform::ManualClock clock_;
};

TEST_F(TimerTest, TenMegahertzCounterGivesCounterOverTen) {
  struct Case {
    uint64_t counter;
    uint64_t expected;
  };
  const Case cases[] = {
      {0, 0}, {9, 0}, {10, 1}, {19, 1}, {166'666'660, 16'666'666}, {123'456'789'012'345, 12'345'678'901'234},
  };
  for (const Case& c : cases) {
    clock_.counter = c.counter;
    EXPECT_EQ(GetTimeMicroseconds(), c.expected) << "counter " << c.counter;
  }
}

TEST_F(TimerTest, FrequencyIsTakenByInitTimer) {
  clock_.counter = 3'000'000'000;
  clock_.frequency = 3'000'000'000;  // 3 GHz: 3000 ticks per microsecond
  InitTimer();
  EXPECT_EQ(GetTimeMicroseconds(), 1'000'000u);
}

TEST_F(TimerTest, ZeroFrequencyDoesNotDivideByZero) {
  clock_.frequency = 0;
  clock_.counter = 1000;
  InitTimer();
  EXPECT_EQ(GetTimeMicroseconds(), 0u);
}

TEST_F(TimerTest, FollowsAStepwiseCounterWithoutGoingBack) {
  uint64_t last = 0;
  for (uint64_t counter = 0; counter < 1'000'000; counter += 7919) {
    clock_.counter = counter;
    const uint64_t now = GetTimeMicroseconds();
    EXPECT_GE(now, last);
    last = now;
  }
}

TEST_F(TimerTest, TickCountAndLocalTimeComeFromTheClock) {
  clock_.tick_ms = 0xFFFFFFF0u;
  EXPECT_EQ(GetTickCountMs(), 0xFFFFFFF0u);

  clock_.local = platform::LocalTime{2031, 12, 31, 23, 59, 58, 999, 3};
  KtLocalTime t{};
  GetLocalTimeRecord(&t);
  EXPECT_EQ(t.year, 2031);
  EXPECT_EQ(t.month, 12);
  EXPECT_EQ(t.day, 31);
  EXPECT_EQ(t.hour, 23);
  EXPECT_EQ(t.minute, 59);
  EXPECT_EQ(t.second, 58);
  EXPECT_EQ(t.milliseconds, 999);
  EXPECT_EQ(t.day_of_week, 3);
}

TEST(TimerSystemClock, NeverDecreases) {
  InitTimer();
  uint64_t last = GetTimeMicroseconds();
  for (int i = 0; i < 1000; ++i) {
    const uint64_t now = GetTimeMicroseconds();
    ASSERT_GE(now, last);
    last = now;
  }
}

// The learned wake-up slack follows late wake-ups, but never past its bound:
// a busy machine's late wake-ups tell the spin step to yield instead of making
// the pacing threads spin for milliseconds; quiet wake-ups bring it back.
TEST(TimerWakeSlack, StaysWithinItsBoundAndTellsABusyMachine) {
  // Punctual wake-ups leave a few tens of microseconds (the decay stops short of 0).
  for (int i = 0; i < 200; ++i) NoteWakeLateness(0);
  EXPECT_LE(GetWakeSlackMicroseconds(), 40u);
  EXPECT_FALSE(IsWakeLatenessBeyondSlack());

  for (int i = 0; i < 200; ++i) NoteWakeLateness(60);
  EXPECT_GE(GetWakeSlackMicroseconds(), 90u);
  EXPECT_LE(GetWakeSlackMicroseconds(), 110u);
  EXPECT_FALSE(IsWakeLatenessBeyondSlack());

  for (int i = 0; i < 50; ++i) NoteWakeLateness(5000);
  EXPECT_EQ(GetWakeSlackMicroseconds(), kMaxWakeSlackMicroseconds);
  EXPECT_TRUE(IsWakeLatenessBeyondSlack());

  // It creeps down a sixteenth of the difference a wake-up, in whole microseconds.
  for (int i = 0; i < 200; ++i) NoteWakeLateness(60);
  EXPECT_LE(GetWakeSlackMicroseconds(), 125u);
  EXPECT_FALSE(IsWakeLatenessBeyondSlack());
  NoteWakeLateness(100);
}

// A paced wait spins only the slack its wake-ups need, and nothing once they
// come later than the slack can cover: it then sleeps up to its deadline.
TEST(TimerWakeSlack, APacedWaitSpinsOnlyOnAQuietMachine) {
  for (int i = 0; i < 200; ++i) NoteWakeLateness(60);
  EXPECT_EQ(GetPaceSpinMicroseconds(), GetWakeSlackMicroseconds());
  EXPECT_GT(GetPaceSpinMicroseconds(), 0u);
  for (int i = 0; i < 50; ++i) NoteWakeLateness(5000);
  EXPECT_EQ(GetPaceSpinMicroseconds(), 0u);
  for (int i = 0; i < 200; ++i) NoteWakeLateness(60);
  EXPECT_EQ(GetPaceSpinMicroseconds(), GetWakeSlackMicroseconds());
  NoteWakeLateness(100);
}

// One step of a paced wait: a sleep to the margin, or a pause inside it; a
// sleep too short to wake in time (under a quarter of the margin) is a pause too.
TEST(TimerPaceWaitStep, SleepsToTheMarginUnlessTheSleepWouldWakeLate) {
  struct Case {
    const char* name;
    double remaining, margin;
    int64_t slept;  // -1: paused
  };
  const Case cases[] = {
      {"far off: sleeps to the margin", 16'000, 120, 15'880},
      {"inside the margin: pauses", 100, 120, -1},
      {"past the margin by less than a quarter of it: pauses", 140, 120, -1},
      {"past the margin by a quarter of it: sleeps", 150, 120, 30},
      {"busy machine, no margin: sleeps to the deadline", 5, 0, 5},
      {"a clock standing still: pauses", 0, 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int64_t slept = -1;
    int pauses = 0;
    PaceWaitStep(c.remaining, c.margin, [&](uint64_t us) { slept = int64_t(us); }, [&] { ++pauses; });
    EXPECT_EQ(slept, c.slept);
    EXPECT_EQ(pauses, c.slept < 0 ? 1 : 0);
  }
}

TEST(TimerPresentPacing, SumsUpTheWindowBeforeTheSkippedPresents) {
  // Presents 1000 us apart with a few late ones; the window's periods only.
  const uint64_t times[] = {0, 1000, 2000, 3500, 4500, 5500, 6500, 9000, 10000};
  struct Case {
    const char* what;
    int32_t count, window, skip;
    int32_t periods;
    double mean, late_p99, late_max;
  };
  const Case cases[] = {
      {"all", 9, 100, 0, 8, 1250.0, 500.0, 1500.0},
      {"the last two skipped", 9, 100, 2, 6, 1083.333333, 0.0, 500.0},
      {"a window of three before the last", 9, 3, 1, 3, 1500.0, 0.0, 1500.0},
      {"on time", 3, 100, 0, 2, 1000.0, 0.0, 0.0},
      {"one present left", 9, 100, 8, 0, 0.0, 0.0, 0.0},
      {"all skipped", 9, 100, 20, 0, 0.0, 0.0, 0.0},
      {"nothing", 0, 100, 0, 0, 0.0, 0.0, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const KtPresentPacing pacing = SummarizePresentPeriods(times, c.count, c.window, c.skip, 1000.0);
    EXPECT_EQ(pacing.periods, c.periods);
    EXPECT_NEAR(pacing.mean_period, c.mean, 1e-3);
    EXPECT_NEAR(pacing.period_ratio, c.mean / 1000.0, 1e-6);
    EXPECT_DOUBLE_EQ(pacing.late_p99, c.late_p99);
    EXPECT_DOUBLE_EQ(pacing.late_max, c.late_max);
  }
}

TEST(TimerPresentPacing, TheNinetyNinthPercentileOfAHundredLeavesOutTheWorst) {
  // 100 periods of 1000 us, one of them 5000 us and one 1300 us late: the
  // percentile is the second worst (the bench's frame-pacing figure reads it so too).
  std::vector<uint64_t> times(101);
  for (size_t i = 1; i < times.size(); ++i) times[i] = times[i - 1] + (i == 50 ? 6000 : i == 80 ? 2300 : 1000);
  const KtPresentPacing pacing = SummarizePresentPeriods(times.data(), int32_t(times.size()), 1000, 0, 1000.0);
  EXPECT_EQ(pacing.periods, 100);
  EXPECT_DOUBLE_EQ(pacing.late_max, 5000.0);
  EXPECT_DOUBLE_EQ(pacing.late_p99, 1300.0);
  EXPECT_NEAR(pacing.period_ratio, (100.0 * 1000 + 5000 + 1300) / 100000.0, 1e-9);
}

TEST(TimerFrameRate, StartsAtSixtyAndSetStoresBothForms) {
  EXPECT_EQ(GetFrameRate(), 60);
  EXPECT_EQ(GetFrameRateF(), 60.0f);
  EXPECT_EQ(SetFrameRate(30), 30);
  EXPECT_EQ(GetFrameRate(), 30);
  EXPECT_EQ(GetFrameRateF(), 30.0f);
  SetFrameRate(60);
}

}  // namespace
