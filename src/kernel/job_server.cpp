#include "kernel/job_server.h"

#include <new>

#include "kernel/heap.h"
#include "kernel/log.h"
#include "kernel/timer.h"
#include "platform/address_wait.h"
#include "platform/thread.h"

namespace {

struct WorkerClassInfo {
  const char* thread_name;
  int32_t priority_type;
  int32_t hook_type;
};

constexpr WorkerClassInfo kWorkerClasses[kKtJobClassCount] = {
    {"kt_job_cpu_thread_high", kKtThreadPriorityHighest, kKtThreadHookJob},
    {"kt_job_cpu_thread_normal", kKtThreadPriorityNormal, kKtThreadHookJob},
    {"kt_job_cpu_thread_low", kKtThreadPriorityLowest, kKtThreadHookJob},
    {"kt_job_cpu_thread_draw", kKtThreadPriorityBelowNormal, kKtThreadHookDraw},
};

constexpr uint32_t kCoreMask = 0x111111;
constexpr int32_t kWorkerStackSize = 0x40000;
// EndFrame wakes the classes in this order.
constexpr int32_t kEndFrameWakeOrder[kKtJobClassCount] = {kKtJobClassHigh, kKtJobClassNormal, kKtJobClassDraw,
                                                          kKtJobClassLow};
// A wait for a ticket watches it this many times (about a microsecond of
// pause instructions) before it sleeps.
constexpr int32_t kWaitSpinChecks = 64;

// WaitGroup collects this many tickets per pass under the push lock.
constexpr int32_t kGroupBatch = 64;

bool ValidKind(int32_t kind) { return kind == kKtJobKindImmediate || kind == kKtJobKindDeferred; }
bool ValidClass(int32_t job_class) { return job_class >= 0 && job_class < kKtJobClassCount; }

template <typename T>
T Clamp(T value, T low, T high) {
  return value < low ? low : (value > high ? high : value);
}

}  // namespace

// ---------------------------------------------------------------------------
// Events

void KtEvent::Create(KtEventHandle* slot) {
  if (slot != nullptr) *slot = platform::CreateEvent(false, false);
}

void KtEvent::Set(KtEventHandle* slot) {
  if (slot != nullptr && *slot != nullptr) platform::SetEvent(*slot);
}

void KtEvent::Close(KtEventHandle* slot) {
  if (slot == nullptr || *slot == nullptr) return;
  platform::DestroyEvent(*slot);
  *slot = nullptr;
}

// ---------------------------------------------------------------------------
// Worker classes

_ktJobServerExecCpuThread::_ktJobServerExecCpuThread(KtJobServer* server, int32_t job_class)
    : server_(server), class_(job_class) {
  KtEvent::Create(&event_);
}

_ktJobServerExecCpuThread::~_ktJobServerExecCpuThread() {
  // All threads are asked first, then let up together from their sleep.
  for (KtThread* thread : threads_) {
    if (thread != nullptr) thread->RequestStop();
  }
  wake_tokens_.fetch_add(kKtJobThreadsPerClass, std::memory_order_seq_cst);
  platform::WakeByAddress(&wake_tokens_, kKtJobThreadsPerClass);
  for (KtThread*& thread : threads_) {
    if (thread == nullptr) continue;
    thread->WaitFinished();
    delete thread;
    thread = nullptr;
  }
  KtEvent::Close(&event_);
}

void _ktJobServerExecCpuThread::StartThreads(uint32_t core_mask, int32_t max_threads) {
  const WorkerClassInfo& info = kWorkerClasses[class_];
  int32_t started = 0;
  for (int32_t i = 0; i < kKtJobThreadsPerClass && started < max_threads; ++i) {
    if (((core_mask >> (4 * i)) & 1) == 0 || threads_[i] != nullptr) continue;
    auto* thread = new KtThread(info.thread_name, &JobWorkerProc, this, info.hook_type, &event_);
    if (thread == nullptr) {
      KtLog(KtLogLevel::kError, "%s: no memory for the thread object", info.thread_name);
      break;
    }
    thread->Start(kWorkerStackSize, info.priority_type);
    threads_[i] = thread;
    ++started;
  }
}

int32_t _ktJobServerExecCpuThread::thread_count() const {
  int32_t count = 0;
  for (KtThread* thread : threads_) count += thread != nullptr && thread->started() ? 1 : 0;
  return count;
}

void _ktJobServerExecCpuThread::WakeWorkers(int32_t count) {
  const int32_t threads = thread_count();
  if (count > threads) count = threads;
  if (count <= 0) return;
  // At most one wake a worker stays handed out: more would only send the
  // workers that take them looking at empty rings.
  uint32_t tokens = wake_tokens_.load(std::memory_order_relaxed);
  uint32_t wanted;
  do {
    wanted = tokens + uint32_t(count);
    if (wanted > uint32_t(threads)) wanted = uint32_t(threads);
    if (wanted <= tokens) return;
  } while (!wake_tokens_.compare_exchange_weak(tokens, wanted, std::memory_order_seq_cst));
  // Pairs with the fence in SleepUntilWoken: either this sees the sleeper,
  // or the sleeper sees the wakes. With nobody asleep the next worker to look
  // for sleep takes a wake and searches again; no system call is made.
  std::atomic_thread_fence(std::memory_order_seq_cst);
  if (sleepers_.load(std::memory_order_relaxed) != 0) platform::WakeByAddress(&wake_tokens_, int32_t(wanted - tokens));
}

void _ktJobServerExecCpuThread::SleepUntilWoken(const KtThread* thread) {
  for (;;) {
    uint32_t tokens = wake_tokens_.load(std::memory_order_acquire);
    if (tokens != 0) {
      if (wake_tokens_.compare_exchange_weak(tokens, tokens - 1, std::memory_order_acq_rel)) return;
      continue;
    }
    // Checked after the tokens were read as none: a stop asked after this
    // check hands out its wakes after it too, so the sleep below sees them.
    if (thread->stop_requested()) return;
    sleepers_.fetch_add(1, std::memory_order_seq_cst);
    std::atomic_thread_fence(std::memory_order_seq_cst);
    // The longest sleep the call takes; a return without a wake only looks
    // again. It returns at once when a wake came after the load above.
    platform::WaitOnAddress(&wake_tokens_, 0, 0xFFFFFFFFu);
    sleepers_.fetch_sub(1, std::memory_order_relaxed);
  }
}

void _ktJobServerExecCpuThread::WakeForJob() {
  // Pairs with the fence in StopSearchingAndSleep (either this sees the
  // searching worker, or that worker sees the job just queued) and with the
  // one after a worker's job ends (either this sees it still running, or it
  // looks at the rings after this job was queued).
  std::atomic_thread_fence(std::memory_order_seq_cst);
  if (searching_.load(std::memory_order_relaxed) != 0) return;
  if (wake_pending_.load(std::memory_order_acquire)) return;
  if (waiter_sleeps_.load(std::memory_order_seq_cst) == 0 && _RunningWorkersCover()) return;
  if (wake_pending_.exchange(true, std::memory_order_acq_rel)) return;
  Wake();
}

bool _ktJobServerExecCpuThread::_RunningWorkersCover() const {
  const int64_t queued = server_->queued(class_);
  if (queued <= 0) return true;
  const uint64_t now = GetTimeMicroseconds();
  int64_t room = 0;
  for (const std::atomic<uint64_t>& start_time : job_start_) {
    const uint64_t start = start_time.load(std::memory_order_seq_cst);
    if (start == 0) continue;
    const uint64_t elapsed = now > start ? now - start : 0;
    if (elapsed < kKtJobWakeWorthMicroseconds) room += int64_t(kKtJobWakeWorthMicroseconds - elapsed);
  }
  return room > 0 && queued * int64_t(mean_us_.load(std::memory_order_relaxed)) <= room;
}

void _ktJobServerExecCpuThread::BeginWaiterSleep() {
  waiter_sleeps_.fetch_add(1, std::memory_order_seq_cst);
  std::atomic_thread_fence(std::memory_order_seq_cst);
  if (server_->queued(class_) > 0) WakeForJob();
}

void _ktJobServerExecCpuThread::NoteJobStart(int32_t worker, uint64_t now) {
  if (worker < 0 || worker >= kKtJobThreadsPerClass) return;
  job_start_[worker].store(now != 0 ? now : 1, std::memory_order_seq_cst);
}

void _ktJobServerExecCpuThread::NoteJobEnd(int32_t worker, uint64_t microseconds) {
  if (worker < 0 || worker >= kKtJobThreadsPerClass) return;
  job_start_[worker].store(0, std::memory_order_seq_cst);
  // A mean over the last several jobs; the workers' updates may race, which
  // only loses a sample.
  const uint32_t mean = mean_us_.load(std::memory_order_relaxed);
  const uint32_t sample = microseconds > 1000000 ? 1000000u : uint32_t(microseconds);
  mean_us_.store(sample >= mean ? mean + (sample - mean + 7) / 8 : mean - (mean - sample) / 8,
                 std::memory_order_relaxed);
}

int32_t _ktJobServerExecCpuThread::TakeWorkerNumber() {
  const int32_t number = worker_numbers_.fetch_add(1, std::memory_order_relaxed);
  return number < kKtJobThreadsPerClass ? number : -1;
}

void _ktJobServerExecCpuThread::StartSearching() {
  searching_.fetch_add(1, std::memory_order_seq_cst);
  // The wake this worker came up for (if any) has been answered: the next
  // push with nobody searching sets another.
  wake_pending_.store(false, std::memory_order_seq_cst);
}

bool _ktJobServerExecCpuThread::StopSearchingAndSleep() {
  searching_.fetch_sub(1, std::memory_order_seq_cst);
  std::atomic_thread_fence(std::memory_order_seq_cst);
  if (!server_->HasQueuedJob(kKtJobKindImmediate, class_) && !server_->HasQueuedJob(kKtJobKindDeferred, class_))
    return true;
  searching_.fetch_add(1, std::memory_order_seq_cst);
  return false;
}

int32_t JobWorkerProc(KtThread* thread, void* class_object) {
  auto* worker_class = static_cast<_ktJobServerExecCpuThread*>(class_object);
  KtJobServer* server = worker_class->server();
  const int32_t job_class = worker_class->job_class();
  const int32_t worker = worker_class->TakeWorkerNumber();
  while (!thread->stop_requested()) {
    worker_class->SleepUntilWoken(thread);
    // One wake may stand for several pushes (a push wakes nobody while a
    // worker is searching, or while its poster holds the wakes). Keep taking until
    // the rings are empty, and hand a wake on while more is queued, so a
    // burst reaches the workers of the class one after another instead of
    // being drained by the first.
    worker_class->StartSearching();
    for (;;) {
      if (thread->stop_requested()) {
        worker_class->StopSearching();
        break;
      }
      bool more = false;
      KtJobSlot* slot = server->TakeQueued(job_class, &more);
      if (slot == nullptr) {
        if (worker_class->StopSearchingAndSleep()) break;
        continue;
      }
      // Counted as running before the searching count drops, so that a push
      // in between sees a worker that will look at the rings again.
      const uint64_t start = GetTimeMicroseconds();
      worker_class->NoteJobStart(worker, start);
      worker_class->StopSearching();
      if (more) worker_class->WakeForJob();
      server->RunSlot(slot);
      worker_class->StartSearching();
      const uint64_t end = GetTimeMicroseconds();
      worker_class->NoteJobEnd(worker, end > start ? end - start : 0);
    }
  }
  return 0;
}

// ---------------------------------------------------------------------------
// Server

KtJobServer::KtJobServer(const KtJobServerParameters* parameters) {
  const KtJobServerParameters record = parameters != nullptr ? *parameters : KtJobServerParameters();
  slot_count_ = Clamp<int32_t>(record.slot_count, 1, 0x10000);
  sync_size_ = Clamp<int32_t>(record.sync_size, 1, 0x1000000);
  pool_size_ = Clamp<int32_t>(record.function_call_pool_size, 0, 0x100000);
  threads_per_class_ = Clamp<int32_t>(record.threads_per_class, 1, kKtJobThreadsPerClass);

  KtHeapState& heap = KtHeap::GetHeapTable()[kKtHeapKernel];
  const uint64_t slot_bytes = sizeof(KtJobSlot) * static_cast<uint64_t>(slot_count_);
  const uint64_t ring_bytes = sizeof(std::atomic<KtJobSlot*>) * kKtJobRingCount * static_cast<uint64_t>(slot_count_);
  const uint64_t sync_bytes = sizeof(KtJobSyncEntry) * 2 * static_cast<uint64_t>(sync_size_);
  void* slot_block = heap.Alloc(slot_bytes, 16, kKtHeapBack, "_ktJobServerJobStack");
  void* ring_block = heap.Alloc(ring_bytes, 16, kKtHeapBack, "_ktJobServerJobWaitStack");
  void* sync_block = heap.Alloc(sync_bytes, 16, kKtHeapBack, "_ktJobServerJobSyncStack");
  void* pool_block = pool_size_ > 0 ? heap.Alloc(sizeof(KtJobFunctionCall*) * static_cast<uint64_t>(pool_size_), 16,
                                                 kKtHeapBack, "_ktJobServerFunctionCallStack")
                                    : nullptr;
  if (slot_block == nullptr || ring_block == nullptr || sync_block == nullptr ||
      (pool_size_ > 0 && pool_block == nullptr)) {
    // Without its tables the server runs every job at once on the pushing thread.
    KtLog(KtLogLevel::kError, "job server: the Kernel heap cannot hold the job tables");
    KtHeapFree(slot_block);
    KtHeapFree(ring_block);
    KtHeapFree(sync_block);
    KtHeapFree(pool_block);
    pool_size_ = 0;
    return;
  }

  slots_ = static_cast<KtJobSlot*>(slot_block);
  for (int32_t i = 0; i < slot_count_; ++i) new (&slots_[i]) KtJobSlot;
  rings_ = static_cast<std::atomic<KtJobSlot*>*>(ring_block);
  for (int64_t i = 0; i < static_cast<int64_t>(kKtJobRingCount) * slot_count_; ++i) {
    new (&rings_[i]) std::atomic<KtJobSlot*>(nullptr);
  }
  sync_[0] = static_cast<KtJobSyncEntry*>(sync_block);
  sync_[1] = sync_[0] + sync_size_;

  pool_ = static_cast<KtJobFunctionCall**>(pool_block);
  // The pooled jobs live beside their table, in the Kernel heap as well.
  if (pool_size_ > 0) {
    pool_jobs_ = static_cast<KtJobFunctionCall*>(heap.Alloc(
        sizeof(KtJobFunctionCall) * static_cast<uint64_t>(pool_size_), 16, kKtHeapBack, "KtJobFunctionCall"));
    if (pool_jobs_ == nullptr) {
      KtLog(KtLogLevel::kWarning, "job server: no room for the function-call jobs; calls run at once");
      pool_size_ = 0;
    }
    for (int32_t i = 0; i < pool_size_; ++i) pool_[i] = new (&pool_jobs_[i]) KtJobFunctionCall;
  }
}

KtJobServer::~KtJobServer() {
  for (auto& entry : classes_) delete entry.exchange(nullptr, std::memory_order_acq_rel);
  if (usable()) {
    // The workers are gone: whatever is still queued runs here, so that no
    // ticket stays pending and no job's destructor waits forever.
    for (int32_t job_class = 0; job_class < kKtJobClassCount; ++job_class) {
      for (int32_t ring_kind = 0; ring_kind < kKtJobRingKindCount; ++ring_kind) {
        for (;;) {
          KtJobSlot* slot;
          {
            std::lock_guard<std::mutex> lock(ring_lock_);
            slot = _TakeFromRing(ring_kind, job_class);
          }
          if (slot == nullptr) break;
          RunSlot(slot);
        }
      }
    }
  }
  for (int32_t i = 0; i < pool_size_; ++i) pool_[i]->~KtJobFunctionCall();
  _FreeBlocks();
}

void KtJobServer::_FreeBlocks() {
  if (slots_ != nullptr) {
    for (int32_t i = 0; i < slot_count_; ++i) slots_[i].~KtJobSlot();
    KtHeapFree(slots_);
    slots_ = nullptr;
  }
  if (rings_ != nullptr) {
    using RingEntry = std::atomic<KtJobSlot*>;
    for (int64_t i = 0; i < static_cast<int64_t>(kKtJobRingCount) * slot_count_; ++i) {
      rings_[i].~RingEntry();
    }
    KtHeapFree(rings_);
    rings_ = nullptr;
  }
  KtHeapFree(sync_[0]);
  sync_[0] = sync_[1] = nullptr;
  KtHeapFree(pool_);
  pool_ = nullptr;
  KtHeapFree(pool_jobs_);
  pool_jobs_ = nullptr;
  pool_size_ = 0;
}

uint32_t KtJobServer::NextSerial() {
  uint32_t current = serial_.load(std::memory_order_relaxed);
  uint32_t next;
  do {
    next = current + 1;
    if (next == 0) next = 1;  // a ticket is never 0
  } while (!serial_.compare_exchange_weak(current, next, std::memory_order_relaxed));
  return next;
}

int32_t KtJobServer::TakeSlot() {
  for (int32_t i = 0; i < slot_count_; ++i) {
    int32_t index = slot_search_ + i;
    if (index >= slot_count_) index -= slot_count_;
    if (slots_[index].ticket.load(std::memory_order_acquire) == 0) {
      slot_search_ = index + 1 < slot_count_ ? index + 1 : 0;
      return index;
    }
  }
  return -1;
}

int32_t KtJobServer::RingKind(int32_t kind, int32_t filling) const {
  if (kind != kKtJobKindDeferred) return kind;
  const int32_t parity = parity_.load(std::memory_order_acquire);
  if (filling) return parity == 0 ? kKtJobRingDeferredB : kKtJobRingDeferredA;
  return kKtJobRingDeferredA + parity;
}

int32_t KtJobServer::SyncHalf(int32_t kind, int32_t registering) const {
  const int32_t parity = parity_.load(std::memory_order_acquire);
  return kind == kKtJobKindDeferred && registering ? 1 - parity : parity;
}

void KtJobServer::Enqueue(int32_t kind, int32_t job_class, int32_t slot) {
  const int32_t ring_kind = RingKind(kind, 1);
  const int32_t index = ring_kind * kKtJobClassCount + job_class;
  // The ring has as many entries as there are slots and an entry stays only
  // while its job holds a slot, so the write position is always free.
  _Ring(ring_kind, job_class)[write_index_[index]].store(&slots_[slot], std::memory_order_release);
  write_index_[index] = write_index_[index] + 1 < slot_count_ ? write_index_[index] + 1 : 0;
  if (ring_kind == kKtJobRingImmediate) queued_[job_class].fetch_add(1, std::memory_order_seq_cst);
}

uint64_t KtJobServer::Push(KtJob* job, int32_t wait, int32_t yield) {
  if (job == nullptr) return 0;
  const int32_t kind = job->kind_;
  const int32_t job_class = job->class_;
  if (!ValidKind(kind) || !ValidClass(job_class)) {
    KtLog(KtLogLevel::kError, "job \"%s\": kind %d, class %d cannot be queued", job->name_ ? job->name_ : "", kind,
          job_class);
    return 0;
  }
  if (!usable()) {
    job->Execute();
    return 0;
  }
  uint64_t ticket = 0;
  for (;;) {
    uint64_t seen;
    {
      std::lock_guard<std::mutex> lock(push_lock_);
      // Read before the search: a slot freed after it moves the count.
      seen = ended_.load(std::memory_order_acquire);
      const int32_t slot = TakeSlot();
      if (slot >= 0) {
        ticket = KtJobTicket(kind, job_class, job->group_, slot, NextSerial()).Value();
        slots_[slot].job.store(job, std::memory_order_relaxed);
        slots_[slot].pusher.store(ThreadMark(), std::memory_order_relaxed);
        slots_[slot].ticket.store(ticket, std::memory_order_relaxed);
        job->state_.store(1, std::memory_order_relaxed);
        job->ticket_.store(ticket, std::memory_order_release);
        std::atomic_thread_fence(std::memory_order_seq_cst);
        Enqueue(kind, job_class, slot);
        break;
      }
    }
    // Every slot is busy. The lock is let go while we wait, so that running
    // jobs can push (and so free their slots).
    _WaitForAnyEnd(seen);
  }
  // A job waited for at once runs on this thread (Wait) unless a worker that
  // is already awake takes it: a woken one would mostly find it gone.
  if ((!wait || !RunsOnItsWaiter(kind, job_class)) && !KtJobWakeHold::Held()) WakeClass(kind, job_class, 0);
  if (wait) Wait(ticket, yield);
  return ticket;
}

const void* KtJobServer::ThreadMark() {
  static thread_local const char mark = 0;
  return &mark;
}

KtJobSlot* KtJobServer::_TakeOwnQueued(uint64_t ticket) {
  const KtJobTicket record(ticket);
  const bool deferred = record.GetKind() == kKtJobKindDeferred && ValidClass(record.GetClass()) &&
                        record.GetClass() != kKtJobClassDraw;
  if (!deferred && !RunsOnItsWaiter(record.GetKind(), record.GetClass())) return nullptr;
  KtJobSlot* slot = &slots_[record.GetSlot()];
  // A cheap look first (most waits are for other threads' jobs); checked
  // again once the entry is found, whose load orders the push's stores before.
  // A deferred job is taken whoever pushed it: it may sit in the half that
  // fills until the next frame's end, which the waiter may be the one to call.
  if (!deferred && slot->pusher.load(std::memory_order_relaxed) != ThreadMark()) return nullptr;
  std::lock_guard<std::mutex> lock(ring_lock_);
  if (slot->ticket.load(std::memory_order_acquire) != ticket) return nullptr;
  if (!deferred) return _TakeFromRingAt(kKtJobRingImmediate, record.GetClass(), slot, true);
  for (int32_t ring_kind : {kKtJobRingDeferredA, kKtJobRingDeferredB}) {
    if (KtJobSlot* taken = _TakeFromRingAt(ring_kind, record.GetClass(), slot, false)) return taken;
  }
  return nullptr;
}

KtJobSlot* KtJobServer::_TakeFromRingAt(int32_t ring_kind, int32_t job_class, KtJobSlot* slot, bool own) {
  const int32_t index = ring_kind * kKtJobClassCount + job_class;
  std::atomic<KtJobSlot*>* ring = _Ring(ring_kind, job_class);
  // The queued entries run without a gap from the read position; a slot is
  // in a ring at most once, while its job holds it.
  const int32_t first = read_index_[index];
  int32_t at = first;
  for (int32_t n = 0; n < slot_count_; ++n) {
    KtJobSlot* entry = ring[at].load(std::memory_order_acquire);
    if (entry == nullptr) return nullptr;  // a worker has it (or it is in another ring)
    if (entry == slot) {
      if (own && slot->pusher.load(std::memory_order_relaxed) != ThreadMark()) return nullptr;
      // The entries before it move up one place, in order; pushes write only
      // past the last entry, so nothing here races with them.
      while (at != first) {
        const int32_t before = at > 0 ? at - 1 : slot_count_ - 1;
        ring[at].store(ring[before].load(std::memory_order_relaxed), std::memory_order_release);
        at = before;
      }
      ring[first].store(nullptr, std::memory_order_relaxed);
      read_index_[index] = first + 1 < slot_count_ ? first + 1 : 0;
      if (ring_kind == kKtJobRingImmediate) queued_[job_class].fetch_sub(1, std::memory_order_seq_cst);
      return slot;
    }
    at = at + 1 < slot_count_ ? at + 1 : 0;
  }
  return nullptr;
}

int32_t KtJobServer::IsPending(uint64_t ticket) const {
  if (ticket == 0 || slots_ == nullptr) return 0;
  const int32_t slot = KtJobTicket(ticket).GetSlot();
  if (slot >= slot_count_) return 0;
  return slots_[slot].ticket.load(std::memory_order_acquire) == ticket ? 1 : 0;
}

void KtJobServer::Wait(uint64_t ticket, int32_t /*yield*/) {
  if (!IsPending(ticket)) return;
  if (KtJobSlot* own = _TakeOwnQueued(ticket)) {
    waiter_runs_.fetch_add(1, std::memory_order_relaxed);
    RunSlot(own);
    return;
  }
  KtJobSlot& slot = slots_[KtJobTicket(ticket).GetSlot()];
  // A job about to end is cheaper to watch for a moment than to sleep for.
  for (int32_t i = 0; i < kWaitSpinChecks; ++i) {
    if (slot.ticket.load(std::memory_order_acquire) != ticket) return;
    PauseProcessor();
  }
  const KtJobTicket record(ticket);
  std::atomic<int32_t>& sleepers = group_sleepers_[record.GetGroup()];
  sleepers.fetch_add(1, std::memory_order_relaxed);
  slot.waiters.fetch_add(1, std::memory_order_seq_cst);
  // Pairs with the fence in RunSlot: either the worker sees this waiter, or
  // the wait below sees the cleared ticket. The wait returns at once when the
  // ticket has already changed (the slot may even hold a new job's). It sleeps
  // on a condition variable: the standard atomic wait gives the core away
  // several times before it sleeps, each a switch on a busy machine.
  std::atomic_thread_fence(std::memory_order_seq_cst);
  _ktJobServerExecCpuThread* worker_class = cpu_thread(record.GetClass() & 3);
  if (worker_class != nullptr) worker_class->BeginWaiterSleep();
  const int32_t index = record.GetSlot();
  ticket_ends_[index % kKtJobTicketWaitBuckets].WaitUntil(
      [&slot, ticket] { return slot.ticket.load(std::memory_order_acquire) != ticket; });
  if (worker_class != nullptr) worker_class->EndWaiterSleep();
  slot.waiters.fetch_sub(1, std::memory_order_relaxed);
  sleepers.fetch_sub(1, std::memory_order_release);
}

void KtJobServer::_WaitForAnyEnd(uint64_t seen) {
  any_end_.WaitUntil([this, seen] { return ended_.load(std::memory_order_acquire) != seen; });
}

void KtJobServer::_NoteEnded() {
  ended_.fetch_add(1, std::memory_order_release);
  any_end_.Ring();
}

void KtJobServer::WaitGroup(int32_t group, int32_t yield) {
  if (!usable()) return;
  const uint64_t wanted = static_cast<uint8_t>(group);
  int32_t next = 0;
  while (next < slot_count_) {
    // Tickets are collected under the lock and waited for without it: a job
    // of the group may itself push.
    uint64_t tickets[kGroupBatch];
    int32_t count = 0;
    {
      std::lock_guard<std::mutex> lock(push_lock_);
      for (; next < slot_count_ && count < kGroupBatch; ++next) {
        const uint64_t ticket = slots_[next].ticket.load(std::memory_order_acquire);
        if (ticket != 0 && ((ticket >> 8) & 0xFF) == wanted) tickets[count++] = ticket;
      }
    }
    for (int32_t i = 0; i < count; ++i) Wait(tickets[i], yield);
  }
}

void KtJobServer::_CompactSyncHalf(int32_t half) {
  KtJobSyncEntry* entries = sync_[half];
  int32_t kept = 0;
  for (int32_t i = 0; i < sync_count_[half]; ++i) {
    if (entries[i].ticket != 0 && IsPending(entries[i].ticket)) entries[kept++] = entries[i];
  }
  sync_count_[half] = kept;
}

void KtJobServer::RegisterFrameTicket(uint64_t ticket) {
  if (ticket == 0 || !usable()) return;
  const KtJobTicket record(ticket);
  {
    std::lock_guard<std::mutex> lock(sync_lock_);
    const int32_t half = SyncHalf(record.GetKind(), 1);
    if (sync_count_[half] >= sync_size_) _CompactSyncHalf(half);
    if (sync_count_[half] < sync_size_) {
      sync_[half][sync_count_[half]++] = KtJobSyncEntry{ticket, record.GetClass()};
      return;
    }
    if (record.GetKind() == kKtJobKindDeferred) {
      // A deferred job cannot be waited for before the end of the frame.
      KtLog(KtLogLevel::kWarning, "job server: frame-sync list full; a deferred job is not listed");
      return;
    }
  }
  // The half is full of jobs still running: wait for this one now rather than
  // lose track of it.
  Wait(ticket, 1);
}

void KtJobServer::WaitFrameJobs(int32_t yield) {
  if (!usable()) return;
  const int32_t half = SyncHalf(kKtJobKindImmediate, 0);
  for (;;) {
    uint64_t ticket;
    {
      // Entries are taken one at a time so that jobs registered meanwhile
      // (also by the jobs waited for) are waited for too.
      std::lock_guard<std::mutex> lock(sync_lock_);
      if (sync_count_[half] == 0) return;
      ticket = sync_[half][--sync_count_[half]].ticket;
    }
    Wait(ticket, yield);
  }
}

void KtJobServer::WaitFrameJobsOfClass(int32_t job_class, int32_t yield) {
  if (!usable()) return;
  const int32_t half = SyncHalf(kKtJobKindImmediate, 0);
  for (;;) {
    uint64_t ticket = 0;
    {
      std::lock_guard<std::mutex> lock(sync_lock_);
      for (int32_t i = 0; i < sync_count_[half]; ++i) {
        KtJobSyncEntry& entry = sync_[half][i];
        if (entry.job_class != job_class || entry.ticket == 0) continue;
        if (!IsPending(entry.ticket)) {
          entry.ticket = 0;
          continue;
        }
        ticket = entry.ticket;
        break;
      }
    }
    if (ticket == 0) return;
    Wait(ticket, yield);
  }
}

int32_t KtJobServer::sync_count(int32_t half) const {
  std::lock_guard<std::mutex> lock(sync_lock_);
  return half == 0 || half == 1 ? sync_count_[half] : 0;
}

void KtJobServer::EndFrame() {
  if (!usable()) return;
  {
    // Under both locks: no push lands in a half while it changes roles, and
    // no worker drains the half that is about to be filled.
    std::lock_guard<std::mutex> push(push_lock_);
    std::lock_guard<std::mutex> ring(ring_lock_);
    parity_.store(1 - parity_.load(std::memory_order_relaxed), std::memory_order_release);
  }
  // As many workers as the jobs to take need, by the class's mean job time
  // (one for a few small jobs), at most one per job and the class's count: a
  // woken worker keeps taking until the rings are empty, so more wake-ups
  // only wake threads that find little or nothing.
  for (int32_t job_class : kEndFrameWakeOrder) {
    int32_t queued = 0;
    {
      std::lock_guard<std::mutex> lock(ring_lock_);
      const int32_t ring_kind = RingKind(kKtJobKindDeferred, 0);
      const std::atomic<KtJobSlot*>* ring = _Ring(ring_kind, job_class);
      int32_t at = read_index_[ring_kind * kKtJobClassCount + job_class];
      while (queued < kKtJobThreadsPerClass && ring[at].load(std::memory_order_acquire) != nullptr) {
        ++queued;
        at = at + 1 < slot_count_ ? at + 1 : 0;
      }
    }
    if (queued == 0) continue;
    _ktJobServerExecCpuThread* worker_class = cpu_thread(job_class);
    const uint64_t mean = worker_class != nullptr ? worker_class->mean_job_microseconds() : kKtJobWakeWorthMicroseconds;
    const uint64_t needed = (uint64_t(queued) * mean + kKtJobWakeWorthMicroseconds - 1) / kKtJobWakeWorthMicroseconds;
    _WakeTimes(job_class, needed < 1 ? 1 : needed > uint64_t(queued) ? queued : int32_t(needed));
  }
  WakeForQueuedJobs();
}

void KtJobServer::WakeForQueuedJobs() {
  for (int32_t job_class = 0; job_class < kKtJobClassCount; ++job_class) {
    if (queued(job_class) == 0) continue;
    if (_ktJobServerExecCpuThread* worker_class = cpu_thread(job_class)) worker_class->WakeForJob();
  }
}

bool KtJobServer::_HasEntry(int32_t ring_kind, int32_t job_class) const {
  const int32_t index = ring_kind * kKtJobClassCount + job_class;
  return _Ring(ring_kind, job_class)[read_index_[index]].load(std::memory_order_acquire) != nullptr;
}

KtJobSlot* KtJobServer::_TakeFromRing(int32_t ring_kind, int32_t job_class) {
  const int32_t index = ring_kind * kKtJobClassCount + job_class;
  std::atomic<KtJobSlot*>& entry = _Ring(ring_kind, job_class)[read_index_[index]];
  KtJobSlot* slot = entry.load(std::memory_order_acquire);
  if (slot == nullptr) return nullptr;
  entry.store(nullptr, std::memory_order_relaxed);
  read_index_[index] = read_index_[index] + 1 < slot_count_ ? read_index_[index] + 1 : 0;
  if (ring_kind == kKtJobRingImmediate) queued_[job_class].fetch_sub(1, std::memory_order_seq_cst);
  return slot;
}

int32_t KtJobServer::HasQueuedJob(int32_t kind, int32_t job_class) {
  if (!usable() || !ValidKind(kind) || !ValidClass(job_class)) return 0;
  std::lock_guard<std::mutex> lock(ring_lock_);
  return _HasEntry(RingKind(kind, 0), job_class) ? 1 : 0;
}

KtJobSlot* KtJobServer::TakeQueued(int32_t job_class, bool* more) {
  if (more != nullptr) *more = false;
  if (!usable() || !ValidClass(job_class)) return nullptr;
  std::lock_guard<std::mutex> lock(ring_lock_);
  const int32_t drained = RingKind(kKtJobKindDeferred, 0);
  KtJobSlot* slot = _TakeFromRing(kKtJobRingImmediate, job_class);
  if (slot == nullptr) slot = _TakeFromRing(drained, job_class);
  if (slot != nullptr && more != nullptr) {
    *more = _HasEntry(kKtJobRingImmediate, job_class) || _HasEntry(drained, job_class);
  }
  return slot;
}

void KtJobServer::RunSlot(KtJobSlot* slot) {
  KtJob* job = slot->job.load(std::memory_order_acquire);
  if (job != nullptr) {
    job->Execute();
    job->state_.store(0, std::memory_order_release);
  }
  // The job pointer goes first: once the ticket is 0 the slot may be taken
  // by the next push. After that store the job is no longer touched (its
  // owner may delete it).
  slot->job.store(nullptr, std::memory_order_relaxed);
  slot->ticket.store(0, std::memory_order_release);
  // Pairs with the fence in Wait. The waiters of this ticket alone are woken.
  std::atomic_thread_fence(std::memory_order_seq_cst);
  if (slot->waiters.load(std::memory_order_relaxed) != 0) ticket_ends_[(slot - slots_) % kKtJobTicketWaitBuckets].Ring();
  _NoteEnded();
}

void KtJobServer::_WakeTimes(int32_t job_class, int32_t times) {
  _ktJobServerExecCpuThread* worker_class = cpu_thread(job_class);
  if (worker_class == nullptr) return;
  worker_class->WakeWorkers(times);
}

namespace {
thread_local bool t_wakes_held = false;
}  // namespace

KtJobWakeHold::KtJobWakeHold() : previous_(t_wakes_held) { t_wakes_held = true; }
KtJobWakeHold::~KtJobWakeHold() { t_wakes_held = previous_; }
bool KtJobWakeHold::Held() { return t_wakes_held; }

void KtJobServer::WakeClass(int32_t kind, int32_t job_class, int32_t force) {
  if (!ValidClass(job_class) || (kind == kKtJobKindDeferred && !force)) return;
  if (_ktJobServerExecCpuThread* worker_class = cpu_thread(job_class)) worker_class->WakeForJob();
}

void KtJobServer::WakeClassAll(int32_t kind, int32_t job_class, int32_t force) {
  if (!ValidClass(job_class) || (kind == kKtJobKindDeferred && !force)) return;
  _WakeTimes(job_class, kKtJobThreadsPerClass);
}

KtJobFunctionCall* KtJobServer::AcquireFunctionCallJob() {
  if (pool_size_ == 0) return nullptr;
  for (;;) {
    uint64_t seen;
    {
      std::lock_guard<std::mutex> lock(pool_lock_);
      seen = ended_.load(std::memory_order_acquire);
      for (int32_t i = 0; i < pool_size_; ++i) {
        int32_t index = pool_search_ + i;
        if (index >= pool_size_) index -= pool_size_;
        KtJobFunctionCall* job = pool_[index];
        if (job->state_.load(std::memory_order_acquire) == 0) {
          // Reserved here, under the lock: two callers never get the same job.
          job->state_.store(1, std::memory_order_relaxed);
          pool_search_ = index + 1 < pool_size_ ? index + 1 : 0;
          return job;
        }
      }
    }
    // All busy; the lock is let go so that running calls may start others.
    _WaitForAnyEnd(seen);
  }
}

uint64_t KtJobServer::CallFunction(const char* name, int32_t job_class, int32_t group, KtJobFunction function,
                                   void* user_data, int32_t wait) {
  KtJobFunctionCall* job = AcquireFunctionCallJob();
  if (job == nullptr) {
    KtCallFunctionNow(name, job_class, group, function, user_data);
    return 0;
  }
  const uint64_t ticket = KtJobFunctionCall::Start(job, name, job_class, group, function, user_data, wait);
  // Not queued (refused, or run at once): give the reservation back.
  if (ticket == 0) {
    job->state_.store(0, std::memory_order_release);
    _NoteEnded();
  }
  return ticket;
}

void KtJobServer::CreateCpuThreads() {
  std::lock_guard<std::mutex> lock(create_lock_);
  if (threads_created_) return;
  threads_created_ = true;
  for (int32_t job_class = 0; job_class < kKtJobClassCount; ++job_class) {
    auto* worker_class = new _ktJobServerExecCpuThread(this, job_class);
    if (worker_class == nullptr) {
      KtLog(KtLogLevel::kError, "job server: no memory for worker class %d", job_class);
      continue;
    }
    worker_class->StartThreads(kCoreMask, threads_per_class_);
    classes_[job_class].store(worker_class, std::memory_order_release);
  }
  // Jobs pushed before the workers existed are still queued.
  for (int32_t job_class = 0; job_class < kKtJobClassCount; ++job_class) {
    WakeClassAll(kKtJobKindImmediate, job_class, 1);
  }
}
