#include "kernel/time_source.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// Readings after n steps from a start of 1 s: the period's fraction carries,
// so the n-th reading is floor(n x 16666.666015625) past the start, never a
// sum of rounded periods (which would lose 0.666 us a frame).
TEST(KtFrameStepClock, EachStepIsOnePeriodWithTheFractionCarried) {
  struct Case {
    uint64_t steps;
    uint64_t after_start;
  };
  const Case cases[] = {
      {0, 0},         {1, 16666},       {2, 33333},        {3, 49999},
      {60, 999999},   {3600, 59999997}, {216000, 3599999859},  // an hour of frames
  };
  for (const Case& c : cases) {
    KtFrameStepClock clock(1000000);
    for (uint64_t n = 0; n < c.steps; ++n) clock.Step();
    EXPECT_EQ(clock.steps(), c.steps);
    EXPECT_EQ(clock.NowMicroseconds(), 1000000 + c.after_start) << c.steps << " steps";
  }
}

TEST(KtFrameStepClock, StandsStillBetweenSteps) {
  KtFrameStepClock clock(5);
  const KtTimeSource& source = clock;
  EXPECT_EQ(source.NowMicroseconds(), 5u);
  EXPECT_EQ(source.NowMicroseconds(), 5u);
  clock.Step();
  EXPECT_EQ(source.NowMicroseconds(), 5u + 16666u);
}

TEST(KtSystemTimeSource, FollowsTheEnginesClock) {
  const uint64_t first = KtSystemTimeSource().NowMicroseconds();
  const uint64_t second = KtSystemTimeSource().NowMicroseconds();
  EXPECT_GE(second, first);
}

}  // namespace
