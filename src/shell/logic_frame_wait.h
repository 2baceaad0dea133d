#pragma once
// What a loop of logic frames (a minigame's run, a screen's wait) waits with,
// passed in by its owner. The base returns at once, so a test drives such a
// loop on its own thread without a window thread to hand frames to; the
// game's is the logic thread's end of frame (WaitNextFrame).
class LogicFrameWait {
 public:
  virtual ~LogicFrameWait() = default;
  virtual void WaitNextFrame() {}
};

// The base: no wait.
LogicFrameWait& NoLogicFrameWait();
// The logic thread's end of frame on the program's pacer, queue and services.
LogicFrameWait& GameLogicFrameWait();
