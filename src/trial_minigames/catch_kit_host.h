#pragma once
// What the catch kit's holders work on besides their own tasks: the parent of
// the tasks they create on the window thread, and the sound cue that must
// start with a frame's drawing. The base creates parentless tasks (which the
// holders' release commands delete themselves) and plays nothing; the game's
// host hangs the tasks under the task root and posts the cue.
#include "trial_minigames/catch_draw_stage.h"

class KtTask;

class CatchKitHost {
 public:
  virtual ~CatchKitHost() = default;
  // Window thread: the parent of a new task; null keeps it outside the tree.
  virtual KtTask* GetTaskParent() { return nullptr; }
  // Window thread: where the tasks draw (the host outlives its tasks).
  virtual CatchDrawStage& GetDrawStage() { return NoCatchDrawStage(); }
  // Logic thread: the cue plays with the window thread's next frame.
  virtual void PostSe(const char* /*cue*/) {}
  // Logic thread: stops a cue at the window thread's next frame.
  virtual void PostStopSe(const char* /*cue*/) {}
};
