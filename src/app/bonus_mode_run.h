#pragma once
// Modes 3 and 4, the bonus modes (the board game, the dungeon RPG): the mode's
// root task (bonus/framework) runs until its main task has finished; then the
// root is deleted, the kill of the mode task posted, and the mode ends only
// once the engine has freed the task (at least two frames later: the task
// server frees a dead task on its second deletion pass), so nothing of the
// mode is left in the tree when the title comes back with its cursor on the
// mode's entry.
#include <cstdint>

#include "app/mode_run_loop.h"

class RscRootTask;

// What a bonus mode asks of the window thread's task tree; a seam for tests.
class BonusModeHost {
 public:
  virtual ~BonusModeHost() = default;
  // The mode task's serial id, 0 until the window thread has made it.
  virtual int32_t ModeTaskSerial() = 0;
  virtual void PostModeTaskKill() = 0;
  // Whether the task tree still holds the task (the answer may be a frame old).
  virtual bool ModeTaskExists(int32_t serial) = 0;
};

// The host over the mode run loop's task and its posted task lookup.
class ModeTaskTreeHost : public BonusModeHost {
 public:
  int32_t ModeTaskSerial() override { return CurrentModeTaskSerial(); }
  void PostModeTaskKill() override { ::PostModeTaskKill(); }
  bool ModeTaskExists(int32_t serial) override { return ::ModeTaskExists(serial); }
};

class BonusModeRun {
 public:
  // Frames the run waits for a mode task that was never made before it ends
  // without it (ten seconds: the window thread makes it in its next frame).
  static constexpr int32_t kTaskWaitFrames = 600;

  // `mode`: 3 (board game) or 4 (dungeon RPG). `create_root` null: the mode's
  // own root (CreateSuccessRootTask / CreateRpgRootTask).
  BonusModeRun(int32_t mode, BonusModeHost& host, RscRootTask* (*create_root)() = nullptr);
  // Deletes a root still running (the program quit) and releases the tables.
  ~BonusModeRun();
  BonusModeRun(const BonusModeRun&) = delete;
  BonusModeRun& operator=(const BonusModeRun&) = delete;

  // Before the mode task is posted: the board game's tables (mode 3), the root.
  void Start();
  // One logic frame; true once the next mode (the title) is set.
  bool Step();

  bool HasRoot() const { return root_ != nullptr; }

 private:
  enum class Phase { kRunning, kKilling, kWaitingForFree, kDone };
  void _EndRoot();

  int32_t mode_;
  BonusModeHost& host_;
  RscRootTask* (*create_root_)();
  RscRootTask* root_ = nullptr;
  Phase phase_ = Phase::kRunning;
  int32_t serial_ = 0;
  int32_t task_wait_ = 0;
};

// Window thread, the mode task's phase-3 hook: the running root's Draw, when there is one.
void DrawBonusModeRoot();
// Mode 3's `SuccessTask` or mode 4's `RpgTask`: marker tasks whose phase-3
// hook is DrawBonusModeRoot.
const ModeTaskKind& BonusModeTaskKind(int32_t mode);
