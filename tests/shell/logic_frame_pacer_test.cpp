#include "shell/logic_frame_pacer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "shell/logic_frame_services.h"
#include "shell/render_command_queue.h"

// Named so that the file can share a chunk with the folder's other test files.
namespace logic_frame_pacer_test {

namespace {

constexpr double kPeriod = 16666.666015625;  // the float divisor, exactly

// Time moves only when the pacer yields or sleeps.
class FakeClock : public PacingClock {
 public:
  uint64_t now = 0;
  uint64_t yield_step = 1;
  int yields = 0;
  int sleeps = 0;
  std::function<void()> on_yield;
  std::function<void()> on_sleep;

  uint64_t NowMicroseconds() override { return now; }
  void YieldProcessor() override {
    ++yields;
    now += yield_step;
    if (on_yield) on_yield();
  }
  void SleepOneMillisecond() override {
    ++sleeps;
    now += 1000;
    if (on_sleep) on_sleep();
  }
};

std::unique_ptr<RenderCommandQueue> LogicFramePacerMakeQueue() {
  auto queue = std::make_unique<RenderCommandQueue>();
  queue->SetWindowThreadId(0xFFFFFFFFu);  // the test thread is not the window thread
  return queue;
}

struct CarryCase {
  const char* name;
  bool start_clock;          // false: the clock never ran
  int64_t call_at;           // microseconds after the frame start when the wait is called
  uint64_t first_wait;       // how long that wait lasts
  float carry;               // carry after the first wait
  uint64_t second_wait;      // length of the following wait, called at once
};

// The first wait is called `call_at` after the clock started at 1'000'000 (a
// negative offset: the clock reads earlier than the frame start).
const CarryCase kCarryCases[] = {
    {"on time", true, 0, 16667, 2.0e-5f, 16667},
    {"work took 0.4 of a frame", true, 6667, 10000, 2.0e-5f, 16667},
    {"late by a quarter frame", true, 20833, 0, 0.24998f, 12501},
    {"late by 2.5 frames: the two whole frames are dropped", true, 41667, 0, 0.50002f, 8333},
    {"clock read earlier than the frame start", true, -500'000, 0, 0.0f, 16667},
    {"clock never started: it starts without waiting", false, 0, 0, 0.0f, 16667},
};

TEST(LogicFramePacer, CarryArithmetic) {
  for (const CarryCase& c : kCarryCases) {
    SCOPED_TRACE(c.name);
    FakeClock clock;
    LogicFramePacer pacer(clock);
    clock.now = 1'000'000;
    if (c.start_clock) pacer.StartClock();
    const uint64_t start = clock.now;
    clock.now = uint64_t(int64_t(start) + c.call_at);
    const uint64_t called = clock.now;
    pacer.WaitForFrame();
    EXPECT_EQ(clock.now - called, c.first_wait);
    EXPECT_NEAR(pacer.frame_clock().carry, c.carry, 2e-5f);
    EXPECT_EQ(pacer.frame_clock().clock_mode, 1);
    EXPECT_EQ(pacer.frame_clock().frame_start, clock.now);
    EXPECT_EQ(pacer.frame_clock().frozen_time, clock.now);

    const uint64_t second_start = clock.now;
    pacer.WaitForFrame();
    EXPECT_EQ(clock.now - second_start, c.second_wait);
  }
}

TEST(LogicFramePacer, FramesSinceFrameStartDividesByTheFloatPeriodInDoublePrecision) {
  FrameClock frame_clock;
  frame_clock.clock_mode = 1;
  frame_clock.frame_start = 100;
  // The period is 16666.666015625 us: the last whole microsecond before it is
  // still inside the frame, the next one past it.
  EXPECT_LT(FramesSinceFrameStart(frame_clock, 100 + 16666), 1.0f);
  EXPECT_GE(FramesSinceFrameStart(frame_clock, 100 + 16667), 1.0f);
  frame_clock.carry = 0.5f;
  EXPECT_FLOAT_EQ(FramesSinceFrameStart(frame_clock, 100 + 8333), float(8333.0 / kPeriod) + 0.5f);
  frame_clock.clock_mode = 0;  // a stopped clock reads no elapsed time
  EXPECT_FLOAT_EQ(FramesSinceFrameStart(frame_clock, 1'000'000), 0.5f);
}

TEST(LogicFramePacer, CarryKeepsTheMeanPeriodOnTheGrid) {
  // Whole-microsecond readings round every frame up; the carry gives the
  // fraction back, so 600 frames last 600 periods to within a microsecond.
  FakeClock clock;
  LogicFramePacer pacer(clock);
  clock.now = 5'000;
  pacer.StartClock();
  const uint64_t start = clock.now;
  for (int i = 0; i < 600; ++i) pacer.WaitForFrame();
  EXPECT_NEAR(double(clock.now - start), 600 * kPeriod, 1.0);
}

void CountRun(void* payload) { ++*static_cast<int*>(payload); }

TEST(LogicFramePacer, CommandsOfAFrameRunOnlyAfterItsWaitEnded) {
  FakeClock clock;
  LogicFramePacer pacer(clock);
  auto queue = LogicFramePacerMakeQueue();
  LogicFrameServices services;
  pacer.StartClock();

  int ran = 0;
  ASSERT_TRUE(queue->Post(&CountRun, &ran, 0));
  int drained_while_waiting = 0;
  clock.on_yield = [&] { drained_while_waiting += queue->Drain(); };

  struct DrainService : LogicFrameService {
    RenderCommandQueue* queue;
    int drained = -1;
    void StepLogicFrame() override { drained = queue->Drain(); }
  } service;
  service.queue = queue.get();
  services.Install(LogicFrameStep::kPadServer, &service);

  pacer.WaitNextFrame(*queue, services);
  EXPECT_GT(clock.yields, 0);
  EXPECT_EQ(drained_while_waiting, 0);
  EXPECT_EQ(service.drained, 2);  // the command and the frame marker
  EXPECT_EQ(ran, 1);
  EXPECT_EQ(queue->logic_frame_counter(), 1u);
  EXPECT_EQ(queue->executed_frame_marker(), 0u);
}

TEST(LogicFramePacer, PausedThreadPublishesItsFrameThenSleepsUntilUnlocked) {
  FakeClock clock;
  LogicFramePacer pacer(clock);
  auto queue = LogicFramePacerMakeQueue();
  LogicFrameServices services;
  pacer.StartClock();
  pacer.OnWindowEvent(LogicFramePacer::kWindowEventSessionLocked);
  ASSERT_TRUE(pacer.paused());

  int published_while_paused = -1;
  clock.on_sleep = [&] {
    published_while_paused = queue->published_count();
    EXPECT_EQ(queue->logic_frame_counter(), 0u);  // not past the pacing yet
    if (clock.sleeps == 5) pacer.OnWindowEvent(LogicFramePacer::kWindowEventSessionUnlocked);
  };
  pacer.WaitNextFrame(*queue, services);
  EXPECT_EQ(clock.sleeps, 5);
  EXPECT_EQ(published_while_paused, 1);  // the frame marker
  EXPECT_FALSE(pacer.paused());
  EXPECT_EQ(queue->logic_frame_counter(), 1u);
  // The 5 ms of pause count towards the frame: the wait went on to one period.
  EXPECT_EQ(pacer.frame_clock().frame_start, 16667u);
}

// The frame gate is asked once the frame counter has moved past the ended
// frame: a window thread draining while the logic thread is held there runs
// that frame's commands, its marker included.
TEST(LogicFramePacer, TheFrameGateIsAskedWhenTheEndedFrameCanBeDrawn) {
  FakeClock clock;
  LogicFramePacer pacer(clock);
  auto queue = LogicFramePacerMakeQueue();
  LogicFrameServices services;
  pacer.StartClock();
  struct DrainingGate : LogicFrameGate {
    std::vector<uint64_t> ended;
    std::vector<uint64_t> executed;
    void AfterFrame(uint64_t ended_frame, const RenderCommandQueue& queue) override {
      ended.push_back(ended_frame);
      auto& window = const_cast<RenderCommandQueue&>(queue);  // the window thread's drain
      window.Drain();
      executed.push_back(window.executed_frame_marker());
    }
  } gate;
  pacer.SetFrameGate(&gate);
  for (int frame = 0; frame < 3; ++frame) pacer.WaitNextFrame(*queue, services);
  pacer.SetFrameGate(nullptr);
  pacer.WaitNextFrame(*queue, services);
  EXPECT_EQ(gate.ended, (std::vector<uint64_t>{0, 1, 2}));
  EXPECT_EQ(gate.executed, (std::vector<uint64_t>{0, 1, 2}));
  EXPECT_EQ(queue->logic_frame_counter(), 4u);
}

TEST(LogicFramePacer, OnlyLockAndUnlockEventsTouchThePauseFlag) {
  FakeClock clock;
  LogicFramePacer pacer(clock);
  for (int32_t event : {0, 1, 2, 5, 6, -1}) pacer.OnWindowEvent(event);
  EXPECT_FALSE(pacer.paused());
  pacer.OnWindowEvent(3);
  for (int32_t event : {0, 1, 2, 5, 6, -1}) pacer.OnWindowEvent(event);
  EXPECT_TRUE(pacer.paused());
  pacer.OnWindowEvent(3);
  EXPECT_TRUE(pacer.paused());
  pacer.OnWindowEvent(4);
  EXPECT_FALSE(pacer.paused());
}

TEST(LogicFramePacer, ShutdownReleasesAPausedThread) {
  FakeClock clock;
  LogicFramePacer pacer(clock);
  auto queue = LogicFramePacerMakeQueue();
  pacer.OnWindowEvent(LogicFramePacer::kWindowEventSessionLocked);
  clock.on_sleep = [&] {
    if (clock.sleeps == 3) queue->RequestShutdown();
  };
  pacer.WaitWhilePaused(queue.get());
  EXPECT_EQ(clock.sleeps, 3);
  EXPECT_TRUE(pacer.paused());
}

}  // namespace

namespace {

// A clock whose far-off wait is a millisecond's sleep, as the system's is.
class SleepingClock : public FakeClock {
 public:
  int far_sleeps = 0;
  void SleepWhileFarOff() override {
    ++far_sleeps;
    now += 1000;
  }
};

// The wait sleeps while more than the spin margin is left and yields for the
// rest, so the frame still ends on the grid and not a sleep later.
TEST(LogicFramePacerTest, SleepsWhileTheFrameIsFarOffAndYieldsNearIt) {
  SleepingClock clock;
  clock.yield_step = 10;
  LogicFramePacer pacer(clock);
  pacer.StartClock();
  pacer.WaitForFrame();
  // 0 .. 15000 us asleep (16667 - 2000 = 14667 is the last far-off reading),
  // then yields of 10 us up to the frame.
  EXPECT_EQ(clock.far_sleeps, 15);
  EXPECT_GT(clock.yields, 0);
  EXPECT_GE(clock.now, 16667u);
  EXPECT_LT(clock.now, 16667u + clock.yield_step);
}

}  // namespace

namespace {

// A clock that sleeps as the system's does: the far-off wait in one piece,
// with a spin margin of its own; it records every sleep asked of it.
class DeadlineClock : public FakeClock {
 public:
  uint64_t margin = 100;
  uint64_t oversleep = 0;  // how late each sleep wakes
  std::vector<uint64_t> slept;
  void SleepFor(uint64_t microseconds) override {
    slept.push_back(microseconds);
    now += microseconds + oversleep;
  }
  uint64_t SpinMarginMicroseconds() override { return margin; }
};

struct IdleFrameCase {
  const char* name;
  int64_t work;                     // microseconds of the frame spent before the wait
  uint64_t oversleep;               // lateness of the sleep's wake-up
  std::vector<uint64_t> slept;      // sleeps asked for
  int yields;                       // spin steps of 1 us that follow
};

TEST(LogicFramePacerTest, AnIdleFrameSleepsUntilTheSpinMarginAndSpinsOnlyThatLong) {
  const IdleFrameCase cases[] = {
      {"idle frame: one sleep to the margin", 0, 0, {16566}, 101},
      {"busy frame: the sleep is the rest of it", 10'000, 0, {6566}, 101},
      {"a late wake-up inside the margin: no second sleep", 0, 60, {16566}, 41},
      {"frame already over: no sleep", 20'000, 0, {}, 0},
  };
  for (const IdleFrameCase& c : cases) {
    SCOPED_TRACE(c.name);
    DeadlineClock clock;
    clock.oversleep = c.oversleep;
    LogicFramePacer pacer(clock);
    pacer.StartClock();
    clock.now += uint64_t(c.work);
    pacer.WaitForFrame();
    EXPECT_EQ(clock.slept, c.slept);
    EXPECT_EQ(clock.yields, c.yields);
    EXPECT_EQ(clock.sleeps, 0);  // the pause wait's step is not used
    EXPECT_EQ(clock.now, std::max<uint64_t>(16667, uint64_t(c.work)));
  }
}

}  // namespace

}  // namespace logic_frame_pacer_test
