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
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "bench_runner.h"
#include "collision/tests/ray_casts.h"
#include "collision/world/collision_tree.h"
#include "collision/world/tree_ray_cast.h"
#include "model/kt2_model.h"
#include "model/kt2_model_item_factory.h"
#include "resource/resource_factory.h"
#include "resource/resource_file.h"
#include "world/bg_model_collision.h"
#include "writers/model_description.h"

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

struct Quay {
  SrdImages images;
  Kt2ResourceFile file;
  std::unique_ptr<Kt2Model> model;
  BgModelCollision ground, pieces;
  std::vector<KtTriangle> triangles;
};

Quay* TheQuay() {
  static Quay* quay = [] {
    auto* q = new Quay;
    std::ifstream in(std::string(Q7_CONTENT_MODEL_DIR) + "/quay_floor.desc");
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    if (!in || !BuildModelFromDescription(text.str(), Q7_CONTENT_MODEL_DIR, nullptr, &q->images, &error)) {
      q7bench::SetupFailed("the quay's model: " + error);
    }
    if (!Kt2ResourceFile::Load(&q->file, q->images.srd.data(), q->images.srd.size(),
                               q->images.srdi.empty() ? nullptr : q->images.srdi.data(), q->images.srdi.size(),
                               q->images.srdv.empty() ? nullptr : q->images.srdv.data(), q->images.srdv.size(),
                               Kt2ResourceFactory::GetInstance())) {
      q7bench::SetupFailed("the quay's model does not load");
    }
    q->model = std::make_unique<Kt2Model>(Kt2ModelItemFactory::GetDefault(), 0);
    q->model->AddResourceFile(&q->file, nullptr, 0);
    q->model->Rebuild();
    // The ground plane's tree, and the quay's pieces added to it as the
    // stage files them (their records kept by a build of their own).
    if (!q->ground.BuildGround()) q7bench::SetupFailed("the stage's ground plane");
    if (!q->pieces.BuildStage(*q->model)) q7bench::SetupFailed("the quay's collision pieces");
    for (uint32_t i = 0; i < q->pieces.GetCount(); ++i) {
      if (!q->ground.GetTree().AddStripMesh(q->pieces.GetStripMesh(i), i + 1)) q7bench::SetupFailed("a quay piece");
      AppendStripTriangles(*q->pieces.GetStripMesh(i), &q->triangles);
    }
    const KtTriangle* g = q->ground.GetGroundTriangles();
    q->triangles.insert(q->triangles.end(), g, g + BgModelCollision::kGroundTriangleCount);
    return q;
  }();
  return quay;
}

void BM_QuayFloorRaysThroughTheTree(benchmark::State& state) {
  Quay* q = TheQuay();
  const std::vector<KtRay> rays = FloorRays(11.5f, 3.5f);
  KtCollisionTreeNode* root = q->ground.GetTree().GetRoot();
  // Both ways find the same floors.
  if (CastThroughTree(root, rays) != CastEveryTriangle(q->triangles, rays)) q7bench::SetupFailed("the quay's floors differ");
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
      BgModelCollision::InitStripMesh(&s->meshes[i], int32_t(s->indices[i].size()), s->indices[i].data(),
                                      s->points[i].data());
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
  if (CastThroughTree(s->tree.GetRoot(), rays) != CastEveryTriangle(s->triangles, rays)) {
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
