#include "shell/lock_step_frames.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "kernel/time_source.h"
#include "shell/logic_frame_pacer.h"
#include "shell/logic_frame_services.h"
#include "shell/render_command_queue.h"

namespace {

std::unique_ptr<RenderCommandQueue> MakeQueue() {
  auto queue = std::make_unique<RenderCommandQueue>();
  queue->SetWindowThreadId(0xFFFFFFFFu);  // no test thread is the window thread
  return queue;
}

// What the two threads did, in the order they did it.
struct Trace {
  std::mutex lock;
  std::vector<int64_t> events;  // logic frame n begins: n + 1; the window finished logic frame n: -(n + 1)
  void Add(int64_t event) {
    std::lock_guard<std::mutex> hold(lock);
    events.push_back(event);
  }
};

// The program's window thread in miniature: wait, run what the logic ended, report.
void RunWindow(RenderCommandQueue& queue, LockStepFrames& lock_step, std::atomic<bool>& stop, Trace* trace) {
  while (!stop.load()) {
    lock_step.WaitForWindowWork();
    if (stop.load()) break;
    const uint64_t before = queue.executed_frame_marker();
    queue.Drain();
    // A slow window frame: the logic thread must not run ahead meanwhile.
    std::this_thread::sleep_for(std::chrono::microseconds(200));
    const uint64_t executed = queue.executed_frame_marker();
    if (trace != nullptr && executed != before) trace->Add(-static_cast<int64_t>(executed + 1));
    lock_step.WindowFrameDone(executed);
  }
  lock_step.Release();
}

// Logic frame N+1 begins only after the window finished a frame that ran
// frame N; the window draws exactly one frame per logic frame (no frame of its
// own in between, no logic frame skipped); the frame clock moved one period a frame.
TEST(LockStepFrames, TheLogicFrameAfterNWaitsForTheWindowToHaveRunN) {
  auto queue = MakeQueue();
  LockStepFrames lock_step(*queue);
  KtFrameStepClock clock(1000);
  LogicFramePacer pacer;  // the system clock: an unpaced pacer must never read it to wait
  pacer.SetFrameStepClock(&clock);
  pacer.SetFrameGate(&lock_step);
  LogicFrameServices services;
  pacer.StartClock();
  Trace trace;
  std::atomic<bool> stop{false};
  std::thread window(RunWindow, std::ref(*queue), std::ref(lock_step), std::ref(stop), &trace);

  constexpr int kFrames = 40;
  for (int frame = 0; frame < kFrames; ++frame) {
    trace.Add(frame + 1);
    pacer.WaitNextFrame(*queue, services);
  }
  stop.store(true);
  lock_step.Release();
  window.join();

  std::vector<int64_t> expected;
  for (int frame = 0; frame < kFrames; ++frame) {
    expected.push_back(frame + 1);
    expected.push_back(-(frame + 1));
  }
  EXPECT_EQ(trace.events, expected);
  EXPECT_EQ(lock_step.watchdog_frames(), 0u);
  EXPECT_EQ(clock.steps(), static_cast<uint64_t>(kFrames));
  EXPECT_EQ(pacer.frame_clock().frame_start, clock.NowMicroseconds());
  EXPECT_EQ(pacer.frame_clock().carry, 0.0f);
}

// The run ends while the logic thread waits for a window frame that will not
// come: Release lets it go, for the rest of its frames too.
TEST(LockStepFrames, ReleaseLetsAWaitingLogicThreadGoAndKeepsItGoing) {
  auto queue = MakeQueue();
  LockStepFrames lock_step(*queue);
  std::atomic<int> ended{0};
  std::thread logic([&] {
    for (uint64_t frame = 0; frame < 5; ++frame) {
      queue->PostFrameMarker();
      queue->Publish();
      queue->AdvanceLogicFrame();
      lock_step.AfterFrame(frame, *queue);
      ended.fetch_add(1);
    }
  });
  // No window runs: the logic thread sleeps in its first wait.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(ended.load(), 0);
  lock_step.Release();
  logic.join();
  EXPECT_EQ(ended.load(), 5);
  // Nor does a window thread wait once released.
  lock_step.WaitForWindowWork();
}

// The window thread ends first (the run's frame limit): its Release lets the
// logic thread run its remaining frames to its own end instead of hanging.
TEST(LockStepFrames, NoHangWhenTheWindowThreadEndsFirst) {
  auto queue = MakeQueue();
  LockStepFrames lock_step(*queue);
  std::atomic<bool> stop{false};
  std::thread window([&] {
    for (int frames = 0; frames < 3; ++frames) {
      lock_step.WaitForWindowWork();
      queue->Drain();
      lock_step.WindowFrameDone(queue->executed_frame_marker());
    }
    lock_step.Release();  // what the program does when its frame loop ends
  });
  for (uint64_t frame = 0; frame < 20; ++frame) {
    queue->PostFrameMarker();
    queue->Publish();
    queue->AdvanceLogicFrame();
    lock_step.AfterFrame(frame, *queue);
  }
  window.join();
  EXPECT_EQ(queue->logic_frame_counter(), 20u);
}

// A queue shutting down releases the logic thread too, once it is woken.
TEST(LockStepFrames, AShutdownReleasesTheLogicThread) {
  auto queue = MakeQueue();
  LockStepFrames lock_step(*queue);
  queue->RequestShutdown();
  queue->AdvanceLogicFrame();
  lock_step.AfterFrame(0, *queue);  // returns without a window
  queue->CancelShutdown();
}

// The gate after the lock step (the screenshot hold) holds the logic thread
// at frame 2: the window thread then draws on without new logic frames (so the
// held frame reaches the screen), and both go on once it lets go.
TEST(LockStepFrames, AHoldingInnerGateLetsTheWindowDrawOn) {
  struct HoldAtTwo : LogicFrameGate {
    std::mutex lock;
    std::condition_variable wake;
    bool released = false;
    bool HoldsAfter(uint64_t ended_frame) const override { return ended_frame == 2; }
    void AfterFrame(uint64_t ended_frame, const RenderCommandQueue&) override {
      if (!HoldsAfter(ended_frame)) return;
      std::unique_lock<std::mutex> hold(lock);
      wake.wait(hold, [&] { return released; });
    }
    void Release() {
      {
        std::lock_guard<std::mutex> hold(lock);
        released = true;
      }
      wake.notify_all();
    }
  } inner;
  auto queue = MakeQueue();
  LockStepFrames lock_step(*queue);
  lock_step.SetInnerGate(&inner);
  EXPECT_TRUE(lock_step.HoldsAfter(2));
  EXPECT_FALSE(lock_step.HoldsAfter(1));
  std::atomic<int> window_frames{0};
  std::atomic<bool> stop{false};
  std::thread window([&] {
    while (!stop.load()) {
      lock_step.WaitForWindowWork();
      queue->Drain();
      lock_step.WindowFrameDone(queue->executed_frame_marker());
      // Frames beyond the three logic frames come only while the hold lasts.
      if (window_frames.fetch_add(1) == 6) inner.Release();
    }
  });
  for (uint64_t frame = 0; frame < 5; ++frame) {
    queue->PostFrameMarker();
    queue->Publish();
    queue->AdvanceLogicFrame();
    lock_step.AfterFrame(frame, *queue);
  }
  stop.store(true);
  lock_step.Release();
  window.join();
  EXPECT_GE(window_frames.load(), 7);
  EXPECT_EQ(queue->executed_frame_marker(), 4u);
  EXPECT_EQ(lock_step.watchdog_frames(), 0u);
}

}  // namespace
