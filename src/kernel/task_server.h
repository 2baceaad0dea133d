#pragma once
// The owner of the task tree: numbers tasks, keeps the top-level list,
// dispatches the phase walks the frame asks for (phases 1-4) and runs the
// end-of-frame deletion pass. Window thread only.
#include <cstdint>

#include "kernel/weak_singleton.h"

class KtTask;

class KtTaskServer : public KtInterfaceWeakSingleton<KtTaskServer> {
 public:
  KtTaskServer() = default;
  // Destroys every top-level task at once, first to last.
  ~KtTaskServer() override;

  // Nothing while the tree is empty; otherwise one file-server pass, then the
  // walk of the phase over the top-level list.
  virtual void RunPhase1(int32_t pass);
  virtual void RunPhase1();
  virtual void RunPhase2(int32_t pass);
  virtual void RunPhase2();
  virtual void RunPhase3(int32_t pass);
  virtual void RunPhase3();
  virtual void RunPhase4(int32_t pass);
  virtual void RunPhase4();
  // Phases 5 to 8 are never dispatched.
  virtual void RunPhase5(int32_t) {}
  virtual void RunPhase5() {}
  virtual void RunPhase6(int32_t) {}
  virtual void RunPhase6() {}
  virtual void RunPhase7(int32_t) {}
  virtual void RunPhase7() {}
  virtual void RunPhase8(int32_t) {}
  virtual void RunPhase8() {}

  // The end-of-frame deletion pass: a task goes on the second pass after its
  // (or an ancestor's) death. Releases made meanwhile are deferred.
  void DeleteDeadTasks();
  // The serial id of the next task (the first is 1).
  int32_t NextSerial() { return ++serial_counter_; }
  // Sets the dead bit of every top-level task; the deletion passes take their subtrees with them.
  void KillAll();

  // 1-4 during a phase walk, 5 during the deletion pass, else 0.
  int32_t GetCurrentPhase() const { return current_phase_; }
  void SetCurrentPhase(int32_t phase) { current_phase_ = phase; }
  KtTask* GetFirstTask() const { return first_task_; }

 private:
  friend class KtTask;
  template <class Walk>
  void _Dispatch(int32_t phase, Walk walk);

  int32_t current_phase_ = 0;
  int32_t serial_counter_ = 0;
  KtTask* first_task_ = nullptr;
};

// The same getters on the server instance (0 and null while there is none).
int32_t KtTaskGetCurrentPhase();
KtTask* KtTaskGetFirstTask();
// With a task: the search of KtTask::FindBySerial (resp. FindLiveBySerial) on
// it; with null: over each top-level task's subtree in order.
KtTask* KtTaskFindBySerial(int32_t serial_id, KtTask* task);
KtTask* KtTaskFindLiveBySerial(int32_t serial_id, KtTask* task);
