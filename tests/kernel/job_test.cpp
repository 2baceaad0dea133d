#include "kernel/job.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "kernel/job_function_call.h"
#include "kernel/job_server.h"
#include "platform/thread.h"
#include "support/fake_services.h"
#include "support/job_server_fixture.h"
#include "support/scoped_engine_globals.h"

namespace {

using std::chrono::milliseconds;

// Runs a function; optionally holds until a gate opens.
class LambdaJob : public KtJob {
 public:
  LambdaJob(int32_t kind, int32_t job_class, int32_t group, std::function<void()> body)
      : KtJob("LambdaJob", kind, job_class, group), body_(std::move(body)) {}
  ~LambdaJob() override { Wait(1); }  // body_ must outlive the run
  void Execute() override { body_(); }

 private:
  std::function<void()> body_;
};

class CountJob : public KtJob {
 public:
  CountJob(int32_t kind, int32_t job_class, int32_t group, std::atomic<int32_t>* counter,
           const std::atomic<bool>* gate = nullptr)
      : KtJob("CountJob", kind, job_class, group), counter_(counter), gate_(gate) {}
  ~CountJob() override { Wait(1); }
  void Execute() override {
    if (gate_ != nullptr) {
      while (!gate_->load()) platform::YieldThread();
    }
    counter_->fetch_add(1);
  }

 private:
  std::atomic<int32_t>* counter_;
  const std::atomic<bool>* gate_;
};

class JobTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server_ = EnsureTestJobServer();
    ASSERT_NE(server_, nullptr);
    ASSERT_TRUE(server_->usable());
  }
  // Every test leaves no frame job behind for the next.
  void TearDown() override {
    server_->EndFrame();
    server_->WaitFrameJobs(1);
    server_->EndFrame();
    server_->WaitFrameJobs(1);
  }
  KtJobServer* server_ = nullptr;
};

TEST(JobTicketTest, LayoutAndRoundTrip) {
  struct Case {
    int32_t kind, job_class, group, slot;
    uint32_t serial;
    uint64_t value;
  };
  const Case cases[] = {
      {0, 0, 0, 0, 1, 0x0000000100000000ull},
      {1, 3, 0x7F, 2303, 0x12345678, 0x1234567808FF7F31ull},
      {0xF, 0xF, 0xFF, 0xFFFF, 0xFFFFFFFF, 0xFFFFFFFFFFFFFFFFull},
      // kind and class keep their low four bits only
      {0x12, 0x25, 1, 1, 2, 0x0000000200010152ull},
  };
  for (const Case& c : cases) {
    KtJobTicket ticket(c.kind, c.job_class, c.group, c.slot, c.serial);
    EXPECT_EQ(ticket.Value(), c.value);
    EXPECT_EQ(ticket.GetKind(), c.kind & 0xF);
    EXPECT_EQ(ticket.GetClass(), c.job_class & 0xF);
    EXPECT_EQ(ticket.GetGroup(), c.group & 0xFF);
    EXPECT_EQ(ticket.GetSlot(), c.slot & 0xFFFF);
    EXPECT_EQ(ticket.serial, c.serial);
    KtJobTicket back(c.value);
    EXPECT_EQ(back.Value(), c.value);
    EXPECT_EQ(back.GetSlot(), ticket.GetSlot());
  }
  static_assert(sizeof(KtJobTicket) == 8);
}

TEST(JobFieldsTest, AccessorsAndGroupByte) {
  KtJob job("name", kKtJobKindDeferred, kKtJobClassLow, 0x1FE);
  EXPECT_STREQ(job.GetName(), "name");
  EXPECT_EQ(job.GetKind(), 1);
  EXPECT_EQ(job.GetClass(), 2);
  EXPECT_EQ(job.GetGroup(), 0xFE);  // the low byte, zero-extended
  EXPECT_EQ(job.GetTicket(), 0u);
  EXPECT_EQ(job.GetState(), 0);
  job.SetGroup(0x305);
  EXPECT_EQ(job.GetGroup(), 5);
  job.SetClass(kKtJobClassDraw);
  EXPECT_EQ(job.GetClass(), 3);
}

TEST_F(JobTest, DefaultParametersAndThreads) {
  KtJobServerParameters defaults;
  EXPECT_EQ(defaults.slot_count, 2304);
  EXPECT_EQ(defaults.sync_size, 2304);
  EXPECT_EQ(defaults.function_call_pool_size, 2048);
  EXPECT_EQ(defaults.threads_per_class, 6);
  const char* names[] = {"kt_job_cpu_thread_high", "kt_job_cpu_thread_normal", "kt_job_cpu_thread_low",
                         "kt_job_cpu_thread_draw"};
  const int32_t hooks[] = {3, 3, 3, 4};
  for (int32_t c = 0; c < kKtJobClassCount; ++c) {
    _ktJobServerExecCpuThread* worker_class = server_->cpu_thread(c);
    ASSERT_NE(worker_class, nullptr);
    EXPECT_EQ(worker_class->job_class(), c);
    EXPECT_EQ(worker_class->thread_count(), server_->threads_per_class());
    KtThread* first = worker_class->thread(0);
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->name(), names[c]);
    EXPECT_EQ(first->hook_type(), hooks[c]);
  }
}

TEST_F(JobTest, SerialSkipsZero) {
  server_->SetSerial(5);
  EXPECT_EQ(server_->NextSerial(), 6u);
  server_->SetSerial(0xFFFFFFFF);
  EXPECT_EQ(server_->NextSerial(), 1u);

  std::atomic<int32_t> ran{0};
  CountJob job(kKtJobKindImmediate, kKtJobClassHigh, 0, &ran);
  server_->SetSerial(0xFFFFFFFF);
  uint64_t ticket = KtJobPush(&job, 1, 1);
  EXPECT_EQ(KtJobTicket(ticket).serial, 1u);
  EXPECT_NE(ticket, 0u);
  EXPECT_EQ(ran, 1);
}

TEST_F(JobTest, ImmediateJobRunsInEveryClass) {
  for (int32_t c = 0; c < kKtJobClassCount; ++c) {
    std::atomic<int32_t> ran{0};
    CountJob job(kKtJobKindImmediate, c, 0x42, &ran);
    uint64_t ticket = KtJobPush(&job, 0, 1);
    ASSERT_NE(ticket, 0u);
    EXPECT_EQ(job.GetTicket(), ticket);
    KtJobTicket record(ticket);
    EXPECT_EQ(record.GetKind(), 0);
    EXPECT_EQ(record.GetClass(), c);
    EXPECT_EQ(record.GetGroup(), 0x42);
    EXPECT_LT(record.GetSlot(), server_->slot_count());
    job.Wait(1);
    EXPECT_EQ(ran, 1) << "class " << c;
    EXPECT_EQ(job.GetState(), 0);
    EXPECT_EQ(job.IsPending(), 0);
    EXPECT_EQ(KtJobIsPending(ticket), 0);
  }
}

TEST_F(JobTest, DeferredJobWaitsForEndFrame) {
  for (int32_t c = 0; c < kKtJobClassCount; ++c) {
    std::atomic<int32_t> ran{0};
    CountJob job(kKtJobKindDeferred, c, 0, &ran);
    KtJobPush(&job, 0, 1);
    // It sits in the half being filled: no worker sees it.
    EXPECT_EQ(server_->HasQueuedJob(kKtJobKindDeferred, c), 0);
    std::this_thread::sleep_for(milliseconds(20));
    EXPECT_EQ(ran, 0) << "class " << c;
    EXPECT_EQ(job.IsPending(), 1);
    EXPECT_EQ(job.GetState(), 1);
    server_->EndFrame();
    job.Wait(1);
    EXPECT_EQ(ran, 1) << "class " << c;
  }
}

TEST_F(JobTest, RingKindAndSyncHalfFollowParity) {
  for (int32_t round = 0; round < 2; ++round) {
    const int32_t parity = server_->parity();
    EXPECT_EQ(server_->RingKind(0, 1), 0);
    EXPECT_EQ(server_->RingKind(0, 0), 0);
    EXPECT_EQ(server_->RingKind(1, 1), parity == 0 ? 2 : 1);
    EXPECT_EQ(server_->RingKind(1, 0), 1 + parity);
    EXPECT_EQ(server_->SyncHalf(0, 1), parity);
    EXPECT_EQ(server_->SyncHalf(1, 0), parity);
    EXPECT_EQ(server_->SyncHalf(1, 1), 1 - parity);
    server_->EndFrame();
    EXPECT_EQ(server_->parity(), 1 - parity);
  }
}

TEST_F(JobTest, TicketZeroAndUnpushedJobs) {
  KtJobWaitTicket(0, 1);
  KtJobWaitTicket(0, 0);
  server_->Wait(uint64_t{0}, 0);
  EXPECT_EQ(KtJobIsPending(0), 0);
  // A slot index outside the table is never pending.
  EXPECT_EQ(KtJobIsPending(KtJobTicket(0, 0, 0, 0xFFFF, 7).Value()), 0);
  auto* job = new KtJob("never pushed", kKtJobKindImmediate, kKtJobClassNormal, 0);
  EXPECT_EQ(job->IsPending(), 0);
  job->Wait(0);
  KtJobWait(job, 0);
  delete job;  // does not wait
}

TEST_F(JobTest, RefusesUnknownKindOrClass) {
  std::atomic<int32_t> ran{0};
  CountJob bad_class(kKtJobKindImmediate, 5, 0, &ran);
  CountJob bad_kind(2, kKtJobClassHigh, 0, &ran);
  EXPECT_EQ(KtJobPush(&bad_class, 1, 1), 0u);
  EXPECT_EQ(KtJobPush(&bad_kind, 1, 1), 0u);
  EXPECT_EQ(bad_class.GetState(), 0);
  EXPECT_EQ(ran, 0);
}

// The base destructor alone: the job's own part holds nothing to destroy.
class SlowJob : public KtJob {
 public:
  SlowJob(std::atomic<bool>* started, std::atomic<bool>* finished)
      : KtJob("SlowJob", kKtJobKindImmediate, kKtJobClassNormal, 0), started_(started), finished_(finished) {}
  void Execute() override {
    std::atomic<bool>* finished = finished_;
    started_->store(true);
    std::this_thread::sleep_for(milliseconds(30));
    finished->store(true);
  }

 private:
  std::atomic<bool>* started_;
  std::atomic<bool>* finished_;
};

TEST_F(JobTest, DestructorWaitsForTheJob) {
  std::atomic<bool> started{false};
  std::atomic<bool> finished{false};
  auto* job = new SlowJob(&started, &finished);
  KtJobPush(job, 0, 1);
  while (!started) platform::YieldThread();
  delete job;
  EXPECT_TRUE(finished);

  // A derived job that waits in its own destructor may be destroyed before it starts.
  std::atomic<bool> lambda_finished{false};
  auto* lambda = new LambdaJob(kKtJobKindImmediate, kKtJobClassNormal, 0, [&lambda_finished] {
    std::this_thread::sleep_for(milliseconds(10));
    lambda_finished = true;
  });
  KtJobPush(lambda, 0, 1);
  delete lambda;
  EXPECT_TRUE(lambda_finished);
}

// A job that pushes and waits for another job, while the test thread waits for
// the group of the first (that wait once held the push lock throughout).
TEST_F(JobTest, JobPushingAJobDoesNotDeadlock) {
  std::atomic<bool> outer_started{false};
  std::atomic<int32_t> inner_ran{0};
  std::atomic<bool> outer_done{false};
  LambdaJob outer(kKtJobKindImmediate, kKtJobClassNormal, 7, [&] {
    outer_started = true;
    std::this_thread::sleep_for(milliseconds(20));  // let the test thread enter WaitGroup
    CountJob inner(kKtJobKindImmediate, kKtJobClassHigh, 0, &inner_ran);
    KtJobPush(&inner, 1, 1);
    CountJob same_class(kKtJobKindImmediate, kKtJobClassNormal, 0, &inner_ran);
    KtJobPush(&same_class, 1, 1);  // needs the second worker of the class
    outer_done = true;
  });
  KtJobPush(&outer, 0, 1);
  while (!outer_started) platform::YieldThread();
  outer.WaitGroup(1);
  EXPECT_TRUE(outer_done);
  EXPECT_EQ(inner_ran, 2);
}

TEST_F(JobTest, WaitGroupWaitsOnlyForItsGroup) {
  std::atomic<bool> gate{false};
  std::atomic<int32_t> blocked_ran{0};
  CountJob blocked(kKtJobKindImmediate, kKtJobClassLow, 6, &blocked_ran, &gate);
  KtJobPush(&blocked, 0, 1);

  std::atomic<int32_t> ran{0};
  std::vector<std::unique_ptr<LambdaJob>> jobs;
  for (int32_t i = 0; i < 12; ++i) {
    jobs.push_back(
        std::make_unique<LambdaJob>(kKtJobKindImmediate, i % 2 == 0 ? kKtJobClassHigh : kKtJobClassDraw, 5, [&ran] {
          std::this_thread::sleep_for(milliseconds(2));
          ran.fetch_add(1);
        }));
  }
  uint64_t ticket = 0;
  for (auto& job : jobs) ticket = KtJobPush(job.get(), 0, 1);
  KtJobWaitGroupOfTicket(ticket, 1);
  EXPECT_EQ(ran, 12);
  EXPECT_EQ(blocked.IsPending(), 1);
  EXPECT_EQ(blocked_ran, 0);
  gate = true;
  server_->WaitGroup(6, 1);
  EXPECT_EQ(blocked_ran, 1);
}

TEST_F(JobTest, FrameJobsAreWaitedForAtTheEndOfFrame) {
  std::atomic<int32_t> ran{0};
  std::vector<std::unique_ptr<LambdaJob>> jobs;
  for (int32_t i = 0; i < 8; ++i) {
    jobs.push_back(std::make_unique<LambdaJob>(kKtJobKindImmediate, i % kKtJobClassCount, 0, [&ran] {
      std::this_thread::sleep_for(milliseconds(3));
      ran.fetch_add(1);
    }));
  }
  const int32_t half = server_->parity();
  for (auto& job : jobs) {
    KtJobPush(job.get(), 0, 1);
    server_->RegisterFrameJob(job.get());
  }
  EXPECT_EQ(server_->sync_count(half), 8);
  server_->WaitFrameJobs(1);
  EXPECT_EQ(ran, 8);
  EXPECT_EQ(server_->sync_count(half), 0);

  // A deferred job is listed in the other half: the one the next frame waits on.
  std::atomic<int32_t> deferred_ran{0};
  CountJob deferred(kKtJobKindDeferred, kKtJobClassNormal, 0, &deferred_ran);
  KtJobPush(&deferred, 0, 1);
  server_->RegisterFrameJob(&deferred);
  EXPECT_EQ(server_->sync_count(1 - half), 1);
  server_->WaitFrameJobs(1);  // nothing of this frame: returns
  EXPECT_EQ(deferred_ran, 0);
  server_->EndFrame();
  server_->WaitFrameJobs(1);
  EXPECT_EQ(deferred_ran, 1);
}

TEST_F(JobTest, WaitFrameJobsOfClass) {
  std::atomic<bool> gate{false};
  std::atomic<int32_t> low_ran{0};
  std::atomic<int32_t> normal_ran{0};
  CountJob low(kKtJobKindImmediate, kKtJobClassLow, 0, &low_ran, &gate);
  CountJob normal_a(kKtJobKindImmediate, kKtJobClassNormal, 0, &normal_ran);
  CountJob normal_b(kKtJobKindImmediate, kKtJobClassNormal, 0, &normal_ran);
  const int32_t half = server_->parity();
  for (KtJob* job : {static_cast<KtJob*>(&low), static_cast<KtJob*>(&normal_a), static_cast<KtJob*>(&normal_b)}) {
    KtJobPush(job, 0, 1);
    server_->RegisterFrameJob(job);
  }
  server_->WaitFrameJobsOfClass(kKtJobClassNormal, 1);
  EXPECT_EQ(normal_ran, 2);
  EXPECT_EQ(low_ran, 0);
  EXPECT_EQ(server_->sync_count(half), 3);  // the count does not change
  gate = true;
  server_->WaitFrameJobs(1);
  EXPECT_EQ(low_ran, 1);
}

// More registrations in one frame than a half holds: finished entries make room.
TEST_F(JobTest, FrameSyncHalfNeverOverflows) {
  const int32_t total = server_->sync_size() + 700;
  std::vector<std::atomic<int32_t>> calls(total);
  const int32_t half = server_->parity();
  for (int32_t i = 0; i < total; ++i) {
    KtCallFunctionJob(
        "count", kKtJobClassNormal, 0,
        [](void* data, KtRenderState*) { static_cast<std::atomic<int32_t>*>(data)->fetch_add(1); }, &calls[i]);
    ASSERT_LE(server_->sync_count(half), server_->sync_size());
  }
  server_->WaitFrameJobs(1);
  for (int32_t i = 0; i < total; ++i) ASSERT_EQ(calls[i], 1) << i;
}

// A half full of running jobs: an immediate job is waited for at once, a
// deferred one is left out; nothing is written past the half.
TEST_F(JobTest, FullFrameSyncHalf) {
  std::atomic<bool> gate{false};
  std::atomic<int32_t> ran{0};
  CountJob blocked(kKtJobKindImmediate, kKtJobClassLow, 0, &ran, &gate);
  KtJobPush(&blocked, 0, 1);
  const int32_t half = server_->parity();
  for (int32_t i = 0; i < server_->sync_size(); ++i) server_->RegisterFrameJob(&blocked);
  EXPECT_EQ(server_->sync_count(half), server_->sync_size());

  std::atomic<int32_t> deferred_ran{0};
  CountJob deferred(kKtJobKindDeferred, kKtJobClassHigh, 0, &deferred_ran);
  KtJobPush(&deferred, 0, 1);
  for (int32_t i = 0; i <= server_->sync_size(); ++i) server_->RegisterFrameJob(&deferred);
  EXPECT_EQ(server_->sync_count(1 - half), server_->sync_size());

  std::atomic<int32_t> second_ran{0};
  std::atomic<bool> second_gate{false};
  CountJob second(kKtJobKindImmediate, kKtJobClassHigh, 0, &second_ran, &second_gate);
  KtJobPush(&second, 0, 1);
  std::thread opener([&] {
    std::this_thread::sleep_for(milliseconds(20));
    second_gate = true;
  });
  server_->RegisterFrameJob(&second);  // waits for it
  EXPECT_EQ(second_ran, 1);
  EXPECT_EQ(server_->sync_count(half), server_->sync_size());
  opener.join();

  gate = true;
  server_->WaitFrameJobs(1);
  EXPECT_EQ(ran, 1);
  server_->EndFrame();
  server_->WaitFrameJobs(1);
  EXPECT_EQ(deferred_ran, 1);
}

// With every slot busy a push yields until a worker frees one.
TEST_F(JobTest, PushWaitsForAFreeSlot) {
  const int32_t total = server_->slot_count() + 1;
  std::atomic<int32_t> ran{0};
  std::vector<std::unique_ptr<CountJob>> jobs;
  for (int32_t i = 0; i < total; ++i) {
    jobs.push_back(std::make_unique<CountJob>(kKtJobKindDeferred, i % kKtJobClassCount, 0, &ran));
  }
  std::atomic<int32_t> pushed{0};
  std::thread pusher([&] {
    for (auto& job : jobs) {
      KtJobPush(job.get(), 0, 1);
      pushed.fetch_add(1);
    }
  });
  std::this_thread::sleep_for(milliseconds(50));
  EXPECT_LT(pushed, total);
  EXPECT_EQ(ran, 0);
  while (ran < total) {
    server_->EndFrame();
    std::this_thread::sleep_for(milliseconds(1));
  }
  pusher.join();
  EXPECT_EQ(pushed, total);
}

// Polls a condition that another thread brings about, for at most two seconds.
bool EventuallyTrue(const std::function<bool()>& condition) {
  for (int32_t i = 0; i < 2000 && !condition(); ++i) std::this_thread::sleep_for(milliseconds(1));
  return condition();
}

// A wait for a group sleeps while the group's jobs run, stays asleep while one
// of them is left, and wakes when the last one ends.
TEST_F(JobTest, GroupWaiterSleepsUntilTheLastJobEnds) {
  constexpr int32_t kGroup = 9;
  std::atomic<bool> first_gate{false};
  std::atomic<bool> last_gate{false};
  std::atomic<int32_t> ran{0};
  CountJob first(kKtJobKindImmediate, kKtJobClassLow, kGroup, &ran, &first_gate);
  CountJob last(kKtJobKindImmediate, kKtJobClassHigh, kGroup, &ran, &last_gate);
  KtJobPush(&first, 0, 1);
  KtJobPush(&last, 0, 1);
  std::atomic<bool> returned{false};
  std::thread waiter([&] {
    server_->WaitGroup(kGroup, 1);
    returned = true;
  });
  EXPECT_TRUE(EventuallyTrue([&] { return server_->group_sleepers(kGroup) == 1; }));
  first_gate = true;
  EXPECT_TRUE(EventuallyTrue([&] { return ran == 1; }));
  std::this_thread::sleep_for(milliseconds(10));
  EXPECT_FALSE(returned);
  EXPECT_EQ(server_->group_sleepers(kGroup), 1);
  last_gate = true;
  waiter.join();
  EXPECT_TRUE(returned);
  EXPECT_EQ(ran, 2);
  EXPECT_EQ(server_->group_sleepers(kGroup), 0);
}

// With every pooled job taken, a taker sleeps until one is handed back.
TEST_F(JobTest, PoolTakerSleepsUntilACallEnds) {
  std::vector<KtJobFunctionCall*> taken;
  for (int32_t i = 0; i < server_->function_call_pool_size(); ++i) {
    taken.push_back(server_->AcquireFunctionCallJob());
    ASSERT_NE(taken.back(), nullptr);
  }
  std::atomic<KtJobFunctionCall*> late{nullptr};
  std::thread taker([&] { late = server_->AcquireFunctionCallJob(); });
  EXPECT_TRUE(EventuallyTrue([&] { return server_->any_end_sleepers() == 1; }));
  EXPECT_EQ(late.load(), nullptr);
  auto nothing = [](void*, KtRenderState*) {};
  for (KtJobFunctionCall* job : taken)
    KtJobFunctionCall::Start(job, "pooled", kKtJobClassNormal, 0, nothing, nullptr, 0);
  taker.join();
  ASSERT_NE(late.load(), nullptr);
  KtJobFunctionCall::Start(late.load(), "late", kKtJobClassNormal, 0, nothing, nullptr, 1);
  server_->WaitGroup(0, 1);
}

TEST_F(JobTest, PooledJobsAreReservedOnce) {
  KtJobFunctionCall* first = server_->AcquireFunctionCallJob();
  KtJobFunctionCall* second = server_->AcquireFunctionCallJob();
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first, second);
  EXPECT_EQ(first->GetState(), 1);
  std::atomic<int32_t> calls{0};
  auto count = [](void* data, KtRenderState*) { static_cast<std::atomic<int32_t>*>(data)->fetch_add(1); };
  for (KtJobFunctionCall* job : {first, second}) {
    uint64_t ticket = KtJobFunctionCall::Start(job, "reserved", kKtJobClassHigh, 3, count, &calls, 1);
    EXPECT_EQ(KtJobTicket(ticket).GetGroup(), 3);
    EXPECT_EQ(job->GetState(), 0);
  }
  EXPECT_EQ(calls, 2);
  EXPECT_STREQ(first->GetName(), "reserved");
}

// The jobs of a test that each hold until as many run at once as the class
// has workers (at most two seconds): a job drained by fewer workers shows as a
// lower `most`.
class AllWorkersIn {
 public:
  explicit AllWorkersIn(int32_t workers) : workers_(workers) {}
  void Run() {
    std::unique_lock<std::mutex> hold(lock_);
    most_ = std::max(most_, ++running_);
    all_in_.notify_all();
    all_in_.wait_for(hold, milliseconds(2000), [&] { return most_ >= workers_; });
    --running_;
  }
  int32_t most() {
    std::lock_guard<std::mutex> hold(lock_);
    return most_;
  }

 private:
  const int32_t workers_;
  std::mutex lock_;
  std::condition_variable all_in_;
  int32_t running_ = 0, most_ = 0;
};

// A burst of pushes before any worker has woken: every worker still gets a
// job, whether the pushes' wakes reach them or a worker that takes one and
// sees more queued wakes the next.
TEST_F(JobTest, BurstReachesEveryWorkerOfTheClass) {
  const int32_t workers = server_->cpu_thread(kKtJobClassDraw)->thread_count();
  ASSERT_GE(workers, 2);
  for (int32_t round = 0; round < 20; ++round) {
    AllWorkersIn in(workers);
    auto body = [&] { in.Run(); };
    std::vector<std::unique_ptr<LambdaJob>> jobs;
    for (int32_t i = 0; i < 3 * workers; ++i) {
      jobs.push_back(std::make_unique<LambdaJob>(kKtJobKindImmediate, kKtJobClassDraw, 0x31, body));
    }
    for (auto& job : jobs) KtJobPush(job.get(), 0, 1);
    server_->WaitGroup(0x31, 1);
    ASSERT_EQ(in.most(), workers) << "round " << round << ": the burst ran on fewer workers than the class has";
  }
}

// Jobs pushed under a wake hold wait for the poster's one WakeWorkers call,
// which lets as many sleeping workers up as it asks for: each job holds until
// every worker of the class runs one. A hold inside another leaves the outer
// one held when it goes.
TEST_F(JobTest, OneWakeLetsSeveralSleepingWorkersUpTogether) {
  _ktJobServerExecCpuThread* draw = server_->cpu_thread(kKtJobClassDraw);
  const int32_t workers = draw->thread_count();
  ASSERT_GE(workers, 2);
  for (int32_t round = 0; round < 10; ++round) {
    AllWorkersIn in(workers);
    auto body = [&] { in.Run(); };
    std::vector<std::unique_ptr<LambdaJob>> jobs;
    for (int32_t i = 0; i < workers; ++i) {
      jobs.push_back(std::make_unique<LambdaJob>(kKtJobKindImmediate, kKtJobClassDraw, 0x34, body));
    }
    {
      const KtJobWakeHold hold;
      {
        const KtJobWakeHold inner;
      }
      EXPECT_TRUE(KtJobWakeHold::Held());
      for (auto& job : jobs) KtJobPush(job.get(), 0, 1);
    }
    EXPECT_FALSE(KtJobWakeHold::Held());
    draw->WakeWorkers(workers);
    server_->WaitGroup(0x34, 1);
    ASSERT_EQ(in.most(), workers) << "round " << round << ": one wake let fewer workers up than it asked for";
  }
}

// Once the class has run many small jobs, a push made while a worker runs one
// of them wakes nobody: that worker takes the new job next. A job queued
// behind a job that turns out long must still get a worker of its own, at the
// end of the frame and at once when a thread goes to sleep waiting for it.
TEST_F(JobTest, AJobQueuedBehindALongOneGetsAWorker) {
  for (const bool by_wait : {false, true}) {
    SCOPED_TRACE(by_wait ? "a thread waits for it" : "the frame ends");
    std::atomic<int32_t> quick_ran{0};
    for (int32_t i = 0; i < 64; ++i) {
      CountJob quick(kKtJobKindImmediate, kKtJobClassNormal, 0x32, &quick_ran);
      KtJobPush(&quick, 1, 1);
    }
    ASSERT_EQ(quick_ran, 64);
    std::atomic<bool> started{false};
    std::atomic<bool> gate{false};
    LambdaJob long_job(kKtJobKindImmediate, kKtJobClassNormal, 0x32, [&] {
      started = true;
      for (int32_t i = 0; i < 5000 && !gate; ++i) std::this_thread::sleep_for(milliseconds(1));
    });
    std::atomic<int32_t> behind_ran{0};
    CountJob behind(kKtJobKindImmediate, kKtJobClassNormal, 0x33, &behind_ran);
    KtJobPush(&long_job, 0, 1);
    ASSERT_TRUE(EventuallyTrue([&] { return started.load(); }));
    KtJobPush(&behind, 0, 1);
    // Longer than a running worker is counted on to come back.
    std::this_thread::sleep_for(milliseconds(2));
    std::thread waiter;
    if (by_wait) {
      waiter = std::thread([&] { behind.Wait(1); });
    } else {
      server_->EndFrame();
    }
    EXPECT_TRUE(EventuallyTrue([&] { return behind_ran == 1; }));
    EXPECT_TRUE(long_job.IsPending()) << "the queued job waited for the long one";
    gate = true;
    if (waiter.joinable()) waiter.join();
    long_job.Wait(1);
  }
}

// A thread waiting for a job it pushed, still queued because every worker of
// its class is busy, runs it itself at once; the jobs queued before and after
// it keep their order, and jobs pushed by another thread or of the draw class
// are left to the workers. A push that waits does the same.
// A deferred job waits in the half that fills until a frame ends. A wait for
// it before then (a probe's next update, a job's destructor) runs it on the
// waiting thread, whichever thread pushed it: the waiter may be the one that
// ends the frames, and a sleep would never end.
TEST_F(JobTest, AWaitForADeferredJobBeforeItsFrameEndsRunsItOnTheWaiter) {
  std::atomic<int32_t> ran{0};
  std::thread::id ran_on;
  LambdaJob deferred(kKtJobKindDeferred, kKtJobClassLow, 0x36, [&] {
    ran_on = std::this_thread::get_id();
    ran.fetch_add(1);
  });
  std::thread pusher([&] { KtJobPush(&deferred, 0, 1); });
  pusher.join();
  std::this_thread::sleep_for(milliseconds(20));
  EXPECT_EQ(ran.load(), 0) << "a deferred job ran before its frame ended";
  deferred.Wait(1);
  EXPECT_EQ(ran.load(), 1);
  EXPECT_EQ(ran_on, std::this_thread::get_id());
  server_->EndFrame();
  std::this_thread::sleep_for(milliseconds(20));
  EXPECT_EQ(ran.load(), 1) << "the frame's end ran it again";
}

TEST_F(JobTest, AWaiterRunsItsOwnQueuedJob) {
  for (const int32_t job_class : {kKtJobClassHigh, kKtJobClassLow}) {
    SCOPED_TRACE(job_class);
    const int32_t workers = server_->cpu_thread(job_class)->thread_count();
    std::unique_ptr<std::atomic<bool>[]> gates(new std::atomic<bool>[size_t(workers)]);
    for (int32_t i = 0; i < workers; ++i) gates[size_t(i)] = false;
    std::atomic<int32_t> holding{0};
    std::vector<std::unique_ptr<LambdaJob>> holders;
    for (int32_t i = 0; i < workers; ++i) {
      std::atomic<bool>* gate = &gates[size_t(i)];
      holders.push_back(std::make_unique<LambdaJob>(kKtJobKindImmediate, job_class, 0x34, [&holding, gate] {
        holding.fetch_add(1);
        for (int32_t k = 0; k < 20000 && !*gate; ++k) std::this_thread::sleep_for(milliseconds(1));
      }));
      KtJobPush(holders.back().get(), 0, 1);
    }
    // A push may leave a job to a worker running a short one (the class's
    // jobs so far were short): the end of frame's look wakes the rest.
    ASSERT_TRUE(EventuallyTrue([&] {
      server_->WakeForQueuedJobs();
      return holding == workers;
    }));

    const std::thread::id self = std::this_thread::get_id();
    std::mutex lock;
    std::vector<int32_t> order;
    std::vector<std::thread::id> ran_on(6);
    auto body = [&](int32_t index) {
      return [&, index] {
        std::lock_guard<std::mutex> hold(lock);
        order.push_back(index);
        ran_on[size_t(index)] = std::this_thread::get_id();
      };
    };
    LambdaJob first(kKtJobKindImmediate, job_class, 0x35, body(0));
    LambdaJob second(kKtJobKindImmediate, job_class, 0x35, body(1));
    LambdaJob own(kKtJobKindImmediate, job_class, 0x35, body(2));
    LambdaJob third(kKtJobKindImmediate, job_class, 0x35, body(3));
    LambdaJob others(kKtJobKindImmediate, job_class, 0x35, body(4));
    KtJobPush(&first, 0, 1);
    KtJobPush(&second, 0, 1);
    KtJobPush(&own, 0, 1);
    KtJobPush(&third, 0, 1);
    std::thread([&] { KtJobPush(&others, 0, 1); }).join();
    ASSERT_EQ(server_->queued(job_class), 5);

    const uint64_t runs = server_->waiter_runs();
    own.Wait(1);
    EXPECT_EQ(ran_on[2], self);
    EXPECT_EQ(server_->waiter_runs(), runs + 1);
    EXPECT_EQ(server_->queued(job_class), 4);
    // A push that waits runs its job here as well, ahead of the queued ones.
    LambdaJob waited(kKtJobKindImmediate, job_class, 0x35, body(5));
    KtJobPush(&waited, 1, 1);
    EXPECT_EQ(ran_on[5], self);
    {
      std::lock_guard<std::mutex> hold(lock);
      EXPECT_EQ(order, (std::vector<int32_t>{2, 5}));
    }

    // The job another thread pushed is not taken by this wait: it sleeps
    // until the one worker let go has run the queued jobs, in their order.
    std::thread opener([&] {
      std::this_thread::sleep_for(milliseconds(20));
      gates[0] = true;
    });
    others.Wait(1);
    opener.join();
    EXPECT_NE(ran_on[4], self);
    {
      std::lock_guard<std::mutex> hold(lock);
      EXPECT_EQ(order, (std::vector<int32_t>{2, 5, 0, 1, 3, 4}));
    }
    for (int32_t i = 0; i < workers; ++i) gates[size_t(i)] = true;
    server_->WaitGroup(0x34, 1);
    server_->WaitGroup(0x35, 1);
    for (int32_t index : {0, 1, 3, 4}) EXPECT_NE(ran_on[size_t(index)], self) << index;
  }

  // A draw job always runs on a draw worker.
  std::thread::id draw_thread;
  LambdaJob draw(kKtJobKindImmediate, kKtJobClassDraw, 0x35, [&] { draw_thread = std::this_thread::get_id(); });
  KtJobPush(&draw, 1, 1);
  EXPECT_NE(draw_thread, std::this_thread::get_id());
}

// Run in a fresh process of its own: the server of the test binary stays.
TEST(JobServerDeathTest, DeleteInstanceStopsWorkersAndRunsWhatIsQueued) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        if (KtJobServer::GetInstance() != nullptr) std::_Exit(2);
        KtJobServerParameters parameters;
        parameters.slot_count = 8;
        parameters.sync_size = 2;
        parameters.function_call_pool_size = 4;
        parameters.threads_per_class = 1;
        auto* server = new KtJobServer(&parameters);
        server->CreateCpuThreads();
        std::atomic<int32_t> ran{0};
        CountJob immediate(kKtJobKindImmediate, kKtJobClassLow, 0, &ran);
        CountJob deferred(kKtJobKindDeferred, kKtJobClassLow, 0, &ran);
        KtJobPush(&immediate, 1, 1);
        KtJobPush(&deferred, 0, 1);
        for (int32_t i = 0; i < 20; ++i) {
          KtCallFunctionJob(
              "call", kKtJobClassHigh, 0,
              [](void* data, KtRenderState*) { static_cast<std::atomic<int32_t>*>(data)->fetch_add(1); }, &ran);
        }
        server->WaitFrameJobs(1);
        const bool before = ran == 21 && deferred.IsPending() == 1 && server->cpu_thread(0)->thread_count() == 1;
        KtJobServer::DeleteInstance();
        const bool after = ran == 22 && KtJobServer::GetInstance() == nullptr && deferred.IsPending() == 0;
        std::_Exit(before && after ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// The graphics core's side: every worker's environment starts with `worker_state`;
// an exchange swaps the calling thread's current state.
struct FakeLayers {
  static inline char render_snapshot;
  static inline char text_snapshot;
  static inline char worker_state;
  static inline thread_local KtRenderState* current = reinterpret_cast<KtRenderState*>(&worker_state);
  static inline std::mutex lock;
  static inline std::vector<std::pair<KtRenderState*, KtRenderState*>> exchanges;  // {taken, returned}
};

class ThreadStateRenderService : public FakeRenderService {
 public:
  KtRenderState* ExchangeRenderState(KtRenderState* state) override {
    KtRenderState* previous = FakeLayers::current;
    FakeLayers::current = state;
    std::lock_guard<std::mutex> guard(FakeLayers::lock);
    FakeLayers::exchanges.emplace_back(state, previous);
    return previous;
  }
};

struct CallRecord {
  std::atomic<int32_t> calls{0};
  KtRenderState* argument = nullptr;
  KtRenderState* current_during_call = nullptr;
  KtRenderState* current_after = nullptr;
};

void RecordCall(void* data, KtRenderState* render_state) {
  auto* record = static_cast<CallRecord*>(data);
  record->argument = render_state;
  record->current_during_call = FakeLayers::current;
  record->calls.fetch_add(1);
}

class JobFunctionCallTest : public JobTest {
 protected:
  void SetUp() override {
    JobTest::SetUp();
    render_.render_snapshot = reinterpret_cast<KtRenderState*>(&FakeLayers::render_snapshot);
    text_.text_snapshot = reinterpret_cast<KtTextState*>(&FakeLayers::text_snapshot);
    KtGetEngineServices().render = &render_;
    KtGetEngineServices().text = &text_;
    FakeLayers::exchanges.clear();
  }
  int32_t Snapshots() const { return render_.snapshots + text_.snapshots; }

  ScopedEngineGlobals globals_{/*clear=*/true};
  ThreadStateRenderService render_;
  FakeTextService text_;
};

TEST_F(JobFunctionCallTest, DrawCallCarriesSnapshotsAndRestoresState) {
  CallRecord record;
  const int32_t half = server_->parity();
  const int32_t listed = server_->sync_count(half);
  uint64_t ticket = KtCallDrawFunctionJob("draw", &RecordCall, &record);
  ASSERT_NE(ticket, 0u);
  EXPECT_EQ(KtJobTicket(ticket).GetClass(), kKtJobClassDraw);
  EXPECT_EQ(KtJobTicket(ticket).GetGroup(), 0);
  EXPECT_EQ(server_->sync_count(half), listed + 1);  // not waited for: listed for the frame
  server_->WaitFrameJobs(1);
  EXPECT_EQ(record.calls, 1);
  auto* snapshot = reinterpret_cast<KtRenderState*>(&FakeLayers::render_snapshot);
  auto* worker_state = reinterpret_cast<KtRenderState*>(&FakeLayers::worker_state);
  EXPECT_EQ(record.argument, snapshot);
  EXPECT_EQ(record.current_during_call, snapshot);
  EXPECT_EQ(Snapshots(), 2);
  ASSERT_EQ(text_.Applied().size(), 1u);
  EXPECT_EQ(text_.Applied()[0], text_.text_snapshot);
  std::lock_guard<std::mutex> guard(FakeLayers::lock);
  ASSERT_EQ(FakeLayers::exchanges.size(), 2u);
  EXPECT_EQ(FakeLayers::exchanges[0].first, snapshot);
  EXPECT_EQ(FakeLayers::exchanges[0].second, worker_state);
  EXPECT_EQ(FakeLayers::exchanges[1].first, worker_state);  // put back
  EXPECT_EQ(FakeLayers::exchanges[1].second, snapshot);
}

TEST_F(JobFunctionCallTest, OtherClassesTakeNoSnapshots) {
  struct Case {
    int32_t job_class;
    int32_t group;
  };
  for (const Case& c : {Case{kKtJobClassHigh, 9}, Case{kKtJobClassNormal, 0}, Case{kKtJobClassLow, 255}}) {
    CallRecord record;
    uint64_t ticket = c.group != 0 ? KtCallFunctionJob("call", c.job_class, c.group, &RecordCall, &record)
                                   : KtCallFunctionJobInClass("call", c.job_class, &RecordCall, &record);
    KtJobTicket parts(ticket);
    EXPECT_EQ(parts.GetClass(), c.job_class);
    EXPECT_EQ(parts.GetGroup(), c.group);
    EXPECT_EQ(parts.GetKind(), kKtJobKindImmediate);
    server_->WaitFrameJobs(1);
    EXPECT_EQ(record.calls, 1);
    EXPECT_EQ(record.argument, nullptr);
  }
  EXPECT_EQ(Snapshots(), 0);
  EXPECT_TRUE(text_.Applied().empty());
  std::lock_guard<std::mutex> guard(FakeLayers::lock);
  EXPECT_TRUE(FakeLayers::exchanges.empty());
}

TEST_F(JobFunctionCallTest, DrawCallInGroupAndWaitedCall) {
  CallRecord record;
  uint64_t ticket = KtCallDrawFunctionJobInGroup("grouped", 17, &RecordCall, &record);
  EXPECT_EQ(KtJobTicket(ticket).GetGroup(), 17);
  EXPECT_EQ(KtJobTicket(ticket).GetClass(), kKtJobClassDraw);
  server_->WaitGroup(17, 1);
  EXPECT_EQ(record.calls, 1);

  // A waited call has run on return and is not listed for the frame.
  CallRecord waited;
  const int32_t listed = server_->sync_count(server_->parity());
  server_->CallFunction("waited", kKtJobClassNormal, 0, &RecordCall, &waited, 1);
  EXPECT_EQ(waited.calls, 1);
  EXPECT_EQ(server_->sync_count(server_->parity()), listed);
}

TEST_F(JobFunctionCallTest, WithoutServicesSnapshotsAreNull) {
  KtGetEngineServices() = KtEngineServices{};
  CallRecord record;
  KtCallDrawFunctionJob("bare", &RecordCall, &record);
  server_->WaitFrameJobs(1);
  EXPECT_EQ(record.calls, 1);
  EXPECT_EQ(record.argument, nullptr);
}

TEST_F(JobFunctionCallTest, CallNowRunsOnTheCallingThread) {
  struct Data {
    uint32_t thread = 0;
    KtRenderState* argument = reinterpret_cast<KtRenderState*>(1);
  } data;
  KtCallFunctionNow(
      "now", kKtJobClassDraw, 3,
      [](void* user, KtRenderState* render_state) {
        static_cast<Data*>(user)->thread = platform::CurrentThreadId();
        static_cast<Data*>(user)->argument = render_state;
      },
      &data);
  EXPECT_EQ(data.thread, platform::CurrentThreadId());
  EXPECT_EQ(data.argument, nullptr);
  EXPECT_EQ(Snapshots(), 0);
  KtCallFunctionNow("null", 0, 0, nullptr, nullptr);
}

}  // namespace
