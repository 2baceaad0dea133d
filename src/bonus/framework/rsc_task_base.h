#pragma once
// A task of the bonus-mode framework: the main task of a bonus mode (the
// dungeon RPG's, the board game's) and, later, the tasks under it. The root
// task (rsc_root_task.h) runs the main task's operations under its lock: the
// steps on the logic thread, Draw on the window thread.
#include <cstdint>

class RscTaskBase {
 public:
  RscTaskBase() = default;
  virtual ~RscTaskBase() = default;
  RscTaskBase(const RscTaskBase&) = delete;
  RscTaskBase& operator=(const RscTaskBase&) = delete;

  // Logic thread, once a frame each, in this order.
  virtual void Step() {}
  virtual void Update() {}
  virtual void PostUpdate() {}
  // Window thread, from the mode task's phase-3 hook.
  virtual void Draw() {}
  // 1 once the mode is over (the runner then deletes the root).
  virtual int32_t IsFinished() const = 0;
};
