#pragma once
// Background jobs: KtJob objects run by four classes of worker threads. A push
// gives the job a 64-bit ticket that stays pending until a worker has run it;
// a wait for it sleeps until the worker wakes it.
#include <atomic>
#include <cstdint>

#include "kernel/weak_singleton.h"

enum : int32_t {
  kKtJobKindImmediate = 0,  // a worker of the class is woken at once
  kKtJobKindDeferred = 1,   // runs after the server's next end of frame
};

enum : int32_t {
  kKtJobClassHigh = 0,
  kKtJobClassNormal = 1,
  kKtJobClassLow = 2,
  kKtJobClassDraw = 3,
  kKtJobClassCount = 4,
};

// Ticket bits: 0-3 kind, 4-7 worker class, 8-15 group, 16-31 slot, 32-63 serial (never 0).
struct KtJobTicket {
  uint8_t kind_class;  // kind in bits 0-3, class in bits 4-7
  uint8_t group;
  uint16_t slot;
  uint32_t serial;

  KtJobTicket(int32_t kind, int32_t job_class, int32_t group, int32_t slot, uint32_t serial);
  explicit KtJobTicket(uint64_t value);
  uint64_t Value() const;
  int32_t GetKind() const { return kind_class & 0xF; }
  int32_t GetClass() const { return kind_class >> 4; }
  int32_t GetGroup() const { return group; }
  int32_t GetSlot() const { return slot; }
};

class KtJob {
 public:
  KtJob(const char* name, int32_t kind, int32_t job_class, int32_t group);
  virtual void Execute() {}
  virtual void Unused() {}
  // Sleeps until the job's ticket is no longer pending. This runs
  // after the derived part is gone: a derived job whose Execute uses its own
  // members calls Wait(1) first thing in its own destructor.
  virtual ~KtJob();
  KtJob(const KtJob&) = delete;
  KtJob& operator=(const KtJob&) = delete;

  void SetName(const char* name) { name_ = name; }
  void SetClass(int32_t job_class) { class_ = job_class; }
  void SetGroup(int32_t group) { group_ = static_cast<uint8_t>(group); }
  void SetTicket(uint64_t ticket) { ticket_.store(ticket, std::memory_order_relaxed); }
  const char* GetName() const { return name_; }
  int32_t GetKind() const { return kind_; }
  int32_t GetClass() const { return class_; }
  int32_t GetGroup() const { return group_; }
  uint64_t GetTicket() const { return ticket_.load(std::memory_order_acquire); }
  int32_t GetState() const { return state_.load(std::memory_order_acquire); }
  int32_t IsPending() const;
  void Wait(int32_t yield) const;
  void WaitGroup(int32_t yield) const;

 private:
  friend class KtJobServer;
  const char* name_;
  int32_t kind_;
  int32_t class_;
  uint8_t group_;
  std::atomic<uint64_t> ticket_{0};
  std::atomic<int32_t> state_{0};
};

// Worker threads per class: one per set bit of the core mask 0x111111.
constexpr int32_t kKtJobThreadsPerClass = 6;

// Creation record of the job server.
struct KtJobServerParameters {
  int32_t slot_count = 2304;  // ticket slots (1-65536: the slot index is 16 bits of the ticket)
  int32_t sync_size = 2304;   // entries of each half of the frame-sync list
  int32_t function_call_pool_size = 2048;
  // Workers started per class (1-6); small machines and tests take fewer.
  int32_t threads_per_class = kKtJobThreadsPerClass;
};

// The server itself is in kernel/job_server.h.
class KtJobServer;

// These act on the server instance; without one nothing is pending and a push
// runs the job at once on the calling thread (ticket 0).
uint64_t KtJobPush(KtJob* job, int32_t wait, int32_t yield);
int32_t KtJobIsPending(uint64_t ticket);
void KtJobWait(KtJob* job, int32_t yield);
void KtJobWaitTicket(uint64_t ticket, int32_t yield);
void KtJobWaitGroupOfTicket(uint64_t ticket, int32_t yield);
