// The physics object's hot paths, each against a baseline timed in the same
// run:
// - the penetration solver on 20 planes (a capsule's contacts with a floor
//   and slopes around it, some nearer than the target), filled and solved,
//   against selection-sorting the same 20 planes by separation, the first
//   thing the solve does (goal: at most 5 times).
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "bench_runner.h"
#include "collision/world/penetration_solver.h"

namespace {

// 64 sets of 20 planes below and around an object: unit normals with a
// downward part, separations from 0.006 to 0.0155 (the target is 0.0117).
struct PlaneSet {
  KtPenetrationPlane planes[kKtPenetrationMaxPlanes];
};
std::vector<PlaneSet> SolverPlaneSets() {
  std::mt19937 random(85);
  std::uniform_real_distribution<float> side(-1.0f, 1.0f), down(0.5f, 1.5f), separation(0.006f, 0.0155f);
  std::vector<PlaneSet> sets(64);
  for (PlaneSet& set : sets) {
    for (KtPenetrationPlane& p : set.planes) {
      const float x = side(random), y = -down(random), z = side(random);
      const float length = std::sqrt(x * x + y * y + z * z);
      p.normal = KtVector{x / length, y / length, z / length, 0.0f};
      p.separation = separation(random);
    }
  }
  return sets;
}

void BM_PenetrationSolverOnTwentyPlanes(benchmark::State& state) {
  const std::vector<PlaneSet> sets = SolverPlaneSets();
  KtPenetrationSolver solver;
  for (auto _ : state) {
    for (const PlaneSet& set : sets) {
      solver.Init();
      for (const KtPenetrationPlane& p : set.planes) solver.AddPlane(p.normal, p.separation * p.separation);
      solver.Solve();
      benchmark::DoNotOptimize(solver.displacement);
    }
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(sets.size()));
}
BENCHMARK(BM_PenetrationSolverOnTwentyPlanes)->Unit(benchmark::kMicrosecond);

void BM_PenetrationPlanesSorted(benchmark::State& state) {
  const std::vector<PlaneSet> sets = SolverPlaneSets();
  KtPenetrationSolver solver;
  for (auto _ : state) {
    for (const PlaneSet& set : sets) {
      solver.Init();
      for (int32_t i = 0; i < kKtPenetrationMaxPlanes; ++i) solver.planes[i] = set.planes[i];
      solver.plane_count = kKtPenetrationMaxPlanes;
      solver.SortPlanes(0, solver.plane_count);
      benchmark::DoNotOptimize(solver.planes);
    }
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(sets.size()));
}
BENCHMARK(BM_PenetrationPlanesSorted)->Unit(benchmark::kMicrosecond);

}  // namespace
