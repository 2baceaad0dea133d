// The tree's shape queries against a loop over every entry with the same pair
// tests, timed in the same run: a character's capsule (radius 0.3, 1.8 tall)
// walking 64 steps across the stage, each step's capsule query reporting
// what it touches (goal: the query at least 20 times faster than the loop),
// - on the quay's stage tree: the 32,768 ground triangles of the empty stage
//   (a 2 m grid over 256 m x 256 m) and the quay's collision pieces (paving,
//   slab and walls, as the model's boxes and plane make their strips) in the
//   stage's 64 x 16 x 64 tree;
// - on a stage of 20,000 triangles in 40 strip meshes (8 x 5 patches of ten
//   strips of 50 triangles).
// On that stage too the capsule test's own strip walk (CapsuleStripMeshReport
// over every mesh) against a plain loop walking the same strips and boxing
// each triangle (goal: at most 3 times the loop).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench_runner.h"
#include "quay_stage_bench.h"
#include "collision/tests/radius_tests.h"
#include "collision/tests/ray_casts.h"
#include "collision/tests/segment_triangle_closest_points.h"
#include "collision/tests/shape_records.h"
#include "collision/tests/triangle_distances.h"
#include "collision/world/collision_tree.h"
#include "collision/world/narrow_phase/strip_mesh_narrow_phase.h"
#include "collision/world/strip_mesh_queries.h"
#include "collision/world/tree_query.h"
#include "collision/world/tree_ray_cast.h"
#include "world/stage/bg_model_collision.h"

namespace {

KtVector P(float x, float y, float z) { return KtVector{x, y, z, 1.0f}; }

const KtAabb kStage{P(-128, -32, -128), P(128, 32, 128)};

float Height(float x, float z) { return 0.5f * std::sin(x * 0.05f) * std::cos(z * 0.07f); }

struct Mesh {
  std::vector<KtVector> points;
  std::vector<uint16_t> indices;
  KtStripMesh record{};

  void Bound() {
    const char* reason = "";
    if (!BuildMeshShape(&record, int32_t(indices.size()), indices.data(), points.data(), uint32_t(points.size()),
                        &reason)) {
      q7bench::SetupFailed(std::string("a strip mesh: ") + reason);
    }
  }
};

// A box piece as the model's collision boxes make it: eight corners, six
// faces of four indices between markers; a plane piece one strip of four.
Mesh BoxPiece(float sx, float sy, float sz, float x, float y, float z) {
  Mesh m;
  for (int i = 0; i < 8; ++i) {
    m.points.push_back(
        P(x + ((i & 1) ? sx : -sx) * 0.5f, y + ((i & 2) ? sy : -sy) * 0.5f, z + ((i & 4) ? sz : -sz) * 0.5f));
  }
  static const uint16_t kFaces[6][4] = {{0, 2, 4, 6}, {1, 3, 5, 7}, {0, 1, 4, 5},
                                        {2, 3, 6, 7}, {0, 1, 2, 3}, {4, 5, 6, 7}};
  for (int f = 0; f < 6; ++f) {
    if (f != 0) m.indices.push_back(StripRestartIndex);
    m.indices.insert(m.indices.end(), kFaces[f], kFaces[f] + 4);
  }
  m.Bound();
  return m;
}

Mesh PlanePiece(float sx, float sz) {
  Mesh m;
  for (int i = 0; i < 4; ++i)
    m.points.push_back(P((i & 1) ? sx * 0.5f : -sx * 0.5f, 0, (i & 2) ? sz * 0.5f : -sz * 0.5f));
  m.indices = {0, 1, 2, 3};
  m.Bound();
  return m;
}

// A patch of ten strips of 50 triangles over (x0, z0) and 32 x 51.2 m.
Mesh Patch(float x0, float z0) {
  Mesh m;
  const float dx = 32.0f / 25.0f, dz = 51.2f / 10.0f;
  for (int row = 0; row < 11; ++row)
    for (int col = 0; col < 26; ++col) {
      const float x = x0 + dx * float(col), z = z0 + dz * float(row);
      m.points.push_back(P(x, Height(x, z), z));
    }
  for (int row = 0; row < 10; ++row) {
    if (row != 0) m.indices.push_back(StripRestartIndex);
    for (int col = 0; col < 26; ++col) {
      m.indices.push_back(uint16_t(row * 26 + col));
      m.indices.push_back(uint16_t((row + 1) * 26 + col));
    }
  }
  m.Bound();
  return m;
}

// A stage: its tree and the records it files.
struct Stage {
  KtCollisionTree tree;
  std::vector<KtTriangle> triangles;
  std::vector<Mesh> meshes;
  std::vector<KtCollisionTreeEntry> entries;  // every entry, for the loop

  void File() {
    if (!tree.Init(&kStage, 64, 16, 64, 0, nullptr)) q7bench::SetupFailed("the stage tree");
    for (const KtTriangle& t : triangles) {
      if (!tree.AddTriangle(&t, 0)) q7bench::SetupFailed("a ground triangle");
      entries.push_back(KtCollisionTreeEntry{kKtCollisionEntryTriangle, &t, 0});
    }
    for (Mesh& m : meshes) {
      if (!tree.AddStripMesh(&m.record, 1)) q7bench::SetupFailed("a strip mesh");
      entries.push_back(KtCollisionTreeEntry{kKtCollisionEntryStripMesh, &m.record, 1});
    }
    tree.GetRoot()->RefitBounds();
  }
};

Stage& QuayStage() {
  static Stage* stage = [] {
    auto* s = new Stage;
    s->triangles.reserve(32768);
    for (int j = 0; j < 128; ++j)
      for (int i = 0; i < 128; ++i) {
        const float x0 = -128.0f + 2.0f * float(i), z0 = -128.0f + 2.0f * float(j);
        const KtVector a = P(x0, Height(x0, z0), z0), b = P(x0 + 2, Height(x0 + 2, z0), z0);
        const KtVector c = P(x0, Height(x0, z0 + 2), z0 + 2), d = P(x0 + 2, Height(x0 + 2, z0 + 2), z0 + 2);
        KtTriangle t;
        MakeTriangle(&t, a, c, b);
        s->triangles.push_back(t);
        MakeTriangle(&t, b, c, d);
        s->triangles.push_back(t);
      }
    s->meshes.push_back(PlanePiece(24, 8));
    s->meshes.push_back(BoxPiece(3, 0.12f, 2, -2.3f, 0.06f, 0.3f));
    s->meshes.push_back(BoxPiece(24.6f, 2, 0.3f, 0, 1, 4.15f));
    s->meshes.push_back(BoxPiece(0.3f, 2, 8.3f, -12.15f, 1, 0.15f));
    s->meshes.push_back(BoxPiece(0.3f, 2, 8.3f, 12.15f, 1, 0.15f));
    s->File();
    return s;
  }();
  return *stage;
}

Stage& PatchStage() {
  static Stage* stage = [] {
    auto* s = new Stage;
    for (int pz = 0; pz < 5; ++pz)
      for (int px = 0; px < 8; ++px)
        s->meshes.push_back(Patch(-128.0f + 32.0f * float(px), -128.0f + 51.2f * float(pz)));
    s->File();
    return s;
  }();
  return *stage;
}

// The walk: from one side of the quay to the other, feet on the ground.
std::vector<KtCapsule> Walk() {
  std::vector<KtCapsule> out;
  for (int i = 0; i < 64; ++i) {
    const float x = -14.0f + 28.0f * float(i) / 63.0f, z = 0.3f + 2.0f * std::sin(float(i) * 0.2f);
    const float y = Height(x, z);
    out.push_back(KtCapsule{P(x, y + 0.25f, z), P(x, y + 1.5f, z), 0.3f});
  }
  return out;
}

struct Count : KtTreeQueryCallback {
  int64_t reports = 0;
  int32_t OnEntry(const KtTreeQueryShape&, KtCollisionTreeNode*, int32_t, int32_t) override {
    ++reports;
    return 0;
  }
};

void WalkThroughTree(benchmark::State& state, Stage& stage) {
  const std::vector<KtCapsule> walk = Walk();
  Count count;
  for (auto _ : state) {
    for (const KtCapsule& c : walk) QueryTreeCapsule(&c, stage.tree.GetRoot(), &count);
  }
  benchmark::DoNotOptimize(count.reports);
  state.counters["reports/step"] = double(count.reports) / double(state.iterations() * walk.size());
}

// The strip walk's cheap reject: all three corners beyond one face of the
// capsule's bounds.
bool Beyond(const KtAabb& box, const KtTriangle& t) {
  const KtVector* c[3] = {&t.corner0, &t.corner1, &t.corner2};
  for (int k = 0; k < 3; ++k) {
    const float lo = (&box.minimum.x)[k], hi = (&box.maximum.x)[k];
    const float a = (&c[0]->x)[k], b = (&c[1]->x)[k], d = (&c[2]->x)[k];
    if ((a < lo && b < lo && d < lo) || (a > hi && b > hi && d > hi)) return true;
  }
  return false;
}

// Every entry through the same tests, no tree: each triangle, and each
// triangle of each strip mesh, rejected by the capsule's bounds or measured
// against the capsule as the strip walk does.
void WalkThroughEveryEntry(benchmark::State& state, Stage& stage) {
  const std::vector<KtCapsule> walk = Walk();
  Count count;
  for (auto _ : state) {
    for (const KtCapsule& c : walk) {
      KtAabb reach;
      ComputeCapsuleAabb(&reach, c);
      for (const KtCollisionTreeEntry& e : stage.entries) {
        if (e.kind == kKtCollisionEntryTriangle) {
          if (CapsuleTriangleOverlap(c, *e.Triangle())) ++count.reports;
          continue;
        }
        const KtStripMesh& mesh = *e.StripMesh();
        for (int32_t s = 0; s + 2 < mesh.index_count; ++s) {
          KtTriangle t;
          if (StripTriangle(&t, mesh, s) && !Beyond(reach, t) && CapsuleTriangleOverlap(c, t)) ++count.reports;
        }
      }
    }
  }
  benchmark::DoNotOptimize(count.reports);
  state.counters["reports/step"] = double(count.reports) / double(state.iterations() * walk.size());
}

// The capsule test's own walk against the plainest walk of the same strips:
// each of the walk's 64 capsules against every one of the 20,000-triangle
// stage's 40 meshes (no bounds test first), CapsuleStripMeshReport reporting
// what it touches, the loop only boxing each triangle and comparing the box
// with the capsule's. Goal: the test at most 3 times the loop.
void BM_PatchStageCapsuleStripMeshReport(benchmark::State& state) {
  Stage& stage = PatchStage();
  std::vector<KtCapsuleQuery> walk;
  for (const KtCapsule& c : Walk()) {
    walk.emplace_back();
    MakeCapsuleQuery(&walk.back(), c, nullptr);
  }
  Count count;
  for (const KtCapsuleQuery& q : walk)
    for (const Mesh& m : stage.meshes) CapsuleStripMeshReport(q, m.record, &count, nullptr, 0);
  if (count.reports == 0) q7bench::SetupFailed("the walk meets no triangle of the patches");
  for (auto _ : state) {
    for (const KtCapsuleQuery& q : walk)
      for (const Mesh& m : stage.meshes) CapsuleStripMeshReport(q, m.record, &count, nullptr, 0);
  }
  benchmark::DoNotOptimize(count.reports);
  state.counters["triangles"] = double(walk.size()) * 20000.0;
}
BENCHMARK(BM_PatchStageCapsuleStripMeshReport)->Unit(benchmark::kMicrosecond);

void BM_PatchStageCapsuleStripsBoxedInALoop(benchmark::State& state) {
  Stage& stage = PatchStage();
  std::vector<KtAabb> reach;
  for (const KtCapsule& c : Walk()) {
    reach.emplace_back();
    ComputeCapsuleAabb(&reach.back(), c);
  }
  int64_t met = 0;
  for (auto _ : state) {
    for (const KtAabb& r : reach) {
      for (const Mesh& m : stage.meshes) {
        int64_t in_mesh = 0;
        WalkStripTriangles(m.record, [&](const KtVector& a, const KtVector& b, const KtVector& c, int32_t) {
          const float lo_x = std::min(a.x, std::min(b.x, c.x)), hi_x = std::max(a.x, std::max(b.x, c.x));
          const float lo_y = std::min(a.y, std::min(b.y, c.y)), hi_y = std::max(a.y, std::max(b.y, c.y));
          const float lo_z = std::min(a.z, std::min(b.z, c.z)), hi_z = std::max(a.z, std::max(b.z, c.z));
          in_mesh += int64_t(lo_x <= r.maximum.x) & int64_t(hi_x >= r.minimum.x) & int64_t(lo_y <= r.maximum.y) &
                     int64_t(hi_y >= r.minimum.y) & int64_t(lo_z <= r.maximum.z) & int64_t(hi_z >= r.minimum.z);
          return 0;
        });
        met += in_mesh;
      }
    }
  }
  benchmark::DoNotOptimize(met);
  state.counters["triangles"] = double(reach.size()) * 20000.0;
}
BENCHMARK(BM_PatchStageCapsuleStripsBoxedInALoop)->Unit(benchmark::kMicrosecond);

void BM_QuayCapsuleWalkQuery(benchmark::State& state) { WalkThroughTree(state, QuayStage()); }
BENCHMARK(BM_QuayCapsuleWalkQuery)->Unit(benchmark::kMicrosecond);

void BM_QuayCapsuleWalkEveryEntry(benchmark::State& state) { WalkThroughEveryEntry(state, QuayStage()); }
BENCHMARK(BM_QuayCapsuleWalkEveryEntry)->Unit(benchmark::kMicrosecond);

void BM_PatchStageCapsuleWalkQuery(benchmark::State& state) { WalkThroughTree(state, PatchStage()); }
BENCHMARK(BM_PatchStageCapsuleWalkQuery)->Unit(benchmark::kMicrosecond);

void BM_PatchStageCapsuleWalkEveryEntry(benchmark::State& state) { WalkThroughEveryEntry(state, PatchStage()); }
BENCHMARK(BM_PatchStageCapsuleWalkEveryEntry)->Unit(benchmark::kMicrosecond);

}  // namespace

// The collision tree's nearest ray hit as the 3D world asks it: the five
// floor rays of a character's foot point (straight down, from the point and
// 1/64 to either side along x and z), each through RayCastTree, against a
// loop that casts the same rays at every triangle the tree holds (the same
// per-triangle cast, no bounds). Goal: at least 50 times the loop, on
//   - the quay's stage tree: the stage's ground plane (32,768 triangles in
//     the 64 x 16 x 64 tree) with the quay's collision pieces
//     (content/models/quay_floor.desc) added as the stage adds them;
//   - a stage of 20,000 triangles in 40 strip meshes (25 x 40 patches of
//     rolling ground, ten strips of 50 triangles each) in the same grid.
// Each run casts the five rays at 64 foot points spread over the floor.

#ifndef Q7_CONTENT_MODEL_DIR
#error "Q7_CONTENT_MODEL_DIR names content/models (bench/CMakeLists.txt)"
#endif

// A namespace of its own: the file's other benchmarks keep theirs.
namespace floor_rays {

KtVector P(float x, float y, float z) { return KtVector{x, y, z, 1.0f}; }
constexpr float kSpread = 1.0f / 64.0f;
constexpr float kOffsets[5][2] = {{0, 0}, {kSpread, 0}, {-kSpread, 0}, {0, kSpread}, {0, -kSpread}};
const KtAabb kStage{P(-128, -32, -128), P(128, 32, 128)};

// 64 foot points over the floor (x and z within `extent`), the rays from 0.5 above.
std::vector<KtRay> FloorRays(float extent_x, float extent_z) {
  std::mt19937 random(84);
  std::uniform_real_distribution<float> x(-extent_x, extent_x), z(-extent_z, extent_z);
  std::vector<KtRay> rays;
  for (int i = 0; i < 64; ++i) {
    const float px = x(random), pz = z(random);
    for (const auto& o : kOffsets) rays.push_back(KtRay{P(px + o[0], 0.5f, pz + o[1]), KtVector{0, -1, 0, 0}});
  }
  return rays;
}

// The five rays of each point through the tree, the smallest distance kept.
float CastThroughTree(KtCollisionTreeNode* root, const std::vector<KtRay>& rays) {
  float sum = 0.0f;
  for (size_t i = 0; i < rays.size(); i += 5) {
    float best = 1e30f;
    for (size_t k = i; k < i + 5; ++k) {
      float d;
      if (RayCastTree(rays[k], root, &d, nullptr, nullptr, nullptr) && d < best) best = d;
    }
    sum += best;
  }
  return sum;
}

// Every triangle of a strip mesh as the tree's cast builds it.
void AppendStripTriangles(const KtStripMesh& mesh, std::vector<KtTriangle>* out) {
  auto point = [&](int32_t at) {
    KtVector p;
    std::memcpy(&p, &mesh.points[mesh.indices[at]], sizeof p);
    return p;
  };
  int32_t i = 0;
  while (i < mesh.index_count) {
    if (mesh.indices[i] == StripRestartIndex) {
      ++i;
      continue;
    }
    if (i + 1 >= mesh.index_count) return;
    if (mesh.indices[i + 1] == StripRestartIndex) {
      i += 2;
      continue;
    }
    int32_t p = i + 2;
    for (; p < mesh.index_count && mesh.indices[p] != StripRestartIndex; ++p) {
      KtTriangle t;
      MakeTriangle(&t, point(p - 2), point(p - 1), point(p));
      out->push_back(t);
    }
    i = p + 1;
  }
}

// The loop: each ray at every triangle (built already: the loop pays only the casts).
// The two ways compute a hit's distance with formulas of their own: they find
// the same floors when the sums agree within rounding.
bool SameFloors(float a, float b) { return std::fabs(a - b) <= 1e-5f * std::fmax(1.0f, std::fabs(b)); }

float CastEveryTriangle(const std::vector<KtTriangle>& triangles, const std::vector<KtRay>& rays) {
  float sum = 0.0f;
  for (size_t i = 0; i < rays.size(); i += 5) {
    float best = 1e30f;
    for (size_t k = i; k < i + 5; ++k) {
      for (const KtTriangle& t : triangles) {
        float d;
        if (RayTriangleCast(rays[k], t, &d) && d < best) best = d;
      }
    }
    sum += best;
  }
  return sum;
}

// ---------------------------------------------------------------- the quay

// The quay's stage tree, and every triangle it holds for the loop.
struct Quay {
  q7bench::QuayStage* stage;
  std::vector<KtTriangle> triangles;
};

Quay* TheQuay() {
  static Quay* quay = [] {
    auto* q = new Quay{q7bench::TheQuayStage(), {}};
    const BgModelCollision& pieces = q->stage->pieces;
    for (uint32_t i = 0; i < pieces.GetCount(); ++i) AppendStripTriangles(*pieces.GetStripMesh(i), &q->triangles);
    const KtTriangle* g = q->stage->ground.GetGroundTriangles();
    q->triangles.insert(q->triangles.end(), g, g + BgModelCollision::kGroundTriangleCount);
    return q;
  }();
  return quay;
}

void BM_QuayFloorRaysThroughTheTree(benchmark::State& state) {
  Quay* q = TheQuay();
  const std::vector<KtRay> rays = FloorRays(11.5f, 3.5f);
  KtCollisionTreeNode* root = q->stage->ground.GetTree().GetRoot();
  // Both ways find the same floors.
  if (!SameFloors(CastThroughTree(root, rays), CastEveryTriangle(q->triangles, rays))) q7bench::SetupFailed("the quay's floors differ");
  for (auto _ : state) benchmark::DoNotOptimize(CastThroughTree(root, rays));
  state.counters["triangles"] = double(q->triangles.size());
}
BENCHMARK(BM_QuayFloorRaysThroughTheTree)->Unit(benchmark::kMicrosecond);

void BM_QuayFloorRaysAtEveryTriangle(benchmark::State& state) {
  Quay* q = TheQuay();
  const std::vector<KtRay> rays = FloorRays(11.5f, 3.5f);
  for (auto _ : state) benchmark::DoNotOptimize(CastEveryTriangle(q->triangles, rays));
}
BENCHMARK(BM_QuayFloorRaysAtEveryTriangle)->Unit(benchmark::kMicrosecond);

// ------------------------------------------------- 20,000 triangles, 40 meshes

struct Patches {
  KtCollisionTree tree;
  std::vector<std::vector<KtVector>> points;
  std::vector<std::vector<uint16_t>> indices;
  std::vector<KtStripMesh> meshes;
  std::vector<KtTriangle> triangles;
};

Patches* ThePatches() {
  static Patches* patches = [] {
    auto* s = new Patches;
    if (!s->tree.Init(&kStage, 64, 16, 64, 0, nullptr)) q7bench::SetupFailed("the stage tree");
    auto height = [](float x, float z) { return 0.4f * std::sin(x * 0.3f) * std::cos(z * 0.2f); };
    // 8 x 5 patches of 25 x 40 over (-100, -100)-(100, 100): 25 x 10 quads
    // of 1 x 4, a strip of 50 triangles a row of quads.
    for (int pz = 0; pz < 5; ++pz) {
      for (int px = 0; px < 8; ++px) {
        std::vector<KtVector> points;
        std::vector<uint16_t> indices;
        for (int r = 0; r <= 10; ++r) {
          for (int c = 0; c <= 25; ++c) {
            const float x = -100.0f + 25.0f * float(px) + float(c), z = -100.0f + 40.0f * float(pz) + 4.0f * float(r);
            points.push_back(P(x, height(x, z), z));
          }
        }
        for (int r = 0; r < 10; ++r) {
          for (int c = 0; c <= 25; ++c) {
            indices.push_back(uint16_t(r * 26 + c));
            indices.push_back(uint16_t((r + 1) * 26 + c));
          }
          indices.push_back(StripRestartIndex);
        }
        s->points.push_back(std::move(points));
        s->indices.push_back(std::move(indices));
      }
    }
    s->meshes.resize(s->points.size());
    for (size_t i = 0; i < s->meshes.size(); ++i) {
      const char* reason = "";
      if (!BuildMeshShape(&s->meshes[i], int32_t(s->indices[i].size()), s->indices[i].data(), s->points[i].data(),
                          uint32_t(s->points[i].size()), &reason)) {
        q7bench::SetupFailed(reason);
      }
      if (!s->tree.AddStripMesh(&s->meshes[i], i + 1)) q7bench::SetupFailed("a patch");
      AppendStripTriangles(s->meshes[i], &s->triangles);
    }
    if (s->triangles.size() != 20000) q7bench::SetupFailed("the patches hold other than 20,000 triangles");
    return s;
  }();
  return patches;
}

void BM_PatchFloorRaysThroughTheTree(benchmark::State& state) {
  Patches* s = ThePatches();
  const std::vector<KtRay> rays = FloorRays(99.0f, 99.0f);
  if (!SameFloors(CastThroughTree(s->tree.GetRoot(), rays), CastEveryTriangle(s->triangles, rays))) {
    q7bench::SetupFailed("the patches' floors differ");
  }
  for (auto _ : state) benchmark::DoNotOptimize(CastThroughTree(s->tree.GetRoot(), rays));
}
BENCHMARK(BM_PatchFloorRaysThroughTheTree)->Unit(benchmark::kMicrosecond);

void BM_PatchFloorRaysAtEveryTriangle(benchmark::State& state) {
  Patches* s = ThePatches();
  const std::vector<KtRay> rays = FloorRays(99.0f, 99.0f);
  for (auto _ : state) benchmark::DoNotOptimize(CastEveryTriangle(s->triangles, rays));
}
BENCHMARK(BM_PatchFloorRaysAtEveryTriangle)->Unit(benchmark::kMicrosecond);

}  // namespace floor_rays

// The closest points of a segment and a triangle against the squared distance
// alone, over the same 4,096 random pairs (boxes of 2 m around the origin, so
// that every region of the triangle and the segment's ends are met). Goal:
// SegmentTriangleClosestPoints at most 2 times TriangleSegmentDistanceSq.
namespace segment_triangle {

struct Pair {
  KtSegment segment;
  KtTriangle triangle;
};

const std::vector<Pair>& Pairs() {
  static const std::vector<Pair> pairs = [] {
    std::mt19937 random(2718);
    std::uniform_real_distribution<float> coordinate(-1.0f, 1.0f);
    auto point = [&] { return KtVector{coordinate(random), coordinate(random), coordinate(random), 1.0f}; };
    std::vector<Pair> made;
    while (made.size() < 4096) {
      Pair p;
      MakeSegment(&p.segment, point(), point());
      if (MakeTriangle(&p.triangle, point(), point(), point()) == 0) continue;
      made.push_back(p);
    }
    return made;
  }();
  return pairs;
}

void BM_SegmentTriangleClosestPoints(benchmark::State& state) {
  const std::vector<Pair>& pairs = Pairs();
  for (auto _ : state) {
    float sum = 0.0f;
    for (const Pair& p : pairs) {
      KtVector on_segment, on_triangle;
      SegmentTriangleClosestPoints(p.segment, p.triangle, &on_segment, &on_triangle);
      sum += on_segment.x + on_triangle.y;
    }
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_SegmentTriangleClosestPoints)->Unit(benchmark::kMicrosecond);

void BM_TriangleSegmentDistanceSq(benchmark::State& state) {
  const std::vector<Pair>& pairs = Pairs();
  for (auto _ : state) {
    float sum = 0.0f;
    for (const Pair& p : pairs) sum += TriangleSegmentDistanceSq(p.triangle, p.segment);
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_TriangleSegmentDistanceSq)->Unit(benchmark::kMicrosecond);

}  // namespace segment_triangle
