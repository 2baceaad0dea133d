// Cylinder and disc queries of a collision tree: random cylinders and discs
// over a tree of every entry kind (a placed sub-tree and an inactive child
// among them) answer as a scan of every entry through the same pair tests,
// and their locations are found whenever anything overlaps; an empty root,
// the strip-mesh tests (one triangle, a degenerate triangle, bounds that
// reject before the list is read) and the located cells of a small tree.
#include "collision/world/cylinder_disc_queries.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "collision/tests/cylinder_disc_boxes.h"
#include "collision/tests/cylinder_disc_tests.h"
#include "collision/tests/cylinder_disc_triangles.h"
#include "collision/tests/pair_frames.h"
#include "collision/world/collision_tree.h"
#include "world_points.h"

namespace cylinder_disc_queries_cases {

using world_points::D;
using world_points::P;

// Every entry below the cell through the pair test of its kind, children in
// their frames, no bounds looked at: whether any overlaps.
template <class Q, class Pair, class Local>
bool ScanAny(const Q& q, const KtCollisionTreeNode* cell, Pair&& pair, Local&& local) {
  for (int32_t i = 0; i < cell->count; ++i) {
    const KtCollisionTreeEntry& e = cell->entries[i];
    if (e.kind == kKtCollisionEntryCell) {
      const KtCollisionTreeNode* child = e.Cell();
      if (child->active == 0 || child->empty != 0) continue;
      if (child->transform == nullptr) {
        if (ScanAny(q, child, pair, local)) return true;
      } else {
        Q moved;
        local(&moved, *child->transform, q);
        if (ScanAny(moved, child, pair, local)) return true;
      }
    } else if (pair(e, q)) {
      return true;
    }
  }
  return false;
}

int32_t CylinderPair(const KtCollisionTreeEntry& e, const KtCylinder& q) {
  switch (e.kind) {
    case 1:
      return SphereCylinderOverlap(*e.Sphere(), q);
    case 2:
      return CapsuleCylinderOverlap(*e.Capsule(), q);
    case 3:
      return AabbCylinderOverlap(*e.Box(), q);
    case 4:
      return TriangleCylinderOverlap(*e.Triangle(), q);
    case 5:
      return ObbCylinderOverlap(*e.OrientedBox(), q);
    case 6:
      return CylinderStripMeshOverlap(q, *e.StripMesh());
    case 7:
      return CylinderThickStripMeshOverlap(q, *e.ThickStripMesh());
    default:
      return 0;
  }
}

int32_t DiscPair(const KtCollisionTreeEntry& e, const KtDisc& q) {
  switch (e.kind) {
    case 1:
      return SphereDiscOverlap(*e.Sphere(), q);
    case 2:
      return CapsuleDiscOverlap(*e.Capsule(), q);
    case 3:
      return AabbDiscOverlap(*e.Box(), q);
    case 4:
      return TriangleDiscOverlap(*e.Triangle(), q);
    case 5:
      return ObbDiscOverlap(*e.OrientedBox(), q);
    case 6:
      return DiscStripMeshOverlap(q, *e.StripMesh());
    case 7:
      return DiscThickStripMeshOverlap(q, *e.ThickStripMesh());
    default:
      return 0;
  }
}

// Sparse shapes of kinds 1-5 over (0..8)^3, a strip of triangles and a thick
// one, a placed sub-tree with shapes of its own, and an inactive child.
struct World {
  KtCollisionTree tree;
  std::vector<KtSphere> spheres;
  std::vector<KtCapsule> capsules;
  std::vector<KtAabb> boxes;
  std::vector<KtTriangle> triangles;
  std::vector<KtObb> obbs;
  std::vector<KtVector> strip_points;
  std::vector<uint16_t> strip_indices;
  KtStripMesh strip{};
  KtThickStripMesh thick{};
  KtTransform placement{D(0.8f, 0.6f, 0), D(-0.6f, 0.8f, 0), D(0, 0, 1), P(6, 2, 5)};
  KtCollisionTreeNode sub, off;
  KtSphere off_sphere{P(1, 7, 1), 0.5f};
  std::mt19937 random{8508};

  float U(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(random); }
  KtVector At(float lo, float hi) { return P(U(lo, hi), U(lo, hi), U(lo, hi)); }

  World() {
    spheres.reserve(32), capsules.reserve(32), boxes.reserve(32), triangles.reserve(32), obbs.reserve(32);
    const KtAabb bounds{P(0, 0, 0), P(8, 8, 8)};
    EXPECT_EQ(tree.Init(&bounds, 8, 8, 8, 8, nullptr), 1);
    for (int i = 0; i < 16; ++i) {
      spheres.push_back(KtSphere{At(0.5f, 7.5f), U(0.1f, 0.4f)});
      const KtVector c = At(0.5f, 7.5f);
      capsules.push_back(KtCapsule{c, P(c.x + U(-0.6f, 0.6f), c.y + U(-0.6f, 0.6f), c.z), U(0.05f, 0.3f)});
      const KtVector m = At(0.5f, 7);
      boxes.push_back(KtAabb{m, P(m.x + U(0.1f, 0.5f), m.y + U(0.1f, 0.5f), m.z + U(0.1f, 0.5f))});
      const KtVector a = At(0.5f, 7);
      KtTriangle t;
      MakeTriangle(&t, a, P(a.x + U(0.2f, 0.8f), a.y, a.z + U(-0.3f, 0.3f)), P(a.x, a.y + U(0.2f, 0.8f), a.z));
      triangles.push_back(t);
      const float s = std::sin(U(0, 3)), co = std::sqrt(1 - s * s);
      obbs.push_back(KtObb{
          P(U(0.1f, 0.4f), U(0.1f, 0.4f), U(0.1f, 0.4f)), {D(co, s, 0), D(-s, co, 0), D(0, 0, 1)}, At(0.5f, 7.5f)});
    }
    for (int k = 0; k < 10; ++k) {
      strip_points.push_back(P(1 + 0.5f * float(k / 2), 6 + float(k % 2), 2 + 0.1f * float(k)));
      strip_indices.push_back(uint16_t(k));
    }
    strip = KtStripMesh{{P(1, 6, 2), P(3, 7, 2.9f)}, 10, strip_indices.data(), strip_points.data()};
    thick = KtThickStripMesh{
        {P(0.8f, 5.8f, 1.8f), P(3.2f, 7.2f, 3.1f)}, 10, strip_indices.data(), strip_points.data(), 0.2f};
    uint64_t value = 1;
    for (int i = 0; i < 14; ++i) {
      EXPECT_EQ(tree.AddSphere(&spheres[i], value++), 1);
      EXPECT_EQ(tree.AddCapsule(&capsules[i], value++), 1);
      EXPECT_EQ(tree.AddBox(&boxes[i], value++), 1);
      EXPECT_EQ(tree.AddTriangle(&triangles[i], value++), 1);
      EXPECT_EQ(tree.AddObb(&obbs[i], value++), 1);
    }
    EXPECT_EQ(tree.AddStripMesh(&strip, value++), 1);
    sub.Initialize();
    sub.transform = &placement;
    for (int i = 14; i < 16; ++i) {
      // Moved near the sub-tree's origin, in its frame.
      spheres[i].centre = P(U(-1, 1), U(-1, 1), U(-1, 1));
      obbs[i].center = P(U(-1, 1), U(-1, 1), U(-1, 1));
      EXPECT_EQ(sub.AppendSphere(&spheres[i], value++), 1);
      EXPECT_EQ(sub.AppendObb(&obbs[i], value++), 1);
    }
    EXPECT_EQ(sub.AppendThickStripMesh(&thick, value++), 1);
    EXPECT_EQ(tree.AddSubtree(&sub, 1000), 1);
    off.Initialize();
    EXPECT_EQ(off.AppendSphere(&off_sphere, 5000), 1);
    EXPECT_EQ(tree.AddSubtree(&off, 1001), 1);
    off.active = 0;
    off.MarkDirty();
    if (off.parent != nullptr) off.parent->MarkDirty();
  }
};

TEST(CylinderDiscQueries, RandomQueriesAnswerAsAScanOfEveryEntry) {
  World w;
  std::mt19937 random(8518);
  const auto u = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(random); };
  int met = 0, missed = 0;
  for (int n = 0; n < 400; ++n) {
    const KtVector c = P(u(0, 8), u(0, 8), u(0, 8));
    KtVector axis = D(u(-1, 1), u(-1, 1), u(-1, 1));
    const float len = std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
    if (len < 0.1f) continue;
    axis = D(axis.x / len, axis.y / len, axis.z / len);
    const float half = u(0.1f, 1.0f);
    const KtCylinder cylinder{P(c.x - axis.x * half, c.y - axis.y * half, c.z - axis.z * half),
                              P(c.x + axis.x * half, c.y + axis.y * half, c.z + axis.z * half), u(0.05f, 0.6f)};
    const KtDisc disc{c, u(0.1f, 1.2f), axis};
    const bool cyl_any =
        ScanAny(cylinder, w.tree.GetRoot(), CylinderPair,
                [](KtCylinder* o, const KtTransform& t, const KtCylinder& q) { CylinderToLocal(o, t, q); });
    const bool disc_any = ScanAny(disc, w.tree.GetRoot(), DiscPair,
                                  [](KtDisc* o, const KtTransform& t, const KtDisc& q) { DiscToLocal(o, t, q); });
    ASSERT_EQ(QueryTreeCylinder(&cylinder, w.tree.GetRoot()), cyl_any ? 1 : 0) << n;
    ASSERT_EQ(QueryTreeDisc(&disc, w.tree.GetRoot()), disc_any ? 1 : 0) << n;
    if (cyl_any) {
      EXPECT_NE(LocateTreeCylinder(w.tree.GetRoot(), &cylinder), nullptr) << n;
    }
    if (disc_any) {
      EXPECT_NE(LocateTreeDisc(w.tree.GetRoot(), &disc), nullptr) << n;
    }
    met += int(cyl_any) + int(disc_any);
    missed += int(!cyl_any) + int(!disc_any);
  }
  EXPECT_GT(met, 100);
  EXPECT_GT(missed, 100);
  // The inactive child's sphere is never met.
  const KtCylinder on_off{P(1, 7, 0), P(1, 7, 2), 0.3f};
  EXPECT_EQ(SphereCylinderOverlap(w.off_sphere, on_off), 1);
  EXPECT_EQ(QueryTreeCylinder(&on_off, &w.off), 1);
}

TEST(CylinderDiscQueries, EmptyRootsAndStripMeshes) {
  KtCollisionTreeNode empty;
  empty.Initialize();
  const KtCylinder cylinder{P(0, 0, 0), P(0, 2, 0), 1};
  const KtDisc disc{P(0, 1, 0), 1, D(0, 1, 0)};
  EXPECT_EQ(QueryTreeCylinder(&cylinder, &empty), 0);
  EXPECT_EQ(QueryTreeDisc(&disc, &empty), 0);
  EXPECT_EQ(LocateTreeCylinder(&empty, &cylinder), nullptr);
  EXPECT_EQ(LocateTreeDisc(&empty, &disc), nullptr);

  // Two triangles of a strip, the second reached by the cylinder alone; then
  // a degenerate one (three points on a line through the cylinder).
  const KtVector points[] = {P(5, 0, 0), P(6, 0, 0), P(5, 0, 1), P(0.5f, 1, 0.5f), P(-2, 1, 0), P(2, 1, 0), P(0, 1, 0)};
  const uint16_t two[] = {0, 1, 2, 3};
  const KtStripMesh pair{{P(0.5f, 0, 0), P(6, 1, 1)}, 4, two, points};
  EXPECT_EQ(CylinderStripMeshOverlap(cylinder, pair), 1);
  EXPECT_EQ(CylinderStripMeshOverlap(KtCylinder{P(5.5f, 3, 0.3f), P(5.5f, 5, 0.3f), 0.2f}, pair), 0);
  const uint16_t line[] = {4, 6, 5};
  const KtStripMesh flat{{P(-2, 1, 0), P(2, 1, 0)}, 3, line, points};
  EXPECT_EQ(CylinderStripMeshOverlap(cylinder, flat), 1);
  EXPECT_EQ(CylinderStripMeshOverlap(KtCylinder{P(0, 0, 3), P(0, 2, 3), 1}, flat), 0);
  const KtThickStripMesh thick_flat{{P(-2, 1, 0), P(2, 1, 0)}, 3, line, points, 0.5f};
  EXPECT_EQ(CylinderThickStripMeshOverlap(KtCylinder{P(0, 0, 1.4f), P(0, 2, 1.4f), 1}, thick_flat), 1);
  EXPECT_EQ(DiscThickStripMeshOverlap(KtDisc{P(0, 1.4f, 0), 0.5f, D(0, 1, 0)}, thick_flat), 1);
  EXPECT_EQ(DiscStripMeshOverlap(KtDisc{P(0, 1.4f, 0), 0.5f, D(0, 1, 0)}, KtStripMesh{flat}), 0);
  // Bounds that miss reject before the list is read (it is not there).
  const KtStripMesh away{{P(20, 20, 20), P(21, 21, 21)}, 3, nullptr, nullptr};
  const KtThickStripMesh thick_away{{P(20, 20, 20), P(21, 21, 21)}, 3, nullptr, nullptr, 0.5f};
  EXPECT_EQ(DiscStripMeshOverlap(disc, away), 0);
  EXPECT_EQ(DiscThickStripMeshOverlap(disc, thick_away), 0);
  EXPECT_EQ(CylinderStripMeshOverlap(cylinder, away), 0);
  EXPECT_EQ(CylinderThickStripMeshOverlap(cylinder, thick_away), 0);
}

// A root holding a box of its own and two placed children: a shape that
// meets the box stops at the root; one that meets a single child's contents
// is located in it; one meeting only a child's bounds finds nothing.
TEST(CylinderDiscQueries, LocationsNameTheFirstCellThatTouches) {
  KtCollisionTreeNode root, left, right;
  root.Initialize(), left.Initialize(), right.Initialize();
  const KtTransform at_left{D(1, 0, 0), D(0, 1, 0), D(0, 0, 1), P(-5, 0, 0)};
  const KtTransform at_right{D(0, 1, 0), D(-1, 0, 0), D(0, 0, 1), P(5, 0, 0)};
  left.transform = &at_left, right.transform = &at_right;
  const KtAabb box{P(-0.5f, 3, -0.5f), P(0.5f, 4, 0.5f)};
  const KtSphere ball{P(0, 0, 0), 1};
  const KtCapsule rod{P(-1, 0, 0), P(1, 0, 0), 0.2f};
  EXPECT_EQ(root.AppendBox(&box, 1), 1);
  EXPECT_EQ(left.AppendSphere(&ball, 2), 1);
  EXPECT_EQ(right.AppendCapsule(&rod, 3), 1);
  EXPECT_EQ(root.AttachChild(&left, 10), 1);
  EXPECT_EQ(root.AttachChild(&right, 11), 1);
  root.MarkDirty(), left.MarkDirty(), right.MarkDirty();
  // In the right cell's frame the rod lies along the tree's y at x = 5.
  const KtCylinder on_rod{P(4, 0.5f, 0), P(6, 0.5f, 0), 0.3f};
  const KtCylinder on_ball{P(-5, 0, 0.5f), P(-5, 0, 3), 0.3f};
  const KtCylinder on_box{P(0, 3.5f, -2), P(0, 3.5f, 2), 0.3f};
  const KtCylinder between{P(-2, 0, 0), P(2, 0, 0), 0.2f};
  const KtCylinder in_left_bounds{P(-4.1f, 0.95f, -3), P(-4.1f, 0.95f, 3), 0.05f};
  EXPECT_EQ(LocateTreeCylinder(&root, &on_rod), &right);
  EXPECT_EQ(LocateTreeCylinder(&root, &on_ball), &left);
  EXPECT_EQ(LocateTreeCylinder(&root, &on_box), &root);
  EXPECT_EQ(LocateTreeCylinder(&root, &between), nullptr);
  EXPECT_EQ(LocateTreeCylinder(&root, &in_left_bounds), nullptr);
  EXPECT_EQ(QueryTreeCylinder(&on_rod, &root), 1);
  EXPECT_EQ(QueryTreeCylinder(&between, &root), 0);
  const KtDisc disc_on_ball{P(-5, 0.5f, 0), 0.5f, D(0, 1, 0)};
  const KtDisc disc_far{P(0, -5, 0), 0.5f, D(0, 1, 0)};
  EXPECT_EQ(LocateTreeDisc(&root, &disc_on_ball), &left);
  EXPECT_EQ(LocateTreeDisc(&root, &disc_far), nullptr);
  EXPECT_EQ(QueryTreeDisc(&disc_on_ball, &root), 1);
  EXPECT_EQ(QueryTreeDisc(&disc_far, &root), 0);
}

}  // namespace cylinder_disc_queries_cases
