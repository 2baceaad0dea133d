#pragma once
// What the two sound checkers (the sound-effect checker, mode 17, and the
// voice checker, mode 18) share: a logic-thread state machine opened under
// the task root, stepped once a logic frame with the pad's buttons held now,
// whose panels change only through the render commands it posts.
#include <cstdint>

#include "shell/checker_pad.h"

class KtPad;
class KtTask;
class RenderCommandQueue;

class CheckerMode {
 public:
  virtual ~CheckerMode() = default;

  // Set-up: posts the panels' creation (children of `parent`, which may be
  // null outside a task tree). `queue` null: the program's queue.
  virtual void Open(KtTask* parent, RenderCommandQueue* queue) = 0;
  // Leaves at once (the panels' kill is posted); the game mode is not changed.
  virtual void Close() = 0;

  // One logic frame with the pad's buttons held now; true once closed (the
  // next mode, the debug main menu, is then set).
  bool Step(const KtPad* pad) {
    pad_.Update(pad);
    return _Step();
  }
  bool Step(uint32_t held) {
    pad_.Update(held);
    return _Step();
  }

 protected:
  virtual bool _Step() = 0;

  CheckerPad pad_;
};

// A checker mode's body: Open under the task root, then WaitNextFrame and
// one Step with the game server's pad until the checker has closed.
void RunCheckerMode(CheckerMode& checker, KtTask* task_root);
