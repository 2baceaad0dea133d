// The job server against a plain thread pool (one mutex, one condition
// variable, a queue) with as many threads as one worker class has. The pool's
// waiter yields on a completion flag (the fastest wake there is, at the price
// of a busy core); the job server's waiter sleeps until the worker wakes it.
//   latency:    push one empty job and wait for it (the job server's waiter
//               runs a job it pushed itself and no worker has taken)
//   throughput: push N empty jobs, then wait for all of them
//   push then wait: a frame of the window thread's pattern (a few short
//               high-class jobs pushed, some work of its own, then each
//               waited for), with the process's processor time per frame
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <sys/resource.h>
#include <thread>
#include <vector>

#include "kernel/job.h"
#include "kernel/job_server.h"
#include "platform/thread.h"

namespace {

// Spins for about `microseconds` of the calling thread's time.
void BusyFor(double microseconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double, std::micro>(microseconds);
  while (std::chrono::steady_clock::now() < end) {
  }
}

class WorkJob : public KtJob {
 public:
  WorkJob() : KtJob("WorkJob", kKtJobKindImmediate, kKtJobClassHigh, 0) {}
  ~WorkJob() override { Wait(1); }
  void Execute() override { BusyFor(15.0); }
};

double ProcessCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

class EmptyJob : public KtJob {
 public:
  EmptyJob() : KtJob("EmptyJob", kKtJobKindImmediate, kKtJobClassNormal, 0) {}
  ~EmptyJob() override { Wait(1); }
  void Execute() override {}
};

KtJobServer* BenchJobServer() {
  static KtJobServer* server = [] {
    auto* created = new KtJobServer(nullptr);
    created->CreateCpuThreads();
    return created;
  }();
  return server;
}

struct PoolTask {
  std::atomic<bool> done{true};
};

class PlainPool {
 public:
  explicit PlainPool(int32_t threads) {
    for (int32_t i = 0; i < threads; ++i) threads_.emplace_back([this] { Work(); });
  }
  ~PlainPool() {
    {
      std::lock_guard<std::mutex> lock(lock_);
      stop_ = true;
    }
    wake_.notify_all();
    for (std::thread& thread : threads_) thread.join();
  }
  void Push(PoolTask* task) {
    task->done.store(false, std::memory_order_relaxed);
    {
      std::lock_guard<std::mutex> lock(lock_);
      queue_.push_back(task);
    }
    wake_.notify_one();
  }
  static void Wait(const PoolTask* task) {
    while (!task->done.load(std::memory_order_acquire)) platform::YieldThread();
  }

 private:
  void Work() {
    for (;;) {
      PoolTask* task;
      {
        std::unique_lock<std::mutex> lock(lock_);
        wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
        if (stop_) return;
        task = queue_.front();
        queue_.pop_front();
      }
      task->done.store(true, std::memory_order_release);  // the empty job's work
    }
  }

  std::mutex lock_;
  std::condition_variable wake_;
  std::deque<PoolTask*> queue_;
  bool stop_ = false;
  std::vector<std::thread> threads_;
};

PlainPool& BenchPool() {
  static PlainPool pool(BenchJobServer()->threads_per_class());
  return pool;
}

double Seconds(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void ReportRatio(benchmark::State& state, double ours, double theirs, double ops) {
  state.counters["job_ns_per_op"] = ours / ops * 1e9;
  state.counters["pool_ns_per_op"] = theirs / ops * 1e9;
  state.counters["ratio_to_pool"] = theirs > 0 ? ours / theirs : 0;
}

void BM_JobLatencyVsPool(benchmark::State& state) {
  BenchJobServer();
  PlainPool& pool = BenchPool();
  EmptyJob job;
  PoolTask task;
  constexpr int32_t kRounds = 2000;
  double ours = 0, theirs = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    for (int32_t i = 0; i < kRounds; ++i) KtJobPush(&job, 1, 1);
    ours += Seconds(start);
    start = std::chrono::steady_clock::now();
    for (int32_t i = 0; i < kRounds; ++i) {
      pool.Push(&task);
      PlainPool::Wait(&task);
    }
    theirs += Seconds(start);
  }
  ReportRatio(state, ours, theirs, static_cast<double>(kRounds) * static_cast<double>(state.iterations()));
}
BENCHMARK(BM_JobLatencyVsPool)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();

void BM_JobThroughputVsPool(benchmark::State& state) {
  BenchJobServer();
  PlainPool& pool = BenchPool();
  const int32_t count = static_cast<int32_t>(state.range(0));
  std::unique_ptr<EmptyJob[]> jobs(new EmptyJob[count]);
  std::unique_ptr<PoolTask[]> tasks(new PoolTask[count]);
  double ours = 0, theirs = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    for (int32_t i = 0; i < count; ++i) KtJobPush(&jobs[i], 0, 1);
    for (int32_t i = 0; i < count; ++i) jobs[i].Wait(1);
    ours += Seconds(start);
    start = std::chrono::steady_clock::now();
    for (int32_t i = 0; i < count; ++i) pool.Push(&tasks[i]);
    for (int32_t i = 0; i < count; ++i) PlainPool::Wait(&tasks[i]);
    theirs += Seconds(start);
  }
  ReportRatio(state, ours, theirs, static_cast<double>(count) * static_cast<double>(state.iterations()));
}
BENCHMARK(BM_JobThroughputVsPool)->Arg(100)->Arg(2000)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();

// Nine jobs of 15 us (an idle story frame's skeleton, IK and animation jobs),
// 100 us of the pusher's own work, then a wait for each in turn; a frame's
// sleep between rounds lets the workers go back to sleep as in the game.
// cpu_us_per_frame counts every thread of the process (the pool's threads
// sleep throughout); waiter_run_share is the share of jobs the waiter ran.
void BM_JobPushThenWait(benchmark::State& state) {
  KtJobServer* server = BenchJobServer();
  constexpr int32_t kJobs = 9;
  constexpr int32_t kFrames = 60;
  WorkJob jobs[kJobs];
  double wall = 0, cpu = 0;
  const uint64_t runs_before = server->waiter_runs();
  for (auto _ : state) {
    for (int32_t frame = 0; frame < kFrames; ++frame) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      const double cpu_start = ProcessCpuSeconds();
      const auto start = std::chrono::steady_clock::now();
      for (WorkJob& job : jobs) KtJobPush(&job, 0, 1);
      BusyFor(100.0);
      for (WorkJob& job : jobs) job.Wait(1);
      wall += Seconds(start);
      cpu += ProcessCpuSeconds() - cpu_start;
    }
  }
  const double frames = double(kFrames) * double(state.iterations());
  state.counters["wall_us_per_frame"] = wall / frames * 1e6;
  state.counters["cpu_us_per_frame"] = cpu / frames * 1e6;
  state.counters["waiter_run_share"] = double(server->waiter_runs() - runs_before) / (frames * kJobs);
}
BENCHMARK(BM_JobPushThenWait)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();

}  // namespace
