// One frame's task-phase walk (phases 1-4) over a tree of 10 000 tasks, as a
// share of the 16.67 ms frame budget, and against a bare traversal of the same
// tree through its links (the least any walk has to do).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>

#include "kernel/task.h"
#include "kernel/task_server.h"

namespace {

constexpr int32_t kGroups = 99;
constexpr int32_t kPerGroup = 100;  // 1 root + 99 groups + 9 900 leaves = 10 000 tasks
constexpr double kFrameBudgetSeconds = 1.0 / 60.0;

uint64_t g_work = 0;

// A task that does a little work in the hooks a typical game task replaces.
class Busy : public KtTask {
 public:
  using KtTask::KtTask;
  void PrePhase1() override { g_work += uint64_t(GetSerialId()); }
  void PrePhase3() override { g_work ^= uint64_t(GetSerialId()); }
  void PostPhase4() override { ++g_work; }
};

// The tree: every `busy_every`-th task overrides hooks, the others none.
void BuildTree(KtTaskServer* server, int32_t busy_every) {
  int32_t count = 0;
  auto make = [&](auto* parent) -> KtTask* {
    ++count;
    if (busy_every > 0 && count % busy_every == 0) return new Busy(parent, "busy");
    return new KtTask(parent, "plain");
  };
  KtTask* root = make(server);
  for (int32_t g = 0; g < kGroups; ++g) {
    KtTask* group = make(root);
    for (int32_t i = 0; i < kPerGroup; ++i) make(group);
  }
}

uint32_t BareTraversal(KtTask* task) {
  uint32_t sum = 0;
  for (; task != nullptr; task = task->GetNext()) {
    sum += task->GetStateWord() ^ task->GetSkipWord();
    sum += BareTraversal(task->GetFirstChild());
  }
  return sum;
}

double TimeFrame(KtTaskServer* server) {
  auto start = std::chrono::steady_clock::now();
  server->RunPhase1();
  server->RunPhase2();
  server->RunPhase3();
  server->RunPhase4();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double TimeBare(KtTaskServer* server) {
  auto start = std::chrono::steady_clock::now();
  uint32_t sum = 0;
  for (int phase = 0; phase < 4; ++phase) sum += BareTraversal(server->GetFirstTask());
  benchmark::DoNotOptimize(sum);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Argument: one task in N overrides hooks (0: none does).
void BM_TaskFrameWalk(benchmark::State& state) {
  KtTaskServer* server = new KtTaskServer;
  if (server == nullptr) {
    state.SkipWithError("no task server");
    return;
  }
  BuildTree(server, static_cast<int32_t>(state.range(0)));
  // The first frame calls every default hook once; later frames only test bits.
  TimeFrame(server);
  TimeBare(server);

  double walk = 0, bare = 0;
  for (auto _ : state) {
    walk += TimeFrame(server);
    bare += TimeBare(server);
  }
  const double frames = static_cast<double>(state.iterations());
  state.counters["frame_us"] = walk / frames * 1e6;
  state.counters["budget_fraction"] = walk / frames / kFrameBudgetSeconds;
  state.counters["bare_us"] = bare / frames * 1e6;
  state.counters["ratio_to_bare"] = bare > 0 ? walk / bare : 0;
  benchmark::DoNotOptimize(g_work);
  delete server;
}
BENCHMARK(BM_TaskFrameWalk)
    ->ArgName("busy_every")
    ->Arg(50)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(0.5);

}  // namespace
