#pragma once
// Engine threads, the global lock, the thread hooks and the primary thread.
#include <atomic>
#include <cstdint>

#include "kernel/completion.h"

namespace platform {
struct Thread;
struct Event;
}  // namespace platform

using KtEventHandle = platform::Event*;

// Priority types of KtThread::Start.
enum : int32_t {
  kKtThreadPriorityLowest = 0,
  kKtThreadPriorityBelowNormal = 1,
  kKtThreadPriorityNormal = 2,
  kKtThreadPriorityAboveNormal = 3,
  kKtThreadPriorityHighest = 4,
  kKtThreadPriorityTimeCritical = 5,  // any other value runs at the lowest priority
};

// Hook types handed to the thread hooks.
enum : int32_t {
  kKtThreadHookMain = 0,    // "MainThread" and the file server's load thread
  kKtThreadHookWindow = 1,  // the window thread
  kKtThreadHookVideo = 2,   // the video thread
  kKtThreadHookJob = 3,     // job workers of the high, normal and low classes
  kKtThreadHookDraw = 4,    // job workers of the draw class
};

class KtThread {
 public:
  using Callback = int32_t (*)(KtThread* thread, void* user_data);

  // `wake_event` null: the thread makes and owns its own auto-reset event.
  KtThread(const char* name, Callback callback, void* user_data, int32_t hook_type, KtEventHandle* wake_event);
  KtThread(const char* name, int32_t hook_type, KtEventHandle* wake_event);
  KtThread(const KtThread&) = delete;
  KtThread& operator=(const KtThread&) = delete;

  virtual int32_t Run() { return 0; }
  // A running thread is asked to stop and joined. A class that overrides Run
  // must stop its thread in its own destructor, before its part is gone.
  virtual ~KtThread();
  // Sets the stop flag, wakes the own event (a shared one is its owner's to
  // signal) and sleeps until the body has returned.
  virtual void Stop();
  virtual void RequestStop() { stop_ = 1; }
  // From now on every WaitWake of this thread returns at once (a shared
  // event's signal could go to another thread, so the thread gets its own
  // wake) and sleeps until the body has returned; returns at once for a
  // thread that never started.
  virtual void WaitFinished();
  // Sleeps until the body has returned or `milliseconds` have passed (0 or
  // less: looks once); true when it has returned, and for a thread that never
  // started. A thread started but not yet in its body is waited for. Unlike
  // WaitFinished it leaves the thread's waits as they are: the caller asks the
  // thread to stop first, and one that outlives the limit goes on as before.
  bool WaitFinishedFor(int32_t milliseconds);
  virtual void Wake();
  // `milliseconds` 0 waits without limit. True when signalled or timed out,
  // false when the wait failed (also: no event yet, before Start).
  virtual bool WaitWake(uint32_t milliseconds);
  virtual void ClearReady() { ready_ = 0; }
  virtual void SetReady();
  virtual int32_t IsReady() { return ready_; }
  // Sleeps until the ready flag is set.
  virtual void WaitReady();

  // Creates the thread suspended, gives it its priority type and resumes it.
  // `stack_size` 0 (or less) takes the system default. A second call does
  // nothing. When the thread cannot be made, the object stays not started.
  void Start(int32_t stack_size, int32_t priority_type);
  void StartBelowNormal(int32_t stack_size) { Start(stack_size, kKtThreadPriorityBelowNormal); }
  void StartHighest(int32_t stack_size) { Start(stack_size, kKtThreadPriorityHighest); }
  void StartLowest(int32_t stack_size) { Start(stack_size, kKtThreadPriorityLowest); }
  void StartNormal(int32_t stack_size) { Start(stack_size, kKtThreadPriorityNormal); }

  const char* name() const { return name_; }
  uint32_t thread_id() const { return thread_id_; }
  int32_t hook_type() const { return hook_type_; }
  int32_t result() const { return result_; }
  bool stop_requested() const { return stop_ != 0; }
  bool finished() const { return finished_ != 0; }
  bool started() const { return started_ != 0; }
  platform::Thread* handle() const { return handle_; }

 private:
  static int32_t Entry(void* self);

  platform::Thread* handle_ = nullptr;
  std::atomic<uint32_t> thread_id_{0};
  KtEventHandle* wake_event_;
  KtEventHandle own_event_ = nullptr;
  int32_t shared_event_;
  const char* name_;
  int32_t hook_type_;
  Callback callback_ = nullptr;
  void* user_data_ = nullptr;
  int32_t result_ = 0;
  // Flags polled across threads.
  std::atomic<int32_t> stop_{0};
  std::atomic<int32_t> finished_{0};
  std::atomic<int32_t> started_{0};
  std::atomic<int32_t> ready_{1};
  // Set by WaitFinished: this thread's own wake, beside its (maybe shared) event.
  std::atomic<int32_t> finishing_{0};
  // Rung when the body returns and when the ready flag is set.
  KtCompletion signal_;
};

// Waits on any event; `milliseconds` 0 waits without limit. True when signalled
// or timed out, false when the wait failed.
bool KtWaitEvent(KtEventHandle* event, uint32_t milliseconds);

using KtThreadHookFunction = void (*)(int32_t hook_type, int32_t phase, void* data);
// Six slots (0-5; others are ignored), called in order around every engine
// thread's body. Set them before the threads that call them start.
void KtSetThreadHook(int32_t slot, KtThreadHookFunction function, void* data);
// Phase 0 at the start of a thread body, 1 at its end.
void KtCallThreadHooks(int32_t hook_type, int32_t phase);

// The global lock is re-entrant. Init and Delete are kept for the module table;
// the lock works before Init and after Delete.
void KtGlobalLockInit();
void KtGlobalLockDelete();
void KtGlobalLock();
void KtGlobalUnlock();

void RecordPrimaryThreadId();
bool IsPrimaryThread();
uint32_t KtGetCurrentThreadId();
