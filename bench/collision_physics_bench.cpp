// The physics object's hot paths, each against a baseline timed in the same
// run:
// - the penetration solver on 20 planes (a capsule's contacts with a floor
//   and slopes around it, some nearer than the target), filled and solved,
//   against selection-sorting the same 20 planes by separation, the first
//   thing the solve does (goal: at most 5 times).
// - physics objects walked as the 3D world walks its characters, on the quay's
//   stage tree (the stage's ground plane with the quay's collision pieces added
//   as the stage adds them): a capsule of radius 0.25 (ends 0.27 and 1.2 above
//   the paving) walking at 3 m/s along the back wall, 0.25 plus the 3/256 gap
//   from its face, under gravity 9.8.
//     - one character's frame: WalkPhysicsFrame (Settle and Advance until the
//       budget of 1/64 s is spent). Goals: below 1 % of a 16.67 ms frame, and
//       at most 25 times one capsule contact query (CollectContacts alone, the
//       same capsule in the same place);
//     - twenty characters' frames, each walking its own stretch of the wall.
//       Goal: below 10 % of the frame.
//   The walkers are put back at their start every 256 frames, so every frame
//   is a frame of the same walk.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench_runner.h"
#include "quay_stage_bench.h"
#include "collision/world/collision_tree.h"
#include "collision/world/penetration_solver.h"
#include "collision/world/physics_object.h"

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

#ifndef Q7_CONTENT_MODEL_DIR
#error "Q7_CONTENT_MODEL_DIR names content/models (bench/CMakeLists.txt)"
#endif

// A namespace of its own: the file's other benchmarks keep theirs.
namespace physics_walk {

KtVector P(float x, float y, float z) { return KtVector{x, y, z, 1.0f}; }

q7bench::QuayStage* TheQuay() { return q7bench::TheQuayStage(); }

// The back wall's face is z = 4; the walker's axis stands the radius and the
// gap in front of it, resting at the gap above the paving.
constexpr float kRadius = 0.25f;
constexpr float kGap = 3.0f / 256.0f;
constexpr float kAxisZ = 4.0f - kRadius - kGap;
constexpr float kFoot = kRadius + kGap;
constexpr int32_t kFramesPerWalk = 256;

struct Walker {
  KtCapsule start{};
  KtCapsule capsule{};
  KtPhysicsObject object;
  int32_t frame = 0;

  void Place(float x) {
    start = KtCapsule{P(x, kFoot, kAxisZ), P(x, kFoot + 0.93f, kAxisZ), kRadius};
    capsule = start;
    object.Reset();
    object.GetCell()->AppendCapsule(&capsule, 0);
    object.GetCell()->MarkDirty();
    object.acceleration = KtVector{0.0f, -9.8f, 0.0f, 0.0f};
    frame = 0;
  }
  // One frame of the world's loop: the walking velocity set, then Settle and
  // Advance until the budget is spent.
  KtPhysicsFrameCounts Frame(KtCollisionTreeNode* root) {
    if (frame == kFramesPerWalk) {
      capsule = start;
      object.GetCell()->MarkDirty();
      frame = 0;
    }
    ++frame;
    object.velocity.x = 3.0f;
    object.velocity.z = 0.0f;
    return WalkPhysicsFrame(&object, &root, 1);
  }
};

void BM_PhysicsFrameAlongTheWall(benchmark::State& state) {
  KtCollisionTreeNode* root = TheQuay()->ground.GetTree().GetRoot();
  Walker walker;
  walker.Place(-6.0f);
  int64_t pairs = 0;
  int64_t frames = 0;
  for (auto _ : state) {
    pairs += walker.Frame(root).pairs;
    ++frames;
  }
  state.counters["pairs_per_frame"] = double(pairs) / double(frames > 0 ? frames : 1);
  state.counters["contacts"] = double(walker.object.contact_count);
}
BENCHMARK(BM_PhysicsFrameAlongTheWall)->Unit(benchmark::kMicrosecond);

void BM_PhysicsCapsuleContactQuery(benchmark::State& state) {
  KtCollisionTreeNode* root = TheQuay()->ground.GetTree().GetRoot();
  Walker walker;
  walker.Place(-6.0f);
  const KtPhysicsTreeRef ref{root, nullptr};
  for (auto _ : state) {
    walker.object.CollectContacts(&ref, 1);
    benchmark::DoNotOptimize(walker.object.contact_count);
  }
  state.counters["contacts"] = double(walker.object.contact_count);
}
BENCHMARK(BM_PhysicsCapsuleContactQuery)->Unit(benchmark::kMicrosecond);

void BM_PhysicsTwentyCharactersFrame(benchmark::State& state) {
  KtCollisionTreeNode* root = TheQuay()->ground.GetTree().GetRoot();
  std::vector<std::unique_ptr<Walker>> walkers;
  for (int32_t i = 0; i < 20; ++i) {
    walkers.push_back(std::make_unique<Walker>());
    walkers.back()->Place(-11.0f + 0.5f * float(i));
  }
  for (auto _ : state) {
    for (auto& w : walkers) benchmark::DoNotOptimize(w->Frame(root).pairs);
  }
}
BENCHMARK(BM_PhysicsTwentyCharactersFrame)->Unit(benchmark::kMicrosecond);

}  // namespace physics_walk
