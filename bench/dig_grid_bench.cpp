// The dig grid's two costs. Arrange: a 24 x 12 grid of 6 colours coloured on
// one low-class job worker, one seed an iteration (100 seeds); counters
// slowest_budgets (the slowest seed's worker CPU over a 16.67 ms frame: goal
// under 3), slowest_wall_budgets (the same in wall time, which a loaded
// machine stretches) and mean_ms (CPU). Draw: 288 pieces, every one glowing with its group frame and a
// group removed and taken back every eight frames (so colour transitions
// run), drawn through the grid's window-thread tasks on the null GPU; the
// window thread's CPU for the task walk, recording, sorting and playback a
// frame. Counters window_ms (goal: at most 1), worst_ms, budget (window_ms
// over 16.67 ms), batched_draws (at most 19) and immediate_draws.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "bench_runner.h"
#include "dig_bench_setup.h"
#include "graphics/builtin_vertex_declarations.h"
#include "graphics_bench_scene.h"
#include "kernel/job.h"
#include "kernel/job_server.h"
#include "kernel/random.h"
#include "resource/game_shader_set.h"
#include "trial_minigames/dig_colour_block.h"
#include "trial_minigames/dig_game_pannel.h"
#include "trial_minigames/dig_piece_task.h"

namespace {

constexpr int32_t kCols = 24, kRows = 12, kColours = 6;
constexpr double kFrameSeconds = 1.0 / 60.0;

class ArrangeBenchJob : public KtJob {
 public:
  ArrangeBenchJob() : KtJob("DigArrangeBenchJob", kKtJobKindImmediate, kKtJobClassLow, 0) {}
  ~ArrangeBenchJob() override { Wait(1); }
  void Execute() override {
    const double wall = q7bench::WallSeconds(), cpu = q7bench::ThreadSeconds();
    ok = ArrangeDigGridColours(kCols, kRows, kColours, &random, colours);
    seconds = q7bench::ThreadSeconds() - cpu;
    wall_seconds = q7bench::WallSeconds() - wall;
  }
  KtRandom random{};
  int32_t colours[kCols * kRows];
  double seconds = 0.0;  // the worker's CPU: other work on a loaded machine does not count
  double wall_seconds = 0.0;
  bool ok = false;
};

void BM_DigGridArrange(benchmark::State& state) {
  KtJobServerParameters parameters;
  parameters.threads_per_class = 1;
  KtJobServer server(&parameters);
  server.CreateCpuThreads();
  ArrangeBenchJob job;
  double slowest = 0.0, slowest_wall = 0.0, total = 0.0;
  uint32_t seed = 0;
  for (auto _ : state) {
    SeedRandomState(&job.random, ++seed);
    KtJobPush(&job, 1, 0);
    if (!job.ok) q7bench::SetupFailed("the arrangement refused the grid");
    state.SetIterationTime(job.seconds);
    slowest = std::max(slowest, job.seconds);
    slowest_wall = std::max(slowest_wall, job.wall_seconds);
    total += job.seconds;
  }
  state.counters["slowest_budgets"] = slowest / kFrameSeconds;
  state.counters["slowest_wall_budgets"] = slowest_wall / kFrameSeconds;
  state.counters["mean_ms"] = total / double(state.iterations()) * 1e3;
}
BENCHMARK(BM_DigGridArrange)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(100);

void BM_DigGridDrawFrame(benchmark::State& state) {
  q7bench::GraphicsBenchScene scene;
  const char* error = nullptr;
  if (!scene.Start(platform::GpuBackendKind::kNull, 1920, 1080, 32 << 20, &error)) return state.SkipWithError(error);
  if (!CreateBuiltinVertexDeclarations()) q7bench::SetupFailed("the built-in vertex declarations");
  CreateGameShaderSet();
  q7bench::DigPieceData pieces;

  q7bench::DigBenchHost host;
  q7bench::NoDigFlash flash;
  auto pannel = std::make_unique<DigGamePannel>(host, flash);
  if (!pannel->Setup(kCols, kRows, kColours, {})) q7bench::SetupFailed("the grid set-up");
  for (int32_t frame = 0; frame < 10 && !pannel->IsIdle(); ++frame) pannel->Step();
  if (!pannel->IsIdle()) q7bench::SetupFailed("the grid never became idle");
  // Vertical pairs: every piece can be removed, so every piece glows and is framed.
  for (int32_t r = 0; r < kRows; ++r)
    for (int32_t c = 0; c < kCols; ++c) pannel->PieceAt(c, r)->colour = (c + r / 2) % kColours;
  pannel->Start(&pieces.textures, pieces.colours.data(), pieces.colours.size(), 1);
  pannel->Step();
  DigGameDraw* draw = pannel->GetDrawTask();
  if (draw == nullptr) q7bench::SetupFailed("no draw task");

  int64_t frame = 0;
  double total = 0.0, worst = 0.0;
  int32_t batched = 0, immediate = 0;
  auto logic = [&] {
    if (frame % 8 == 0) {
      pannel->Remove(5, 4);
    } else if (frame % 8 == 4) {
      pannel->Undo();
    }
    pannel->MarkRemovable();
    pannel->Update(float(kFrameSeconds));
    pannel->Step();
    ++frame;
  };
  auto window = [&]() -> double {
    const double start = q7bench::ThreadSeconds();
    KtEnv& env = scene.BeginScreenFrame(1920, 1080, 0.0f, 0.0f, 0.0f);
    host.place = {&env, env.GetPassNode(kKtPassRender), nullptr, nullptr};
    q7bench::RunDigDrawPhases(draw);
    double submit = 0.0;
    scene.EndScreenFrame(q7bench::WallSeconds(), &submit);
    return scene.submitted_thread_seconds - start;
  };
  for (int32_t i = 0; i < q7bench::GraphicsBenchScene::kWarmUpFrames; ++i) {
    logic();
    window();
  }
  if (draw->GetBatchedDraws() < DigGameDraw::kColourBuffers + 1)
    q7bench::SetupFailed("the tiles and glows were not drawn");
  for (auto _ : state) {
    logic();
    const double seconds = window();
    state.SetIterationTime(seconds);
    total += seconds;
    worst = std::max(worst, seconds);
    batched = std::max(batched, draw->GetBatchedDraws());
    immediate = std::max(immediate, draw->GetImmediateDraws());
  }
  const double frames = double(state.iterations());
  state.counters["window_ms"] = total / frames * 1e3;
  state.counters["worst_ms"] = worst * 1e3;
  state.counters["budget"] = total / frames / kFrameSeconds;
  state.counters["batched_draws"] = batched;
  state.counters["immediate_draws"] = immediate;
  pannel.reset();
  ReleaseGameShaderSet();
  ReleaseBuiltinVertexDeclarations();
}
BENCHMARK(BM_DigGridDrawFrame)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(600);

}  // namespace
