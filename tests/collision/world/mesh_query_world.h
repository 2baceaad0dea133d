#pragma once
// A small collision world for the strip-mesh and tree-pair query tests: a
// tree over (0..8)^3 holding shapes of every entry kind, a placed sub-tree
// with a placed child of its own, and random strip meshes; and the frames
// worked out independently of the walkers (each cell's world matrix); the
// small tree of the location tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <random>
#include <tuple>
#include <vector>

#include "collision/tests/shape_records.h"
#include "collision/world/collision_tree.h"
#include "kernel/matrix_functions.h"
#include "world_points.h"

namespace mesh_query_world {

using world_points::D;
using world_points::P;

// A strip mesh over its own points (two strips), thin and thick views.
struct OwnedMesh {
  std::vector<KtVector> points;
  std::vector<uint16_t> indices;
  KtStripMesh mesh{};
  KtThickStripMesh thick{};
  void Bind(float radius) {
    KtAabb b{points[0], points[0]};
    for (const KtVector& p : points) {
      b.minimum = P(std::min(b.minimum.x, p.x), std::min(b.minimum.y, p.y), std::min(b.minimum.z, p.z));
      b.maximum = P(std::max(b.maximum.x, p.x), std::max(b.maximum.y, p.y), std::max(b.maximum.z, p.z));
    }
    mesh = KtStripMesh{b, int32_t(indices.size()), indices.data(), points.data()};
    thick = KtThickStripMesh{b, int32_t(indices.size()), indices.data(), points.data(), radius};
  }
};

struct Random {
  std::mt19937 engine;
  explicit Random(uint32_t seed) : engine(seed) {}
  float U(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(engine); }
  KtVector Near(const KtVector& c, float r) { return P(c.x + U(-r, r), c.y + U(-r, r), c.z + U(-r, r)); }
  KtVector Anywhere(float lo, float hi) { return P(U(lo, hi), U(lo, hi), U(lo, hi)); }
  // A wavy ribbon of two strips starting near the point, `step` apart.
  void Ribbon(OwnedMesh* m, const KtVector& start, float step, float radius) {
    const KtVector across = D(U(-0.3f, 0.3f), 1.0f, U(-0.5f, 0.5f));
    for (int k = 0; k < 12; ++k) {
      const float along = step * float(k / 2), side = float(k % 2);
      m->points.push_back(
          Near(P(start.x + along + across.x * side, start.y + across.y * side, start.z + across.z * side), 0.15f));
      m->indices.push_back(uint16_t(k));
      if (k == 5) m->indices.push_back(StripRestartIndex);
    }
    m->Bind(radius);
  }
};

struct World {
  KtCollisionTree tree;
  std::deque<KtSphere> spheres;
  std::deque<KtCapsule> capsules;
  std::deque<KtAabb> boxes;
  std::deque<KtTriangle> triangles;
  std::deque<KtObb> obbs;
  std::deque<OwnedMesh> meshes;
  KtTransform placement{D(0.8f, 0.6f, 0), D(-0.6f, 0.8f, 0), D(0, 0, 1), P(4, 4, 3)};
  KtTransform inner_placement{D(1, 0, 0), D(0, 0, 1), D(0, -1, 0), P(1, 1, 0)};
  KtCollisionTreeNode sub, inner;
  uint64_t next_value = 1;

  // Shapes of kinds 1 to 5 around (lo..hi)^3 and a thin and a thick ribbon,
  // appended by add(kind, record).
  template <class Add>
  void Fill(Random& r, float lo, float hi, int n, Add&& add) {
    for (int i = 0; i < n; ++i) {
      spheres.push_back(KtSphere{r.Anywhere(lo, hi), r.U(0.1f, 0.6f)});
      add(kKtCollisionEntrySphere, &spheres.back());
      const KtVector c = r.Anywhere(lo, hi);
      capsules.push_back(KtCapsule{c, r.Near(c, 0.8f), r.U(0.05f, 0.4f)});
      add(kKtCollisionEntryCapsule, &capsules.back());
      const KtVector m = r.Anywhere(lo, hi);
      boxes.push_back(KtAabb{m, P(m.x + r.U(0.1f, 0.8f), m.y + r.U(0.1f, 0.8f), m.z + r.U(0.1f, 0.8f))});
      add(kKtCollisionEntryBox, &boxes.back());
      const KtVector a = r.Anywhere(lo, hi);
      triangles.emplace_back();
      MakeTriangle(&triangles.back(), a, r.Near(a, 1.0f), r.Near(a, 1.0f));
      add(kKtCollisionEntryTriangle, &triangles.back());
      const float s = std::sin(r.U(0, 3)), co = std::sqrt(1 - s * s);
      obbs.push_back(KtObb{P(r.U(0.1f, 0.5f), r.U(0.1f, 0.5f), r.U(0.1f, 0.5f)),
                           {D(co, s, 0), D(-s, co, 0), D(0, 0, 1)},
                           r.Anywhere(lo, hi)});
      add(kKtCollisionEntryOrientedBox, &obbs.back());
    }
    meshes.emplace_back();
    r.Ribbon(&meshes.back(), r.Anywhere(lo, hi), 0.4f, 0.0f);
    add(kKtCollisionEntryStripMesh, &meshes.back().mesh);
    meshes.emplace_back();
    r.Ribbon(&meshes.back(), r.Anywhere(lo, hi), 0.4f, r.U(0.05f, 0.3f));
    add(kKtCollisionEntryThickStripMesh, &meshes.back().thick);
  }

  explicit World(uint32_t seed) {
    Random r(seed);
    const KtAabb bounds{P(0, 0, 0), P(8, 8, 8)};
    tree.Init(&bounds, 8, 8, 8, 8, nullptr);
    const auto in_tree = [&](int32_t kind, const void* p) {
      switch (kind) {
        case kKtCollisionEntrySphere:
          tree.AddSphere(static_cast<const KtSphere*>(p), next_value);
          break;
        case kKtCollisionEntryCapsule:
          tree.AddCapsule(static_cast<const KtCapsule*>(p), next_value);
          break;
        case kKtCollisionEntryBox:
          tree.AddBox(static_cast<const KtAabb*>(p), next_value);
          break;
        case kKtCollisionEntryTriangle:
          tree.AddTriangle(static_cast<const KtTriangle*>(p), next_value);
          break;
        case kKtCollisionEntryOrientedBox:
          tree.AddObb(static_cast<const KtObb*>(p), next_value);
          break;
        case kKtCollisionEntryStripMesh:
          tree.AddStripMesh(static_cast<const KtStripMesh*>(p), next_value);
          break;
        default:
          tree.AddThickStripMesh(static_cast<const KtThickStripMesh*>(p), next_value);
          break;
      }
      ++next_value;
    };
    const auto in_cell = [&](KtCollisionTreeNode* cell) {
      return [this, cell](int32_t kind, const void* p) { cell->AppendEntry(kind, p, next_value++); };
    };
    sub.Initialize();
    sub.transform = &placement;
    inner.Initialize();
    inner.transform = &inner_placement;
    Fill(r, 0.5f, 7.5f, 12, in_tree);
    Fill(r, -1.5f, 1.5f, 2, in_cell(&sub));
    Fill(r, -1.0f, 1.0f, 2, in_cell(&inner));
    sub.AttachChild(&inner, 999);
    tree.AddSubtree(&sub, 1000);
  }
};

// The placement of a cell's contents in the root's frame, from the cells'
// world matrices.
inline KtTransform CellPlacement(const KtCollisionTreeNode* cell) {
  KtMatrix m;
  cell->GetWorldTransform(&m);
  return KtTransform{{m.m[0][0], m.m[0][1], m.m[0][2], m.m[0][3]},
                     {m.m[1][0], m.m[1][1], m.m[1][2], m.m[1][3]},
                     {m.m[2][0], m.m[2][1], m.m[2][2], m.m[2][3]},
                     {m.m[3][0], m.m[3][1], m.m[3][2], m.m[3][3]}};
}

inline bool Identity(const KtTransform& t) {
  return t.row0.x == 1 && t.row0.y == 0 && t.row0.z == 0 && t.row1.x == 0 && t.row1.y == 1 && t.row1.z == 0 &&
         t.row2.x == 0 && t.row2.y == 0 && t.row2.z == 1 && t.translation.x == 0 && t.translation.y == 0 &&
         t.translation.z == 0;
}

inline float TransformDifference(const KtTransform& a, const KtTransform& b) {
  const KtVector* x = &a.row0;
  const KtVector* y = &b.row0;
  float d = 0.0f;
  for (int i = 0; i < 4; ++i) {
    d = std::max({d, std::fabs(x[i].x - y[i].x), std::fabs(x[i].y - y[i].y), std::fabs(x[i].z - y[i].z)});
  }
  return d;
}

// Every cell below the start (the start included), depth first, active and
// non-empty children only.
inline void Cells(KtCollisionTreeNode* cell, std::vector<KtCollisionTreeNode*>* out) {
  out->push_back(cell);
  for (int32_t i = 0; i < cell->count; ++i) {
    const KtCollisionTreeEntry& e = cell->entries[i];
    if (e.kind != kKtCollisionEntryCell) continue;
    KtCollisionTreeNode* child = e.Cell();
    if (child->active == 0 || child->empty != 0) continue;
    Cells(child, out);
  }
}

// The small tree of the location tests: the root holds a sphere at x = -6
// (value 3), child `moved` is placed at x = 2 by its transform and holds a
// sphere at its origin (value 1), child `fourth` holds one at x = 4 (value 2).
struct LocationTree {
  KtSphere far{P(-6, 0, 0), 0.5f}, at_origin{P(0, 0, 0), 0.5f}, at_four{P(4, 0, 0), 0.5f};
  KtTransform at_two{D(1, 0, 0), D(0, 1, 0), D(0, 0, 1), P(2, 0, 0)};
  KtCollisionTreeNode root, moved, fourth;
  LocationTree() {
    root.Initialize();
    moved.Initialize();
    fourth.Initialize();
    moved.transform = &at_two;
    EXPECT_EQ(moved.AppendSphere(&at_origin, 1), 1);
    EXPECT_EQ(fourth.AppendSphere(&at_four, 2), 1);
    EXPECT_EQ(root.AppendSphere(&far, 3), 1);
    EXPECT_EQ(root.AttachChild(&moved, 0), 1);
    EXPECT_EQ(root.AttachChild(&fourth, 0), 1);
  }
  LocationTree(const LocationTree&) = delete;
  LocationTree& operator=(const LocationTree&) = delete;
};

}  // namespace mesh_query_world
