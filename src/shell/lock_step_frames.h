#pragma once
// Lock step of the logic and window threads for unpaced runs (--unpaced): the
// logic thread begins frame N+1 only once the window thread has finished a
// frame that ran logic frame N's commands, and the window thread draws a frame
// only when a logic frame has ended whose commands it has not run. Whatever
// the window reports back (a flash's play end, a load made visible) is then
// seen at the same logic frame in every run, however slow either thread is.
//
// Installed as the pacer's frame gate; a gate of its own (the screenshot
// hold) goes after it. While that one holds the logic thread, the window
// thread draws on without new logic frames, so that the held frame reaches
// the screen.
//
// All waits sleep on a condition variable until the other side says so.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "shell/logic_frame_pacer.h"

class RenderCommandQueue;

// Whether files are being loaded (the program asks its file server). Loads
// take their real time; while one is under way the window keeps to 60 frames
// a second, so that a slow load costs no more frames than in a paced run.
class LoadActivity {
 public:
  virtual ~LoadActivity() = default;
  virtual bool LoadsInFlight() const { return false; }
};

class LockStepFrames final : public LogicFrameGate {
 public:
  // Until the logic thread's first frame has ended (the boot, before it runs)
  // the window thread keeps to 60 frames a second.
  static constexpr std::chrono::microseconds kBootFrame{16667};
  // A window thread that waited this long for a logic frame draws one
  // anyway: the logic thread is busy with something that lasts (a start-up
  // step) and the window stays alive meanwhile. Counted in watchdog_frames.
  static constexpr std::chrono::milliseconds kWindowWatchdog{1000};

  explicit LockStepFrames(const RenderCommandQueue& queue) : queue_(queue) {}

  // The gate asked after this one (null: none). Set before the logic thread runs.
  void SetInnerGate(LogicFrameGate* gate) { inner_ = gate; }
  // What says loads are under way (the default: never). Set before the window
  // thread's first frame; it must outlive its installation.
  void SetLoadActivity(const LoadActivity& loads) { loads_ = &loads; }

  // Logic thread: lets the window run `ended_frame` and sleeps until it has
  // (or Release), then asks the inner gate.
  void AfterFrame(uint64_t ended_frame, const RenderCommandQueue& queue) override;
  bool HoldsAfter(uint64_t ended_frame) const override;

  // Window thread, before its frame: sleeps until there is a logic frame to
  // run, the logic thread is held by the inner gate, or Release.
  void WaitForWindowWork();
  // Window thread, after its frame: `executed_marker` is the queue's executed
  // frame marker (the last logic frame whose commands ran; UINT64_MAX none).
  void WindowFrameDone(uint64_t executed_marker);
  // The window thread stops drawing (the run ends): a waiting logic thread
  // goes on, now and from then on, and the window no longer waits.
  void Release();

  // Window frames drawn because the watchdog ran out.
  uint64_t watchdog_frames() const;

 private:
  static constexpr uint64_t kNone = UINT64_MAX;
  bool _HasWindowWork() const;

  const RenderCommandQueue& queue_;
  LogicFrameGate* inner_ = nullptr;
  static const LoadActivity kNoLoads;
  const LoadActivity* loads_ = &kNoLoads;
  mutable std::mutex lock_;
  std::condition_variable logic_wake_;
  std::condition_variable window_wake_;
  bool engaged_ = false;   // a logic frame has ended
  bool held_ = false;      // the inner gate holds the logic thread
  bool released_ = false;
  uint64_t window_done_ = kNone;  // the last logic frame a finished window frame ran
  uint64_t next_boot_frame_ = 0;  // the engine's microseconds
  uint64_t watchdog_frames_ = 0;
};
