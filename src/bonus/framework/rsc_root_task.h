#pragma once
// The root of a bonus mode (the dungeon RPG, the board game): it sets the
// framework up on its first step, then makes the mode's main task through its
// factory and runs the main task's operations, each under the root's lock, so
// that the window thread's Draw never meets a step half done.
//
// The mode runner owns the root: it calls Step, Update and PostUpdate once a
// logic frame, deletes the root once IsFinished says so, and the mode task
// calls Draw from its phase-3 hook while the root exists.
#include <cstdint>
#include <memory>
#include <mutex>

#include "bonus/framework/rsc_task_base.h"
#include "bonus/framework/rsc_task_factory.h"

struct RscSaveData;

class RscRootTask {
 public:
  explicit RscRootTask(RscTaskFactory factory);
  ~RscRootTask();
  RscRootTask(const RscRootTask&) = delete;
  RscRootTask& operator=(const RscRootTask&) = delete;

  // The first call sets the framework up (the bonus block of the save image
  // copied in); any call without a main task makes one; then the main task's Step.
  void Step();
  void Update();
  void PostUpdate();
  // Window thread.
  void Draw();
  // 0 while there is no main task, else the main task's answer; 1 when the
  // factory made none (the mode cannot run).
  int32_t IsFinished() const;

  bool IsSetUp() const;
  bool HasMainTask() const;
  // The mode's copy of the bonus save data (null before the set-up, or when
  // the heap had no room for it).
  RscSaveData* GetSaveData() const { return save_data_.get(); }

 private:
  struct _SaveDataFree {
    void operator()(RscSaveData* save_data) const;
  };

  mutable std::mutex lock_;
  RscTaskFactory factory_;
  std::unique_ptr<RscTaskBase> main_task_;
  std::unique_ptr<RscSaveData, _SaveDataFree> save_data_;
  bool set_up_ = false;
  bool no_main_task_ = false;
};
