// Many threads pushing jobs of every class and both kinds at once, with waits,
// group waits and frame-listed function calls mixed in, while the test thread
// plays the window thread's part (end of frame, frame wait). Every job must run
// exactly once.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "kernel/job.h"
#include "kernel/job_function_call.h"
#include "kernel/job_server.h"
#include "platform/thread.h"
#include "support/job_server_fixture.h"

namespace {

constexpr int32_t kPushers = 8;
constexpr int32_t kJobsPerPusher = 12500;  // 100 000 in all
constexpr int32_t kTotal = kPushers * kJobsPerPusher;

class CountedJob : public KtJob {
 public:
  CountedJob(int32_t kind, int32_t job_class, int32_t group, std::atomic<int32_t>* counter, std::atomic<int32_t>* done)
      : KtJob("CountedJob", kind, job_class, group), counter_(counter), done_(done) {}
  ~CountedJob() override { Wait(1); }
  void Execute() override {
    counter_->fetch_add(1, std::memory_order_relaxed);
    done_->fetch_add(1, std::memory_order_release);
  }

 private:
  std::atomic<int32_t>* counter_;
  std::atomic<int32_t>* done_;
};

struct CallData {
  std::atomic<int32_t>* counter;
  std::atomic<int32_t>* done;
};

void CountCall(void* data, KtRenderState*) {
  auto* call = static_cast<CallData*>(data);
  call->counter->fetch_add(1, std::memory_order_relaxed);
  call->done->fetch_add(1, std::memory_order_release);
}

TEST(JobStressTest, EveryJobRunsExactlyOnce) {
  KtJobServer* server = EnsureTestJobServer();
  ASSERT_NE(server, nullptr);
  ASSERT_TRUE(server->usable());

  std::vector<std::atomic<int32_t>> counters(kTotal);
  std::atomic<int32_t> done{0};
  std::vector<CallData> calls(kTotal);
  std::vector<std::unique_ptr<CountedJob>> jobs(kTotal);

  std::atomic<int32_t> pushers_done{0};
  std::vector<std::thread> pushers;
  for (int32_t t = 0; t < kPushers; ++t) {
    pushers.emplace_back([&, t] {
      const int32_t group = 100 + t;
      for (int32_t n = 0; n < kJobsPerPusher; ++n) {
        const int32_t index = t * kJobsPerPusher + n;
        const int32_t job_class = (index / 3) % kKtJobClassCount;
        const int32_t way = index % 7;
        if (way == 3) {
          // A pooled function call, listed for the frame.
          calls[index] = CallData{&counters[index], &done};
          KtCallFunctionJob("stress", job_class, group, &CountCall, &calls[index]);
        } else if (way == 5) {
          // Deferred: runs after one of the test thread's ends of frame.
          jobs[index] = std::make_unique<CountedJob>(kKtJobKindDeferred, job_class, group, &counters[index], &done);
          KtJobPush(jobs[index].get(), n % 50 == 5 ? 1 : 0, 1);
        } else {
          jobs[index] = std::make_unique<CountedJob>(kKtJobKindImmediate, job_class, group, &counters[index], &done);
          KtJobPush(jobs[index].get(), n % 16 == 0 ? 1 : 0, n % 32 == 0 ? 0 : 1);
        }
        if (n % 1000 == 999) server->WaitGroup(group, 1);
      }
      pushers_done.fetch_add(1);
    });
  }

  // The window thread's part: ends frames and waits for the frame's calls.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while ((pushers_done.load() < kPushers || done.load(std::memory_order_acquire) < kTotal) &&
         std::chrono::steady_clock::now() < deadline) {
    server->WaitFrameJobs(1);
    server->EndFrame();
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  for (std::thread& pusher : pushers) pusher.join();
  server->WaitFrameJobs(1);
  server->EndFrame();
  server->WaitFrameJobs(1);

  ASSERT_EQ(done.load(), kTotal);
  for (int32_t i = 0; i < kTotal; ++i) ASSERT_EQ(counters[i].load(), 1) << "job " << i;
}

}  // namespace
