// The collision tree and its hottest tests, each against a baseline timed in
// the same run:
// - the stage's 32,768 ground triangles (a 2 m grid over 256 m x 256 m) filed
//   into a 64 x 16 x 64 tree and refit, against a loop that only computes
//   their bounds and grid cells (goal: below 4 ms, at most 4 times the loop);
// - FrustumAabbClassify of 10,000 boxes against the plain six-plane loop the
//   model cull used before (goal: at most 2 times);
// - 100,000 CapsuleAabbOverlap misses against AabbOverlap of the capsules'
//   bounds (goal: at most 1.5 times).
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "bench_runner.h"
#include "collision/tests/box_segment_tests.h"
#include "collision/tests/box_tests.h"
#include "collision/tests/frustum_classify.h"
#include "collision/world/collision_tree.h"
#include "graphics/frustum.h"
#include "kernel/matrix_functions.h"

namespace {

KtVector P(float x, float y, float z) { return KtVector{x, y, z, 1.0f}; }

// Two triangles a 2 m square, gently rolling.
std::vector<KtTriangle> GroundTriangles() {
  std::vector<KtTriangle> out;
  out.reserve(32768);
  auto height = [](float x, float z) { return 0.5f * std::sin(x * 0.05f) * std::cos(z * 0.07f); };
  for (int j = 0; j < 128; ++j)
    for (int i = 0; i < 128; ++i) {
      const float x0 = -128.0f + 2.0f * float(i), z0 = -128.0f + 2.0f * float(j);
      const KtVector a = P(x0, height(x0, z0), z0), b = P(x0 + 2, height(x0 + 2, z0), z0);
      const KtVector c = P(x0, height(x0, z0 + 2), z0 + 2), d = P(x0 + 2, height(x0 + 2, z0 + 2), z0 + 2);
      KtTriangle t;
      MakeTriangle(&t, a, c, b);
      out.push_back(t);
      MakeTriangle(&t, b, c, d);
      out.push_back(t);
    }
  return out;
}

const KtAabb kStage{P(-128, -32, -128), P(128, 32, 128)};

void BM_GroundTrianglesFiledAndRefit(benchmark::State& state) {
  const std::vector<KtTriangle> ground = GroundTriangles();
  KtCollisionTree tree;
  if (!tree.Init(&kStage, 64, 16, 64, 0, nullptr)) q7bench::SetupFailed("the stage tree");
  for (auto _ : state) {
    for (const KtTriangle& t : ground) tree.AddTriangle(&t, 0);
    tree.GetRoot()->RefitBounds();
    benchmark::DoNotOptimize(tree.GetRoot()->bounds);
    state.PauseTiming();
    tree.RemoveAll();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_GroundTrianglesFiledAndRefit)->Unit(benchmark::kMillisecond);

void BM_GroundTrianglesBoundsAndCellsOnly(benchmark::State& state) {
  const std::vector<KtTriangle> ground = GroundTriangles();
  KtCollisionTree tree;
  if (!tree.Init(&kStage, 64, 16, 64, 0, nullptr)) q7bench::SetupFailed("the stage tree");
  for (auto _ : state) {
    for (const KtTriangle& t : ground) {
      KtAabb b;
      ComputeTriangleAabb(&b, t);
      benchmark::DoNotOptimize(tree.FindCell(&b));
    }
  }
}
BENCHMARK(BM_GroundTrianglesBoundsAndCellsOnly)->Unit(benchmark::kMillisecond);

std::vector<KtAabb> Boxes(uint32_t seed, float spread) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<float> place(-spread, spread), size(0.1f, 4.0f);
  std::vector<KtAabb> out(10000);
  for (KtAabb& b : out) {
    const KtVector c = P(place(random), place(random) * 0.3f, place(random));
    const float h = size(random);
    b = KtAabb{P(c.x - h, c.y - h, c.z - h), P(c.x + h, c.y + h, c.z + h)};
  }
  return out;
}

KtFrustum CameraFrustum() {
  KtMatrix view, projection, product;
  const KtVector eye = P(0, 5, -60), target = P(0, 0, 0), up = KtVector{0, 1, 0, 0};
  MatrixLookAt(&view, &eye, &target, &up);
  MatrixPerspectiveFov(&projection, 60.0f, 1.0f, 1.0f, 1.0f, 200.0f);
  MatrixMultiply(&product, &view, &projection);
  KtFrustum f;
  if (!FrustumFromViewProjection(&f, product)) q7bench::SetupFailed("the camera frustum");
  return f;
}

// The cull's former test: each plane's reach against the box centre.
int32_t SixPlaneLoop(const KtFrustum& f, const KtAabb& box) {
  const float cx = (box.minimum.x + box.maximum.x) * 0.5f, cy = (box.minimum.y + box.maximum.y) * 0.5f,
              cz = (box.minimum.z + box.maximum.z) * 0.5f;
  const float hx = (box.maximum.x - box.minimum.x) * 0.5f, hy = (box.maximum.y - box.minimum.y) * 0.5f,
              hz = (box.maximum.z - box.minimum.z) * 0.5f;
  int32_t result = 2;
  for (const KtVector& p : f.planes) {
    const float reach = std::fabs(p.x) * hx + std::fabs(p.y) * hy + std::fabs(p.z) * hz;
    const float d = p.x * cx + p.y * cy + p.z * cz - p.w;
    if (d < -reach) return 0;
    if (d < reach) result = 1;
  }
  return result;
}

void BM_FrustumAabbClassify(benchmark::State& state) {
  const KtFrustum f = CameraFrustum();
  const std::vector<KtAabb> boxes = Boxes(7, 150);
  for (auto _ : state) {
    int32_t sum = 0;
    for (const KtAabb& b : boxes) sum += FrustumAabbClassify(f, b);
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_FrustumAabbClassify)->Unit(benchmark::kMicrosecond);

void BM_FrustumSixPlaneLoop(benchmark::State& state) {
  const KtFrustum f = CameraFrustum();
  const std::vector<KtAabb> boxes = Boxes(7, 150);
  for (auto _ : state) {
    int32_t sum = 0;
    for (const KtAabb& b : boxes) sum += SixPlaneLoop(f, b);
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_FrustumSixPlaneLoop)->Unit(benchmark::kMicrosecond);

// Capsules that all miss the box, most of them by far, as a tree query's
// cells and entries do.
struct Misses {
  std::vector<KtCapsule> capsules;
  std::vector<KtAabb> bounds;
};
Misses MakeMisses() {
  std::mt19937 random(3);
  std::uniform_real_distribution<float> place(-20, 20), step(-2, 2), reach(0.1f, 0.8f);
  const KtAabb box{P(-1, -1, -1), P(1, 1, 1)};
  Misses m;
  while (m.capsules.size() < 100000) {
    const KtVector a = P(place(random), place(random), place(random));
    const KtCapsule c{a, P(a.x + step(random), a.y + step(random), a.z + step(random)), reach(random)};
    if (CapsuleAabbOverlap(c, box)) continue;
    KtAabb b;
    ComputeCapsuleAabb(&b, c);
    m.capsules.push_back(c);
    m.bounds.push_back(b);
  }
  return m;
}

void BM_CapsuleAabbOverlapMisses(benchmark::State& state) {
  const Misses m = MakeMisses();
  const KtAabb box{P(-1, -1, -1), P(1, 1, 1)};
  for (auto _ : state) {
    int32_t sum = 0;
    for (const KtCapsule& c : m.capsules) sum += CapsuleAabbOverlap(c, box);
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_CapsuleAabbOverlapMisses)->Unit(benchmark::kMicrosecond);

void BM_AabbOverlapOfTheirBounds(benchmark::State& state) {
  const Misses m = MakeMisses();
  const KtAabb box{P(-1, -1, -1), P(1, 1, 1)};
  for (auto _ : state) {
    int32_t sum = 0;
    for (const KtAabb& b : m.bounds) sum += AabbOverlap(b, box);
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_AabbOverlapOfTheirBounds)->Unit(benchmark::kMicrosecond);

}  // namespace
