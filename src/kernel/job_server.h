#pragma once
// The job server: ticket slots, the job rings, the four classes of worker
// threads, the pool of function-call jobs and the per-frame list of jobs that
// the end of frame waits for.
//
// Locks: push (serial, slots, ring writes, parity), ring (ring reads, parity),
// sync (frame-sync list), pool (function-call pool). Lock order: push, then
// ring. No wait for a job is ever made while one of them is held, so a job may
// push, wait for and register other jobs from inside Execute.
#include <atomic>
#include <cstdint>
#include <mutex>

#include "kernel/job.h"
#include "kernel/completion.h"
#include "kernel/job_function_call.h"
#include "kernel/thread.h"
#include "kernel/weak_singleton.h"

// Auto-reset, unnamed events kept in a handle slot.
struct KtEvent {
  static void Create(KtEventHandle* slot);
  static void Set(KtEventHandle* slot);
  static void Close(KtEventHandle* slot);
};

// One entry of the ticket table. The ticket is the completion signal: a worker
// clears it (release) after Execute and wakes the threads waiting for that
// ticket; a waiter sleeps on the ticket itself until it is cleared, so a job's
// end wakes nobody who waits for another.
struct KtJobSlot {
  std::atomic<uint64_t> ticket{0};
  std::atomic<KtJob*> job{nullptr};
  // Threads asleep on this slot's ticket (in the server's bucket for the
  // slot): the worker that clears the ticket rings that bucket only when
  // there are any.
  std::atomic<int32_t> waiters{0};
  // The thread that pushed the job (KtJobServer::ThreadMark): a wait of that
  // thread may take the job back from the ring and run it itself.
  std::atomic<const void*> pusher{nullptr};
};

// One entry of a frame-sync half.
struct KtJobSyncEntry {
  uint64_t ticket;
  int32_t job_class;
};

// Ring kinds; the ring of (ring kind, class) is number ring kind x 4 + class.
constexpr int32_t kKtJobRingImmediate = 0;
constexpr int32_t kKtJobRingDeferredA = 1;  // the deferred double buffer's halves
constexpr int32_t kKtJobRingDeferredB = 2;
constexpr int32_t kKtJobRingKindCount = 3;
constexpr int32_t kKtJobRingCount = kKtJobRingKindCount * 4;

class KtJobServer;

// A sleeping worker takes some tens of microseconds to wake (more on a busy
// machine) and costs the pusher a system call and often its core. A queued
// job that a running worker of its class can reach within this span of its
// own start waits for that worker instead.
inline constexpr uint32_t kKtJobWakeWorthMicroseconds = 200;
// Ticket waits sleep on one of these, chosen by the slot.
inline constexpr int32_t kKtJobTicketWaitBuckets = 64;

// One worker class: its threads sleep on the class's count of wakes handed out.
class _ktJobServerExecCpuThread {
 public:
  _ktJobServerExecCpuThread(KtJobServer* server, int32_t job_class);
  // Stops and joins the class's threads, then closes the event.
  ~_ktJobServerExecCpuThread();
  _ktJobServerExecCpuThread(const _ktJobServerExecCpuThread&) = delete;
  _ktJobServerExecCpuThread& operator=(const _ktJobServerExecCpuThread&) = delete;

  // Starts one thread per set bit among bits 0, 4, ..., 20 of `core_mask`, at
  // most `max_threads` of them.
  void StartThreads(uint32_t core_mask, int32_t max_threads);
  // Lets one sleeping worker up (or the next one to look for sleep go on).
  void Wake() { WakeWorkers(1); }
  // Lets up to `count` sleeping workers up with one system call: a batch of
  // jobs meant for several workers reaches them at once, where a wake handed
  // on from worker to worker cost a wake-up's delay for each.
  void WakeWorkers(int32_t count);
  // Worker side: sleeps until a wake is handed to this worker (taking it) or
  // the thread is asked to stop.
  void SleepUntilWoken(const KtThread* thread);
  // A job was queued: wakes a worker unless one is already awake and looking
  // for work (it takes the job, and wakes the next one while more is queued),
  // a wake is already on its way, or the workers running jobs of the class
  // will be back for the queued ones sooner than a sleeping one could wake
  // (see _RunningWorkersCover). A frame's burst of small jobs then runs on as
  // few workers as keep up with it, instead of a thread per push that mostly
  // finds the rings already drained.
  void WakeForJob();
  // A thread is about to sleep until a job of this class ends: every queued
  // job may be the one it needs, so a worker is woken for them unless one is
  // searching, and while such a sleeper exists the workers hand wakes on for
  // as long as jobs are queued (the estimate above is not trusted: the job
  // running may be waiting for the one queued).
  void BeginWaiterSleep();
  void EndWaiterSleep() { waiter_sleeps_.fetch_sub(1, std::memory_order_seq_cst); }

  // Worker side: the worker numbered `worker` (its order of start) runs a job
  // from `now` (microseconds) / has ended it, which took `microseconds`.
  void NoteJobStart(int32_t worker, uint64_t now);
  void NoteJobEnd(int32_t worker, uint64_t microseconds);
  // The number of the calling worker within its class, in the order the
  // workers asked for one; -1 beyond the class's size.
  int32_t TakeWorkerNumber();
  // The class's running mean of a job's time, in microseconds.
  uint32_t mean_job_microseconds() const { return mean_us_.load(std::memory_order_relaxed); }

  // Worker side: counted while awake and not running a job. `StopSearching`
  // returns true when the worker may sleep; false when a job was queued while
  // it was counted, which it must take (the pusher relied on it).
  void StartSearching();
  void StopSearching() { searching_.fetch_sub(1, std::memory_order_seq_cst); }
  bool StopSearchingAndSleep();

  KtJobServer* server() const { return server_; }
  int32_t job_class() const { return class_; }
  int32_t thread_count() const;
  KtThread* thread(int32_t index) const { return threads_[index]; }

 private:
  KtJobServer* server_;
  int32_t class_;
  // Whether the workers now running jobs of the class can take the queued
  // ones within kKtJobWakeWorthMicroseconds of their start: the queued count
  // times the mean job time against what each of them has left of that span.
  bool _RunningWorkersCover() const;

  KtThread* threads_[kKtJobThreadsPerClass] = {};
  // Kept for the threads' own stop and finish signals; the workers sleep on wake_tokens_.
  KtEventHandle event_ = nullptr;
  // Wakes handed out and not yet taken, at most one a worker: a worker takes
  // one to leave its sleep, so one store and one system call let several up.
  std::atomic<uint32_t> wake_tokens_{0};
  std::atomic<int32_t> sleepers_{0};  // workers in (or about to enter) the sleep on wake_tokens_
  std::atomic<int32_t> searching_{0};     // workers awake and not running a job
  std::atomic<bool> wake_pending_{false};  // a wake is set and no worker has come up for it yet
  std::atomic<int32_t> waiter_sleeps_{0};  // threads asleep until a job of the class ends
  std::atomic<int32_t> worker_numbers_{0};
  // When each worker started the job it runs (microseconds), 0 while it runs none.
  std::atomic<uint64_t> job_start_[kKtJobThreadsPerClass] = {};
  // Until the first jobs have been timed, a job counts as long: pushes wake.
  std::atomic<uint32_t> mean_us_{kKtJobWakeWorthMicroseconds};
};

// The body of every worker thread; its data is the class object.
int32_t JobWorkerProc(KtThread* thread, void* class_object);

// While one lives on a thread, that thread's pushes wake no worker: a poster
// that queues several jobs at once wakes as many workers as it wants once,
// after the last push (_ktJobServerExecCpuThread::WakeWorkers).
class KtJobWakeHold {
 public:
  KtJobWakeHold();
  ~KtJobWakeHold();
  KtJobWakeHold(const KtJobWakeHold&) = delete;
  KtJobWakeHold& operator=(const KtJobWakeHold&) = delete;
  static bool Held();

 private:
  bool previous_;
};

class KtJobServer : public KtInterfaceWeakSingleton<KtJobServer> {
 public:
  // Null takes the default record. The blocks come from the back of the
  // "Kernel" heap; the worker threads start in CreateCpuThreads.
  explicit KtJobServer(const KtJobServerParameters* parameters = nullptr);
  // Not run by the engine (the server lives as long as the process); stops the
  // workers and gives the blocks back.
  ~KtJobServer() override;

  // Gives the job a ticket and queues it; kind 0 wakes a worker of its class.
  // With `wait` set, returns once the job has run (the caller sleeps meanwhile;
  // `yield` is kept for the callers' sake: every wait sleeps). An immediate
  // job of the high, normal or low class pushed with `wait` wakes no worker:
  // the wait runs it on the pushing thread unless a worker already awake
  // takes it first (see Wait).
  // A job whose kind is not 0 or 1 or whose class is not 0-3 is refused (0).
  uint64_t Push(KtJob* job, int32_t wait, int32_t yield);
  // Queues a slot on ring (kind, class); called under the push lock.
  void Enqueue(int32_t kind, int32_t job_class, int32_t slot);
  // One cyclic search for a slot with ticket 0 from the search start; -1 when
  // every slot is busy. Called under the push lock.
  int32_t TakeSlot();

  int32_t IsPending(uint64_t ticket) const;
  // Returns once the ticket's job has run. A thread waiting for an immediate
  // job of the high, normal or low class that it pushed itself and that no
  // worker has taken yet takes it out of the ring (the other queued jobs keep
  // their order) and runs it, instead of sleeping while a worker wakes for
  // it. The job runs as the waiter would have waited for it: the waiter holds
  // nothing the job needs. Draw-class jobs always run on the draw workers
  // (they draw through the worker's own context).
  void Wait(uint64_t ticket, int32_t yield);
  void Wait(const void* /*unused*/, uint64_t ticket, int32_t yield) { Wait(ticket, yield); }
  // What marks the calling thread as a job's pusher.
  static const void* ThreadMark();
  // Whether a wait of the pushing thread may run a job of this kind and class itself.
  static bool RunsOnItsWaiter(int32_t kind, int32_t job_class) {
    return kind == kKtJobKindImmediate && job_class >= 0 && job_class < kKtJobClassCount &&
           job_class != kKtJobClassDraw;
  }
  // Jobs that waits ran on their own pushing thread (counted for the tests and the benchmarks).
  uint64_t waiter_runs() const { return waiter_runs_.load(std::memory_order_relaxed); }
  // Waits for every job of the group that was pushed before the call.
  void WaitGroup(int32_t group, int32_t yield);

  // Frame-sync list: jobs that WaitFrameJobs (end of frame) waits for. A full
  // half first drops its finished entries; when still full, an immediate job
  // is waited for at once instead of being listed.
  void RegisterFrameJob(KtJob* job) { RegisterFrameTicket(job != nullptr ? job->GetTicket() : 0); }
  // The same by ticket (kind and class are in it): a pooled job may already
  // have run and been taken again by the time its starter registers it.
  void RegisterFrameTicket(uint64_t ticket);
  void WaitFrameJobs(int32_t yield);
  void WaitFrameJobsOfClass(int32_t job_class, int32_t yield);
  // Turns the deferred half being filled into the one being drained and wakes
  // the classes that have jobs there.
  void EndFrame();

  // A free pooled function-call job, reserved for the caller (its state is 1
  // until it has run). Yields while every pooled job is busy.
  KtJobFunctionCall* AcquireFunctionCallJob();
  uint64_t CallFunction(const char* name, int32_t job_class, int32_t group, KtJobFunction function, void* user_data,
                        int32_t wait);

  // Builds the four worker classes and starts their threads. A second call does nothing.
  void CreateCpuThreads();

  uint32_t NextSerial();
  void SetSerial(uint32_t value) { serial_.store(value, std::memory_order_relaxed); }
  int32_t RingKind(int32_t kind, int32_t filling) const;
  int32_t SyncHalf(int32_t kind, int32_t registering) const;
  int32_t HasQueuedJob(int32_t kind, int32_t job_class);
  void WakeClass(int32_t kind, int32_t job_class, int32_t force);
  void WakeClassAll(int32_t kind, int32_t job_class, int32_t force);

  // Worker side: takes the next queued slot of the class (immediate ring
  // first, then the deferred half being drained); null when both are empty.
  // `more` (optional) tells whether either still holds a job after the take.
  KtJobSlot* TakeQueued(int32_t job_class, bool* more = nullptr);
  // Worker side: runs the job of a taken slot, releases the slot and wakes
  // whoever sleeps on the job's group or on any job's end.
  void RunSlot(KtJobSlot* slot);

  int32_t slot_count() const { return slot_count_; }
  int32_t sync_size() const { return sync_size_; }
  int32_t function_call_pool_size() const { return pool_size_; }
  int32_t threads_per_class() const { return threads_per_class_; }
  int32_t parity() const { return parity_.load(std::memory_order_acquire); }
  int32_t sync_count(int32_t half) const;
  const KtJobSlot* slot(int32_t index) const { return &slots_[index]; }
  _ktJobServerExecCpuThread* cpu_thread(int32_t job_class) const {
    return classes_[job_class].load(std::memory_order_acquire);
  }
  bool usable() const { return slots_ != nullptr; }
  // Threads asleep in a wait for a job of the group, or for any job's end.
  int32_t group_sleepers(int32_t group) const {
    return group_sleepers_[static_cast<uint8_t>(group)].load(std::memory_order_acquire);
  }
  int32_t any_end_sleepers() const { return any_end_.sleepers(); }
  // Jobs of the class in its immediate ring, not yet taken by a worker.
  int32_t queued(int32_t job_class) const { return queued_[job_class].load(std::memory_order_seq_cst); }
  // The classes with jobs queued and no worker on the way get one (a worker
  // that is running a long job no longer counts); the end of every frame
  // calls it, so no job waits longer than a frame for a worker.
  void WakeForQueuedJobs();

 private:
  std::atomic<KtJobSlot*>* _Ring(int32_t ring_kind, int32_t job_class) const {
    return rings_ + static_cast<int64_t>(ring_kind * kKtJobClassCount + job_class) * slot_count_;
  }
  // Under the ring lock (or the push lock with the ring lock).
  bool _HasEntry(int32_t ring_kind, int32_t job_class) const;
  // The slot of the ticket, taken out of its immediate ring when the calling
  // thread pushed it and no worker has taken it; null otherwise.
  KtJobSlot* _TakeOwnQueued(uint64_t ticket);
  // Under the ring lock: `slot` taken out of the ring's queued entries (those
  // before it move up), null when it is not there (`own`: only the caller's push).
  KtJobSlot* _TakeFromRingAt(int32_t ring_kind, int32_t job_class, KtJobSlot* slot, bool own);
  KtJobSlot* _TakeFromRing(int32_t ring_kind, int32_t job_class);
  void _WakeTimes(int32_t job_class, int32_t times);
  // Drops the entries whose tickets are done; under the sync lock.
  void _CompactSyncHalf(int32_t half);
  void _FreeBlocks();
  // Sleeps until some job has ended after `seen` was read from ended_.
  void _WaitForAnyEnd(uint64_t seen);
  // Counts the jobs ended and the pooled calls handed back, and wakes the
  // callers sleeping for a free slot or pooled job.
  void _NoteEnded();

  // Read by every push; set once by CreateCpuThreads.
  std::atomic<_ktJobServerExecCpuThread*> classes_[kKtJobClassCount] = {};
  std::atomic<uint32_t> serial_{0};

  KtJobSlot* slots_ = nullptr;
  int32_t slot_count_ = 0;
  int32_t slot_search_ = 0;
  std::mutex push_lock_;

  std::atomic<KtJobSlot*>* rings_ = nullptr;
  int32_t write_index_[kKtJobRingCount] = {};
  int32_t read_index_[kKtJobRingCount] = {};
  std::mutex ring_lock_;

  KtJobSyncEntry* sync_[2] = {};
  int32_t sync_count_[2] = {};
  int32_t sync_size_ = 0;
  std::atomic<int32_t> parity_{0};
  mutable std::mutex sync_lock_;

  KtJobFunctionCall** pool_ = nullptr;
  KtJobFunctionCall* pool_jobs_ = nullptr;
  int32_t pool_size_ = 0;
  int32_t pool_search_ = 0;
  std::mutex pool_lock_;

  // Waiters for a ticket sleep on its slot (counted here by group); pushers
  // and pool takers that found everything busy sleep on any_end_ until
  // ended_ moves.
  mutable std::atomic<int32_t> group_sleepers_[256] = {};
  KtCompletion any_end_;
  std::atomic<uint64_t> ended_{0};
  // Sleepers for a ticket, by its slot modulo the bucket count.
  mutable KtCompletion ticket_ends_[kKtJobTicketWaitBuckets];
  std::atomic<int32_t> queued_[kKtJobClassCount] = {};
  std::atomic<uint64_t> waiter_runs_{0};

  int32_t threads_per_class_ = kKtJobThreadsPerClass;
  bool threads_created_ = false;
  std::mutex create_lock_;
};
