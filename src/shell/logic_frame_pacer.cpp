#include "shell/logic_frame_pacer.h"

#include <cmath>

#include "kernel/time_source.h"
#include "kernel/timer.h"
#include "platform/thread.h"
#include "shell/logic_frame_services.h"
#include "shell/render_command_queue.h"

namespace {

class _SystemPacingClock final : public PacingClock {
 public:
  uint64_t NowMicroseconds() override { return GetTimeMicroseconds(); }
  // Between readings in the last few hundred microseconds at most, none on
  // a busy machine: a processor pause (PaceSpinStep).
  void YieldProcessor() override { PaceSpinStep(); }
  void SleepOneMillisecond() override { platform::SleepMilliseconds(1); }
  void SleepFor(uint64_t microseconds) override { SleepForMicroseconds(microseconds); }
  uint64_t SpinMarginMicroseconds() override { return GetPaceSpinMicroseconds(); }
};

}  // namespace

uint64_t PacingClock::SpinMarginMicroseconds() { return kPacingSpinMicroseconds; }

PacingClock& SystemPacingClock() {
  static _SystemPacingClock clock;
  return clock;
}

LogicFramePacer& LogicFramePacer::Instance() {
  static LogicFramePacer pacer;
  return pacer;
}

void WaitNextFrame() {
  LogicFramePacer::Instance().WaitNextFrame(RenderCommandQueue::Instance(), LogicFrameServices::Instance());
}

float FramesSinceFrameStart(const FrameClock& clock, uint64_t now_microseconds) {
  const uint64_t elapsed = clock.clock_mode == 1 ? now_microseconds - clock.frame_start : 0;
  const double frames = static_cast<double>(elapsed) / static_cast<double>(kLogicFrameMicroseconds);
  return static_cast<float>(frames) + clock.carry;
}

void LogicFramePacer::StartClock() {
  frame_clock_.frame_start = step_clock_ != nullptr ? step_clock_->NowMicroseconds() : clock_.NowMicroseconds();
  frame_clock_.frozen_time = frame_clock_.frame_start;
  frame_clock_.clock_mode = 1;
}

void LogicFramePacer::OnWindowEvent(int32_t event) {
  if (event == kWindowEventSessionLocked) pause_flag_.store(1);
  if (event == kWindowEventSessionUnlocked) pause_flag_.store(0);
}

void LogicFramePacer::WaitWhilePaused(const RenderCommandQueue* queue) {
  // Quitting releases the wait too: nobody would send the unlock event.
  while (paused() && !(queue && queue->IsShuttingDown())) clock_.SleepOneMillisecond();
}

void LogicFramePacer::WaitForFrame() {
  if (step_clock_ != nullptr) {
    // Unpaced: exactly one period a frame, nothing carried, nothing waited.
    step_clock_->Step();
    frame_clock_.carry = 0.0f;
    StartClock();
    return;
  }
  float frames = 0.0f;
  if (frame_clock_.clock_mode == 1) {
    for (;;) {
      frames = FramesSinceFrameStart(frame_clock_, clock_.NowMicroseconds());
      if (frames >= 1.0f) break;
      // The logic thread does not hold a core for the whole wait: it sleeps
      // until the frame is near and spins for the rest.
      const double remaining = (1.0 - frames) * static_cast<double>(kLogicFrameMicroseconds);
      PaceWaitStep(
          remaining, static_cast<double>(clock_.SpinMarginMicroseconds()),
          [this](uint64_t us) { clock_.SleepFor(us); }, [this] { clock_.YieldProcessor(); });
    }
  }
  // A clock that never ran has no frame to wait for (the wait would never
  // end); it starts now. Whole frames beyond the first are dropped, so a late
  // frame is followed by a normal one: under load the game slows down instead
  // of catching up.
  frame_clock_.carry = std::fmod(frames, 1.0f);
  StartClock();
}

void LogicFramePacer::WaitNextFrame(RenderCommandQueue& queue, LogicFrameServices& services) {
  LogicFrameSync* sync = sync_.load();
  if (sync != nullptr) sync->BeginFrameEnd(queue);
  // Ends this logic frame: the window thread may run its commands once the
  // frame counter has moved past the marker, after the wait below.
  queue.PostFrameMarker();
  queue.Publish();
  if (sync != nullptr) sync->PublishFrame();
  WaitWhilePaused(&queue);
  WaitForFrame();
  const uint64_t ended_frame = queue.logic_frame_counter();
  queue.AdvanceLogicFrame();
  if (LogicFrameGate* gate = gate_.load()) gate->AfterFrame(ended_frame, queue);
  services.StepAll();
  if (sync != nullptr) sync->EndFrameEnd();
}
