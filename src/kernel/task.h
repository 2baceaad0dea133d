#pragma once
// The task tree: every object that lives across frames is a KtTask owned by the
// task server. Each of the eight phases has a hook before and after the task's
// children, in two variants (with the pass number, and without). A hook that a
// class leaves alone sets its bit in the skip word the first time it runs, and
// the walk never calls it again for that task.
#include <cstdint>

class KtTaskServer;
struct KtEnv;

// State word bits.
enum : uint32_t {
  kKtTaskDead = 0x40000000,
  kKtTaskPhase1Off = 0x1,
  kKtTaskPhase2Off = 0x2,
  kKtTaskPhase3Off = 0x4,  // phases 3, 5, 6, 7 and 8
  kKtTaskPhase4Off = 0x8,
  kKtTaskPhase1ChildrenOff = 0x10,
  kKtTaskPhase2ChildrenOff = 0x20,
  kKtTaskPhase3ChildrenOff = 0x40,  // phases 3, 5, 6, 7 and 8
  kKtTaskPhase4ChildrenOff = 0x80,
  // The update phases 1, 2 and 4; drawing (phase 3) still reaches the children.
  kKtTaskChildUpdatesOff = kKtTaskPhase1ChildrenOff | kKtTaskPhase2ChildrenOff | kKtTaskPhase4ChildrenOff,
};

class KtTask {
 public:
  // Appends the task as the last child of `parent`, which must not be null
  // (a task made with a null parent stays outside every tree).
  KtTask(KtTask* parent, const char* name);
  // Appends the task as the last top-level task of `server`.
  KtTask(KtTaskServer* server, const char* name);
  // Unlinks the task from its siblings; its children are not touched.
  virtual ~KtTask();
  KtTask(const KtTask&) = delete;
  KtTask& operator=(const KtTask&) = delete;

  // Deletes the task (the end-of-frame deletion pass and DestroyNow call it).
  virtual void Release();

  virtual void PrePhase1(int32_t pass);
  virtual void PrePhase1();
  virtual void PostPhase1(int32_t pass);
  virtual void PostPhase1();
  virtual void PrePhase2(int32_t pass);
  virtual void PrePhase2();
  virtual void PostPhase2(int32_t pass);
  virtual void PostPhase2();
  virtual void PrePhase3(int32_t pass);
  virtual void PrePhase3();
  virtual void PostPhase3(int32_t pass);
  virtual void PostPhase3();
  virtual void PrePhase4(int32_t pass);
  virtual void PrePhase4();
  virtual void PostPhase4(int32_t pass);
  virtual void PostPhase4();
  // True from the second deletion pass after the death on.
  virtual bool CanDelete();
  virtual void PrePhase5(int32_t pass);
  virtual void PrePhase5();
  virtual void PostPhase5(int32_t pass);
  virtual void PostPhase5();
  virtual void PrePhase6(int32_t pass);
  virtual void PrePhase6();
  virtual void PostPhase6(int32_t pass);
  virtual void PostPhase6();
  virtual void PrePhase7(int32_t pass);
  virtual void PrePhase7();
  virtual void PostPhase7(int32_t pass);
  virtual void PostPhase7();
  virtual void PrePhase8(int32_t pass);
  virtual void PrePhase8();
  virtual void PostPhase8(int32_t pass);
  virtual void PostPhase8();

  // Sets the dead bit: every walk skips the task and its subtree from now on,
  // and the deletion passes free it.
  void Kill() { state_ |= kKtTaskDead; }
  // Dead bit, then the children at once (last to first), then Release.
  void DestroyNow();
  void DestroyChildrenNow();
  // Depth first, the task itself first; the first task with the serial id, or null.
  KtTask* FindBySerial(int32_t serial_id);
  // The same, but null when the task found is dead.
  KtTask* FindLiveBySerial(int32_t serial_id);
  // Counts one more deletion pass on the subtree; true when every task in it may go.
  bool IsSubtreeDeletable();

  KtTask* GetPrevious() const { return previous_; }
  KtTask* GetNext() const { return next_; }
  KtTask* GetFirstChild() const { return first_child_; }
  KtTask* GetParent() const { return parent_; }
  const char* GetName() const { return name_; }
  int32_t GetSerialId() const { return serial_id_; }
  uint32_t GetStateWord() const { return state_; }
  uint32_t GetSkipWord() const { return skip_; }
  int32_t GetDeathCounter() const { return death_counter_; }
  bool IsDead() const { return (state_ & kKtTaskDead) != 0; }

  void AddSkipBits(uint32_t bits) { skip_ |= bits; }
  void SetStateBits(uint32_t bits) { state_ |= bits; }
  int32_t HasStateBits(uint32_t bits) const { return (state_ & bits) == bits ? 1 : 0; }
  void ClearStateBits(uint32_t bits) { state_ &= ~bits; }
  void SuspendChildUpdates() { state_ |= kKtTaskChildUpdatesOff; }
  void ResumeChildUpdates() { state_ &= ~uint32_t(kKtTaskChildUpdatesOff); }
  int32_t AreChildUpdatesSuspended() const { return HasStateBits(kKtTaskChildUpdatesOff); }

 private:
  friend struct _ktTaskWalk;
  friend class KtTaskServer;

  KtTask* previous_ = nullptr;  // previous sibling; the parent for a first child; null for the first top-level task
  KtTask* next_ = nullptr;
  KtTask* first_child_ = nullptr;
  KtTask* parent_ = nullptr;
  const char* name_ = nullptr;  // not copied
  int32_t serial_id_ = 0;
  uint32_t state_ = 0;
  uint32_t skip_ = 0;          // not-overridden bits of the hooks
  int32_t death_counter_ = 0;  // deletion passes since the task or an ancestor died
};

// The root of the frame's drawing: its phase-3 (and 5-8) hooks bracket the
// subtree's drawing with a push and a pop of the render environment's state.
class KtTaskRoot : public KtTask {
 public:
  KtTaskRoot(KtTaskServer* server, const char* name, int32_t clear_color, int32_t clear_depth);

  using KtTask::PostPhase3;
  using KtTask::PostPhase5;
  using KtTask::PostPhase6;
  using KtTask::PostPhase7;
  using KtTask::PostPhase8;
  using KtTask::PrePhase3;
  using KtTask::PrePhase5;
  using KtTask::PrePhase6;
  using KtTask::PrePhase7;
  using KtTask::PrePhase8;
  void PrePhase3() override;
  void PostPhase3() override;
  void PrePhase5() override;
  void PostPhase5() override;
  void PrePhase6() override;
  void PostPhase6() override;
  void PrePhase7() override;
  void PostPhase7() override;
  void PrePhase8() override;
  void PostPhase8() override;

  virtual void DrawPhase5(KtEnv* env);
  virtual void DrawPhase6(KtEnv* env);
  virtual void DrawPhase7(KtEnv* env);
  virtual void DrawPhase8(KtEnv* env);
  // Render targets, the "RENDER" pass node, and a clear when a flag asks for one.
  virtual void DrawPhase3(KtEnv* env);

  void SetEnabled(int32_t enabled) { enabled_ = enabled; }
  void SetClearColor(int32_t clear_color) { clear_color_ = clear_color; }
  void SetClearDepth(int32_t clear_depth) { clear_depth_ = clear_depth; }
  int32_t GetEnabled() const { return enabled_; }
  int32_t GetClearColor() const { return clear_color_; }
  int32_t GetClearDepth() const { return clear_depth_; }

 private:
  // Pushes the calling thread's render state; returns its environment.
  KtEnv* _PushState();
  void _PopState();

  int32_t enabled_ = 1;
  int32_t clear_color_ = 0;
  int32_t clear_depth_ = 0;
};

// The walk of phase `phase` (1-8) over the sibling list that starts at `first`,
// with the hooks that take no argument, or those that take the pass number.
void KtTaskWalkPhase(KtTask* first, int32_t phase);
void KtTaskWalkPhase(KtTask* first, int32_t phase, int32_t pass);
// The deletion walk over the sibling list that starts at `first`, from its last
// task back to `first`; `inherited` says an ancestor is dead.
void KtTaskDeleteWalk(KtTask* first, bool inherited);
