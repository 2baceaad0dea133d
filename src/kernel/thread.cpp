#include "kernel/thread.h"

#include <algorithm>
#include <iterator>
#include <mutex>
#include <new>

#include "kernel/log.h"
#include "platform/thread.h"

namespace {

struct ThreadHook {
  KtThreadHookFunction function;
  void* data;
};

constexpr int32_t kThreadHookSlots = 6;
// Set before the threads that call them start, and only read afterwards.
constinit ThreadHook g_thread_hooks[kThreadHookSlots] = {};

constinit std::atomic<uint32_t> g_primary_thread_id{0};

// The global lock is re-entrant, as the critical section it stands for. It is
// built on first use, so a static constructor elsewhere may take it, and never
// destroyed, so a thread still running at exit may still take it.
std::recursive_mutex& GlobalMutex() {
  alignas(std::recursive_mutex) static unsigned char storage[sizeof(std::recursive_mutex)];
  static std::recursive_mutex* mutex = new (storage) std::recursive_mutex;
  return *mutex;
}

platform::ThreadPriority PriorityFor(int32_t priority_type) {
  if (priority_type < kKtThreadPriorityLowest || priority_type > kKtThreadPriorityTimeCritical) {
    return platform::ThreadPriority::kLowest;
  }
  return static_cast<platform::ThreadPriority>(priority_type);
}

}  // namespace

KtThread::KtThread(const char* name, Callback callback, void* user_data, int32_t hook_type, KtEventHandle* wake_event)
    : wake_event_(wake_event != nullptr ? wake_event : &own_event_),
      shared_event_(wake_event != nullptr ? 1 : 0),
      name_(name),
      hook_type_(hook_type),
      callback_(callback),
      user_data_(user_data) {}

KtThread::KtThread(const char* name, int32_t hook_type, KtEventHandle* wake_event)
    : KtThread(name, nullptr, nullptr, hook_type, wake_event) {}

KtThread::~KtThread() {
  if (started_) {
    stop_ = 1;
    if (!shared_event_) platform::SetEvent(own_event_);
    signal_.WaitUntil([this] { return finished_ != 0; });
    platform::JoinThread(handle_);
    platform::CloseThread(handle_);
    handle_ = nullptr;
  }
  // Only Start makes the own event; a start whose thread could not be made still has one.
  if (!shared_event_ && own_event_ != nullptr) {
    platform::DestroyEvent(own_event_);
    own_event_ = nullptr;
  }
}

void KtThread::Start(int32_t stack_size, int32_t priority_type) {
  if (started_.exchange(1) != 0) return;
  if (!shared_event_) own_event_ = platform::CreateEvent(false, false);
  uint32_t stack = stack_size > 0 ? static_cast<uint32_t>(stack_size) : 0;
  handle_ = platform::CreateSuspendedThread(stack, &KtThread::Entry, this, name_);
  if (handle_ == nullptr) {
    // Nothing will ever set `finished`: count the thread as never started, so
    // that stopping and destroying it do not wait forever.
    KtLog(KtLogLevel::kError, "thread \"%s\" could not be created", name_ != nullptr ? name_ : "");
    started_ = 0;
    return;
  }
  platform::SetThreadPriority(handle_, PriorityFor(priority_type));
  platform::ResumeThread(handle_);
}

int32_t KtThread::Entry(void* self) {
  auto* thread = static_cast<KtThread*>(self);
  thread->thread_id_ = platform::CurrentThreadId();
  KtCallThreadHooks(thread->hook_type_, 0);
  thread->result_ = thread->callback_ != nullptr ? thread->callback_(thread, thread->user_data_) : thread->Run();
  KtCallThreadHooks(thread->hook_type_, 1);
  thread->finished_ = 1;
  // The owner joins the thread before this object goes, so ringing after the
  // flag is safe.
  thread->signal_.Ring();
  return 0;
}

void KtThread::Stop() {
  stop_ = 1;
  if (!started_) return;
  if (!shared_event_) platform::SetEvent(own_event_);
  signal_.WaitUntil([this] { return finished_ != 0; });
}

void KtThread::WaitFinished() {
  // A thread that never ran would never finish.
  if (!started_) return;
  finishing_.store(1, std::memory_order_release);
  platform::WakeEventWaiters(*wake_event_);
  signal_.WaitUntil([this] { return finished_ != 0; });
}

bool KtThread::WaitFinishedFor(int32_t milliseconds) {
  if (!started_) return true;
  return signal_.WaitUntilFor(milliseconds, [this] { return finished_ != 0; });
}

void KtThread::Wake() { platform::SetEvent(*wake_event_); }

bool KtThread::WaitWake(uint32_t milliseconds) {
  if (wake_event_ == nullptr) return false;
  int64_t limit = milliseconds == 0 ? -1 : static_cast<int64_t>(milliseconds);
  return platform::WaitEventOrFlag(*wake_event_, limit, &finishing_) != platform::WaitResult::kFailed;
}

void KtThread::SetReady() {
  ready_ = 1;
  signal_.Ring();
}

void KtThread::WaitReady() {
  signal_.WaitUntil([this] { return IsReady() != 0; });
}

bool KtWaitEvent(KtEventHandle* event, uint32_t milliseconds) {
  if (event == nullptr) return false;
  int64_t limit = milliseconds == 0 ? -1 : static_cast<int64_t>(milliseconds);
  return platform::WaitEvent(*event, limit) != platform::WaitResult::kFailed;
}

// Threads made early (the file server's load thread) may start while the game
// server is still setting the hooks: the table is copied under a lock.
static std::mutex& ThreadHookLock() {
  static std::mutex lock;
  return lock;
}

void KtSetThreadHook(int32_t slot, KtThreadHookFunction function, void* data) {
  if (slot < 0 || slot >= kThreadHookSlots) return;
  std::lock_guard<std::mutex> guard(ThreadHookLock());
  g_thread_hooks[slot] = ThreadHook{function, data};
}

void KtCallThreadHooks(int32_t hook_type, int32_t phase) {
  ThreadHook hooks[kThreadHookSlots];
  {
    std::lock_guard<std::mutex> guard(ThreadHookLock());
    std::copy(std::begin(g_thread_hooks), std::end(g_thread_hooks), hooks);
  }
  for (const ThreadHook& hook : hooks) {
    if (hook.function != nullptr) hook.function(hook_type, phase, hook.data);
  }
}

void KtGlobalLockInit() { GlobalMutex(); }
// The mutex outlives every caller; there is nothing to delete.
void KtGlobalLockDelete() {}
void KtGlobalLock() { GlobalMutex().lock(); }
void KtGlobalUnlock() { GlobalMutex().unlock(); }

void RecordPrimaryThreadId() { g_primary_thread_id = platform::CurrentThreadId(); }
bool IsPrimaryThread() { return platform::CurrentThreadId() == g_primary_thread_id; }
uint32_t KtGetCurrentThreadId() { return platform::CurrentThreadId(); }
