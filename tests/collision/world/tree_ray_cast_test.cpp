// RayCastTree: the nearest entry a ray meets below a cell. Random rays over a
// tree of every entry kind, with a turned and moved sub-tree, give what a scan
// of every entry (no bounds, no pruning) gives; the edge cases: an origin
// inside a box, ties in walk order, a hit inside a transformed child, outputs
// not asked for, an empty start cell, inactive children and misses.
#include "collision/world/tree_ray_cast.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "collision/tests/pair_frames.h"
#include "collision/tests/collision_points.h"
#include "collision/tests/ray_casts.h"
#include "collision/world/collision_tree.h"
#include "collision/world/narrow_phase/strip_mesh_narrow_phase.h"

namespace tree_ray_cast_test_cases {

using collision_points::P;
using collision_points::V;

constexpr float kNone = 3.4028235e38f;

// Every entry cast the way the tree casts it, cell by cell in walk order, with
// no bounds and nothing pruned.
void ScanAllEntries(const KtRay& ray, KtCollisionTreeNode* cell, KtRayCastHit* best) {
  for (int32_t i = 0; i < cell->count; ++i) {
    const KtCollisionTreeEntry& e = cell->entries[i];
    float t = kNone;
    int32_t element = 0, hit = 0;
    switch (e.kind) {
      case kKtCollisionEntryCell:
        if (e.Cell()->active != 0 && e.Cell()->empty == 0) {
          if (e.Cell()->transform != nullptr) {
            KtRay local;
            RayToLocal(&local, *e.Cell()->transform, ray);
            ScanAllEntries(local, e.Cell(), best);
          } else {
            ScanAllEntries(ray, e.Cell(), best);
          }
        }
        break;
      case kKtCollisionEntrySphere: hit = RaySphereCast(ray, *e.Sphere(), &t); break;
      case kKtCollisionEntryCapsule: hit = RayCapsuleCast(ray, *e.Capsule(), &t); break;
      case kKtCollisionEntryBox: hit = RayAabbCast(ray, *e.Box(), &t); break;
      case kKtCollisionEntryTriangle: hit = RayTriangleCast(ray, *e.Triangle(), &t); break;
      case kKtCollisionEntryOrientedBox: hit = RayObbCast(ray, *e.OrientedBox(), &t); break;
      case kKtCollisionEntryStripMesh: hit = RayHitStripMesh(ray, *e.StripMesh(), &t, &element); break;
      case kKtCollisionEntryThickStripMesh: hit = RayHitThickStripMesh(ray, *e.ThickStripMesh(), &t, &element); break;
      default: break;
    }
    if (hit != 0 && t < best->distance) *best = KtRayCastHit{t, cell, i, element};
  }
}

// Shapes of every kind scattered over (-8, -8, -8)-(8, 8, 8), a strip-mesh
// patch, a thick one, and a sub-tree turned about y and moved.
struct Scene {
  KtCollisionTree tree;
  std::vector<KtSphere> spheres;
  std::vector<KtCapsule> capsules;
  std::vector<KtAabb> boxes;
  std::vector<KtTriangle> triangles;
  std::vector<KtObb> obbs;
  std::vector<KtVector> points;
  std::vector<uint16_t> indices;
  KtStripMesh mesh{};
  KtThickStripMesh thick{};
  KtCollisionTreeNode sub{}, inner{};
  KtTransform turn{}, lift{};
  std::vector<KtSphere> sub_spheres;
  std::vector<KtTriangle> sub_triangles;

  explicit Scene(uint32_t seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> at(-7.0f, 7.0f), size(0.2f, 1.2f);
    auto point = [&] { return P(at(rng), at(rng), at(rng)); };
    const KtAabb bounds{P(-8, -8, -8), P(8, 8, 8)};
    EXPECT_EQ(tree.Init(&bounds, 8, 8, 8, 16, nullptr), 1);
    spheres.resize(12);
    capsules.resize(12);
    boxes.resize(12);
    triangles.resize(12);
    obbs.resize(12);
    for (int i = 0; i < 12; ++i) {
      spheres[i] = KtSphere{point(), size(rng)};
      const KtVector c = point();
      capsules[i] = KtCapsule{c, P(c.x + size(rng), c.y - size(rng), c.z + size(rng)), size(rng) * 0.5f};
      const KtVector b = point();
      boxes[i] = KtAabb{b, P(b.x + size(rng), b.y + size(rng), b.z + size(rng))};
      const KtVector k = point();
      MakeTriangle(&triangles[i], k, P(k.x + 2 * size(rng), k.y, k.z), P(k.x, k.y + size(rng), k.z + 2 * size(rng)));
      const float a = at(rng), ca = std::cos(a), sa = std::sin(a);
      obbs[i] = KtObb{P(size(rng), size(rng), size(rng)), {V(ca, sa, 0), V(-sa, ca, 0), V(0, 0, 1)}, point()};
    }
    // A wavy 6 x 6 patch as strips of 14 indices, one strip a row.
    for (int z = 0; z <= 6; ++z) {
      for (int x = 0; x <= 6; ++x) points.push_back(P(-6.0f + 2 * x, -5.0f + 0.5f * std::sin(x + 2.0f * z), -6.0f + 2 * z));
    }
    for (int z = 0; z < 6; ++z) {
      for (int x = 0; x <= 6; ++x) {
        indices.push_back(uint16_t(z * 7 + x));
        indices.push_back(uint16_t((z + 1) * 7 + x));
      }
      indices.push_back(StripRestartIndex);
    }
    mesh = KtStripMesh{{P(-6, -5.5f, -6), P(6, -4.5f, 6)}, int32_t(indices.size()), indices.data(), points.data()};
    // The thick one is the first row lifted by 10, on points of its own.
    for (int i = 0; i < 14; ++i) lifted[i] = P(points[i].x, points[i].y + 10.0f, points[i].z);
    thick = KtThickStripMesh{{P(-6.4f, 4.1f, -6.4f), P(6.4f, 5.9f, -3.6f)}, 14, indices.data(), lifted, 0.4f};
    for (int i = 0; i < 12; ++i) {
      EXPECT_EQ(tree.AddSphere(&spheres[i], 1), 1);
      EXPECT_EQ(tree.AddCapsule(&capsules[i], 2), 1);
      EXPECT_EQ(tree.AddBox(&boxes[i], 3), 1);
      EXPECT_EQ(tree.AddTriangle(&triangles[i], 4), 1);
      EXPECT_EQ(tree.AddObb(&obbs[i], 5), 1);
    }
    EXPECT_EQ(tree.AddStripMesh(&mesh, 6), 1);
    EXPECT_EQ(tree.AddThickStripMesh(&thick, 7), 1);
    // The sub-tree: a quarter turn about y and a move, holding spheres,
    // triangles and a cell of its own moved again.
    sub.Initialize();
    inner.Initialize();
    turn = KtTransform{V(0, 0, -1), V(0, 1, 0), V(1, 0, 0), P(1.5f, 0.5f, -2)};
    lift = KtTransform{V(1, 0, 0), V(0, 1, 0), V(0, 0, 1), P(0, 2, 0)};
    sub.transform = &turn;
    inner.transform = &lift;
    sub_spheres.resize(4);
    sub_triangles.resize(4);
    for (int i = 0; i < 4; ++i) {
      sub_spheres[i] = KtSphere{P(at(rng) * 0.5f, at(rng) * 0.5f, at(rng) * 0.5f), size(rng)};
      const KtVector k = P(at(rng) * 0.5f, at(rng) * 0.5f, at(rng) * 0.5f);
      MakeTriangle(&sub_triangles[i], k, P(k.x + 2, k.y, k.z), P(k.x, k.y + 0.5f, k.z + 2));
      EXPECT_EQ((i < 2 ? sub : inner).AppendSphere(&sub_spheres[i], 0), 1);
      EXPECT_EQ((i < 2 ? sub : inner).AppendTriangle(&sub_triangles[i], 0), 1);
    }
    EXPECT_EQ(sub.AttachChild(&inner, 0), 1);
    EXPECT_EQ(tree.AddSubtree(&sub, 8), 1);
  }
  KtVector lifted[14];
};

TEST(RayCastTree, NearestHitsEqualAScanOfAllEntries) {
  Scene scene(8404);
  KtCollisionTreeNode* root = scene.tree.GetRoot();
  std::mt19937 rng(77);
  std::uniform_real_distribution<float> at(-9.0f, 9.0f);
  int hits = 0, kinds_hit[9] = {}, in_sub_tree = 0;
  for (int n = 0; n < 4000; ++n) {
    KtVector d = V(at(rng), at(rng), at(rng));
    const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    if (length < 0.1f) continue;
    d = V(d.x / length, d.y / length, d.z / length);
    // Every fourth ray straight down, as the floor rays go.
    if (n % 4 == 0) d = V(0, -1, 0);
    const KtRay ray{P(at(rng), at(rng), at(rng)), d};
    KtRayCastHit want{kNone, nullptr, 0, 0};
    root->RefitBounds();
    ScanAllEntries(ray, root, &want);
    float distance = -1.0f;
    KtCollisionTreeNode* cell = nullptr;
    int32_t entry = -1, sub = -1;
    const int32_t hit = RayCastTree(ray, root, &distance, &cell, &entry, &sub);
    ASSERT_EQ(hit, want.cell != nullptr ? 1 : 0) << "ray " << n;
    if (hit == 0) {
      EXPECT_EQ(distance, -1.0f) << "ray " << n;
      continue;
    }
    ++hits;
    ++kinds_hit[cell->entries[entry].kind];
    in_sub_tree += cell == &scene.sub || cell == &scene.inner ? 1 : 0;
    ASSERT_EQ(distance, want.distance) << "ray " << n;
    ASSERT_EQ(cell, want.cell) << "ray " << n;
    ASSERT_EQ(entry, want.entry_index) << "ray " << n;
    ASSERT_EQ(sub, want.sub_index) << "ray " << n;
  }
  EXPECT_GT(hits, 1000);
  for (int kind = 1; kind <= 7; ++kind) EXPECT_GT(kinds_hit[kind], 5) << "entry kind " << kind << " seldom nearest";
  EXPECT_GT(in_sub_tree, 20) << "the turned sub-tree seldom nearest";
}

// A hand-made cell: a box, two triangles at one height, and a child placed
// by a transform.
struct Cells {
  KtCollisionTreeNode root{}, child{}, idle{};
  KtAabb box{P(4, 0, 0), P(6, 2, 2)};
  KtTriangle first{}, second{}, inside_child{};
  KtSphere idle_sphere{P(0, 10, 0), 5.0f};
  KtTransform up{V(1, 0, 0), V(0, 1, 0), V(0, 0, 1), P(0, 3, 10)};
  Cells() {
    root.Initialize();
    child.Initialize();
    idle.Initialize();
    MakeTriangle(&first, P(-1, 0, -1), P(1, 0, -1), P(-1, 0, 1));
    MakeTriangle(&second, P(1, 0, 1), P(-1, 0, 1), P(1, 0, -1));
    MakeTriangle(&inside_child, P(-1, 0, -1), P(1, 0, -1), P(-1, 0, 1));  // at (0, 3, 10) once placed
    child.transform = &up;
    EXPECT_EQ(child.AppendTriangle(&inside_child, 0), 1);
    EXPECT_EQ(idle.AppendSphere(&idle_sphere, 0), 1);
    idle.active = 0;
    EXPECT_EQ(root.AppendBox(&box, 0), 1);
    EXPECT_EQ(root.AppendTriangle(&first, 0), 1);
    EXPECT_EQ(root.AppendTriangle(&second, 0), 1);
    EXPECT_EQ(root.AttachChild(&idle, 0), 1);
    EXPECT_EQ(root.AttachChild(&child, 0), 1);
  }
};

TEST(RayCastTree, TheEdgeCases) {
  Cells c;
  float distance = -1.0f;
  KtCollisionTreeNode* cell = nullptr;
  int32_t entry = -1, sub = -1;
  // Inside the box: 0, and nothing nearer can replace it.
  ASSERT_EQ(RayCastTree(KtRay{P(5, 1, 1), V(-1, 0, 0)}, &c.root, &distance, &cell, &entry, &sub), 1);
  EXPECT_EQ(distance, 0.0f);
  EXPECT_EQ(cell, &c.root);
  EXPECT_EQ(entry, 0);
  // Two triangles meet the ray at (-0.5, 0, 0.5) at one distance: the first in walk order.
  ASSERT_EQ(RayCastTree(KtRay{P(0, 5, 0), V(0, -1, 0)}, &c.root, &distance, &cell, &entry, &sub), 1);
  EXPECT_FLOAT_EQ(distance, 5.0f);
  EXPECT_EQ(entry, 1);
  // In the transformed child: its cell, its index, a distance measured like the parent's.
  ASSERT_EQ(RayCastTree(KtRay{P(-0.5f, 8, 9.5f), V(0, -1, 0)}, &c.root, &distance, &cell, &entry, &sub), 1);
  EXPECT_FLOAT_EQ(distance, 5.0f);
  EXPECT_EQ(cell, &c.child);
  EXPECT_EQ(entry, 0);
  EXPECT_EQ(sub, 0);
  // Only the distance asked for: only it written.
  distance = -1.0f;
  ASSERT_EQ(RayCastTree(KtRay{P(0.5f, 4, 0.5f), V(0, -1, 0)}, &c.root, &distance, nullptr, nullptr, nullptr), 1);
  EXPECT_FLOAT_EQ(distance, 4.0f);
  // A miss, and the inactive child's sphere passed over: nothing written.
  distance = -1.0f;
  cell = nullptr;
  entry = sub = -1;
  EXPECT_EQ(RayCastTree(KtRay{P(0, 12, 0), V(0, 1, 0)}, &c.root, &distance, &cell, &entry, &sub), 0);
  EXPECT_EQ(distance, -1.0f);
  EXPECT_EQ(cell, nullptr);
  EXPECT_EQ(entry, -1);
  EXPECT_EQ(sub, -1);
  // An empty start cell answers 0.
  KtCollisionTreeNode empty;
  empty.Initialize();
  EXPECT_EQ(RayCastTree(KtRay{P(0, 5, 0), V(0, -1, 0)}, &empty, &distance, &cell, &entry, &sub), 0);
  EXPECT_EQ(distance, -1.0f);
}

TEST(RayCastTree, AStartCellWithATransformTakesTheRayIntoItsFrame) {
  Cells c;
  // The child as the start: the ray is moved by its transform first.
  float distance = -1.0f;
  KtCollisionTreeNode* cell = nullptr;
  ASSERT_EQ(RayCastTree(KtRay{P(-0.5f, 8, 9.5f), V(0, -1, 0)}, &c.child, &distance, &cell, nullptr, nullptr), 1);
  EXPECT_FLOAT_EQ(distance, 5.0f);
  EXPECT_EQ(cell, &c.child);
  EXPECT_EQ(RayCastTree(KtRay{P(-0.5f, 8, -0.5f), V(0, -1, 0)}, &c.child, &distance, &cell, nullptr, nullptr), 0)
      << "where the child's triangle lies before its move";
}

}  // namespace tree_ray_cast_test_cases
