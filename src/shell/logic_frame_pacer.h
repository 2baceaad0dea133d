#pragma once
// The logic thread's end of frame (WaitNextFrame): hands the frame's render
// commands to the window thread, holds while paused, paces the thread to 60
// logic frames per second with a carried fraction, and steps the per-frame
// services. No other pacing exists on the logic thread.
#include <atomic>
#include <cstdint>

class KtFrameStepClock;
class RenderCommandQueue;
class LogicFrameServices;

// What the pacing reads and how it waits; tests install a clock they step by hand.
class PacingClock {
 public:
  virtual ~PacingClock() = default;
  virtual uint64_t NowMicroseconds() = 0;
  // Between two readings of the pacing wait: give the processor away once.
  virtual void YieldProcessor() = 0;
  // One step of the pause wait.
  virtual void SleepOneMillisecond() = 0;
  // A step of the 60 Hz wait while the frame is still far off (more than the
  // spin margin away); a clock that does not say otherwise yields.
  virtual void SleepWhileFarOff() { YieldProcessor(); }
  // The far-off wait in one piece: sleeps about `microseconds`, which ends the
  // spin margin before the frame. By default one far-off step.
  virtual void SleepFor(uint64_t /*microseconds*/) { SleepWhileFarOff(); }
  // How close to the frame the wait stops sleeping and spins (yields).
  virtual uint64_t SpinMarginMicroseconds();
};

// The last part of the 60 Hz wait is spent spinning, so that a sleep that
// oversleeps never makes a frame late; before it the thread sleeps. A clock
// that does not say otherwise spins this long; the system clock spins only
// for the wake-up slack it has measured.
inline constexpr uint64_t kPacingSpinMicroseconds = 2000;

// The engine's microsecond clock; the system's sleep to a deadline and a
// processor pause as the step of the final spin.
PacingClock& SystemPacingClock();

// One logic frame in microseconds. The float constant (16666.666015625 exactly)
// is the divisor, used in double precision, so the grid is that of the float.
inline constexpr float kLogicFrameMicroseconds = 16666.666f;

// The frame clock of the game server.
struct FrameClock {
  int32_t clock_mode = 0;    // 1 = running
  uint64_t frame_start = 0;  // microseconds
  uint64_t frozen_time = 0;  // equal to the frame start at every restart
  float carry = 0.0f;        // fraction of a frame carried into the next wait
};

// Frames since the frame start plus the carry: the pacing wait ends at >= 1.
// Unsigned elapsed time: a clock that went back reads as far in the future, so
// the wait ends at once instead of hanging.
float FramesSinceFrameStart(const FrameClock& clock, uint64_t now_microseconds);

// What the game server does around the logic thread's end of frame.
class LogicFrameSync {
 public:
  virtual ~LogicFrameSync() = default;
  // First, before the frame marker: the input's window-frame flag handed
  // over, the readable frame draw list dropped, the message-window record
  // (and the window's on-screen check) posted.
  virtual void BeginFrameEnd(RenderCommandQueue& /*queue*/) {}
  // Right after the frame's commands are published: the frame draw list being
  // built is published with them.
  virtual void PublishFrame() {}
  // Last, after the per-frame services: the executed frame draw list becomes readable.
  virtual void EndFrameEnd() {}
};

// Holds the logic thread between two frames (the program's --screenshot-on
// picture waits for the screen this way). Asked right after a frame has ended
// and the frame counter has moved past it: while the logic thread waits here,
// the window thread may run the ended frame's commands and present them.
class LogicFrameGate {
 public:
  virtual ~LogicFrameGate() = default;
  // `ended_frame`: the logic frame whose commands and marker were just published.
  virtual void AfterFrame(uint64_t /*ended_frame*/, const RenderCommandQueue& /*queue*/) {}
  // Whether AfterFrame(ended_frame) will hold the thread until something else
  // lets it go (the window thread then has to go on drawing without new
  // logic frames). Logic thread, right before that AfterFrame.
  virtual bool HoldsAfter(uint64_t /*ended_frame*/) const { return false; }
};

class LogicFramePacer {
 public:
  static constexpr int32_t kWindowEventSessionLocked = 3;
  static constexpr int32_t kWindowEventSessionUnlocked = 4;

  // The program's pacer, on the system clock. The game server starts its clock
  // when the window state is set up and forwards the window events to it.
  static LogicFramePacer& Instance();

  explicit LogicFramePacer(PacingClock& clock = SystemPacingClock()) : clock_(clock) {}
  LogicFramePacer(const LogicFramePacer&) = delete;
  LogicFramePacer& operator=(const LogicFramePacer&) = delete;

  // Starts (or restarts) the frame clock: the game server does it when its
  // window state is set up, before the logic thread runs.
  void StartClock();

  // Window thread: event 3 sets the pause flag, 4 clears it, others leave it.
  void OnWindowEvent(int32_t event);
  bool paused() const { return pause_flag_.load() != 0; }

  // Logic thread, once per loop iteration of anything that lasts frames.
  void WaitNextFrame(RenderCommandQueue& queue, LogicFrameServices& services);

  // The pause wait and the 60 Hz wait with the carry (steps of WaitNextFrame,
  // public for the benchmark, which paces without a queue). WaitForFrame ends
  // by restarting the clock; it does not advance the queue's frame counter.
  void WaitWhilePaused(const RenderCommandQueue* queue);
  void WaitForFrame();

  const FrameClock& frame_clock() const { return frame_clock_; }

  // The game server's part of WaitNextFrame (null: none). It must outlive its installation.
  void SetFrameSync(LogicFrameSync* sync) { sync_.store(sync); }
  LogicFrameSync* frame_sync() const { return sync_.load(); }

  // What may hold the logic thread after each frame (null: nothing). It must
  // outlive its installation.
  void SetFrameGate(LogicFrameGate* gate) { gate_.store(gate); }

  // Unpaced: the frame wait does not look at the wall clock; `clock` moves
  // one period per logic frame instead and the frame clock follows it (null:
  // paced on the pacing clock). Set before the logic thread runs; the clock
  // must outlive its installation.
  void SetFrameStepClock(KtFrameStepClock* clock) { step_clock_ = clock; }
  bool unpaced() const { return step_clock_ != nullptr; }

 private:
  PacingClock& clock_;
  KtFrameStepClock* step_clock_ = nullptr;
  std::atomic<LogicFrameSync*> sync_{nullptr};
  std::atomic<LogicFrameGate*> gate_{nullptr};
  FrameClock frame_clock_;
  // Written by the window thread, polled by the logic thread.
  std::atomic<int32_t> pause_flag_{0};
};

// The logic thread's end of frame on the program's pacer, queue and services.
void WaitNextFrame();
