// The picture layer's placement on one low-class job worker, one seed an
// iteration (100 seeds): ten pictures (round ones of 2 to 3 cells, their
// rotation masks built in the job as the game's arrangement does) on a 16 x
// 10 grid. Counters slowest_budgets (the slowest seed's worker CPU over a
// 16.67 ms frame: goal under 6), slowest_wall_budgets and mean_ms. The same
// for a table that cannot be placed apart (ten pictures of 4 cells on 8 x 6):
// goal under 12, with forced (pictures placed after the look-ahead gave up).
// A sparser table of ten 2-cell pictures on 16 x 10 shows a search that
// places them apart.
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "bench_runner.h"
#include "dig_bench_setup.h"
#include "kernel/job.h"
#include "kernel/job_server.h"
#include "kernel/random.h"
#include "trial_minigames/dig_game_image_arrange.h"

namespace {

constexpr double kFrameSeconds = 1.0 / 60.0;

// CPU time of the calling thread, and wall time, in seconds.
double ThreadSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}
double WallSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

class PlaceBenchJob : public KtJob {
 public:
  PlaceBenchJob() : KtJob("DigImagePlaceBenchJob", kKtJobKindImmediate, kKtJobClassLow, 0) {}
  ~PlaceBenchJob() override { Wait(1); }
  void Execute() override {
    const double wall = WallSeconds(), cpu = ThreadSeconds();
    std::vector<DigImageRotation> rotations(sizes.size() * kDigImageRotations);
    for (size_t i = 0; i < sizes.size(); ++i) {
      DigImageRotation(&r)[kDigImageRotations] =
          *reinterpret_cast<DigImageRotation(*)[kDigImageRotations]>(&rotations[i * kDigImageRotations]);
      BuildDigImageRotations(picture.data(), side, side, sizes[i], r);
    }
    ok = ArrangeDigImages(cols, rows, int32_t(sizes.size()),
                          reinterpret_cast<const DigImageRotation(*)[kDigImageRotations]>(rotations.data()), &random,
                          &result);
    seconds = ThreadSeconds() - cpu;
    wall_seconds = WallSeconds() - wall;
  }
  std::vector<uint8_t> picture;
  uint32_t side = 0;
  std::vector<int32_t> sizes;
  int32_t cols = 0, rows = 0;
  KtRandom random{};
  DigImageArrangeResult result;
  double seconds = 0.0, wall_seconds = 0.0;
  bool ok = false;
};

void Place(benchmark::State& state, int32_t cols, int32_t rows, std::vector<int32_t> sizes) {
  KtJobServerParameters parameters;
  parameters.threads_per_class = 1;
  KtJobServer server(&parameters);
  server.CreateCpuThreads();
  PlaceBenchJob job;
  job.side = 48;
  job.picture = q7bench::DigDiscPicture(job.side);
  job.sizes = std::move(sizes);
  job.cols = cols;
  job.rows = rows;
  double slowest = 0.0, slowest_wall = 0.0, total = 0.0;
  int32_t forced = 0;
  uint32_t seed = 0;
  for (auto _ : state) {
    SeedRandomState(&job.random, ++seed);
    KtJobPush(&job, 1, 0);
    if (!job.ok) q7bench::SetupFailed("the placement refused the grid");
    state.SetIterationTime(job.seconds);
    slowest = std::max(slowest, job.seconds);
    slowest_wall = std::max(slowest_wall, job.wall_seconds);
    total += job.seconds;
    forced += job.result.forced;
  }
  state.counters["slowest_budgets"] = slowest / kFrameSeconds;
  state.counters["slowest_wall_budgets"] = slowest_wall / kFrameSeconds;
  state.counters["mean_ms"] = total / double(state.iterations()) * 1e3;
  state.counters["forced"] = forced;
}

void BM_DigImagePlaceTen(benchmark::State& state) { Place(state, 16, 10, {3, 3, 2, 2, 3, 2, 2, 3, 2, 2}); }
BENCHMARK(BM_DigImagePlaceTen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(100);

// The same ten on the same grid drawn smaller (2 cells each: about half the
// area), which a placement can keep apart: the figure of a search that
// succeeds rather than one the look-ahead gives up on.
void BM_DigImagePlaceTenSparse(benchmark::State& state) { Place(state, 16, 10, std::vector<int32_t>(10, 2)); }
BENCHMARK(BM_DigImagePlaceTenSparse)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(100);

void BM_DigImagePlaceUnplaceable(benchmark::State& state) { Place(state, 8, 6, std::vector<int32_t>(10, 4)); }
BENCHMARK(BM_DigImagePlaceUnplaceable)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(100);

}  // namespace
