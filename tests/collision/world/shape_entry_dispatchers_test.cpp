// A physics shape against tree entries: the strip-mesh element helpers (a
// table over one index list, nothing read past it), and the dispatchers
// fetching each entry kind, placing entries of transformed cells, and
// refusing entries and elements that are not there.
#include "collision/world/shape_entry_dispatchers.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "collision/tests/collision_points.h"
#include "collision/world/strip_mesh_elements.h"

namespace shape_entry_dispatchers_test_cases {

using collision_points::P;
using collision_points::V;
constexpr uint16_t R = StripRestartIndex;

// Points 0-2 a triangle, 3 on the line of 0 and 1, 4 on top of 0.
const KtVector kPoints[5] = {P(0, 0, 0), P(1, 0, 0), P(0, 1, 0), P(2, 0, 0), P(0, 0, 0)};
// The list proper is the first 19 values; the 20th lies past it and would
// make position 18 an edge if it were read.
const uint16_t kList[20] = {0, 1, 2, 0, 1, 3, R, 0, 4, 2, R, 2, 1, R, 1, 1, 1, 0, 4, 1};
const KtStripMesh kMesh{{P(0, 0, 0), P(2, 1, 0)}, 19, kList, kPoints};

TEST(StripMeshElements, EachPositionIsATriangleAnEdgeOrAPoint) {
  struct Case {
    int32_t s;
    int32_t triangle, edge;
    int32_t segment;  // StripEdgeSegment's answer
    KtVector from, to;
  };
  const Case cases[] = {
      {0, 1, 0, 1, P(0, 0, 0), P(1, 0, 0)},
      {2, 1, 0, 1, P(0, 1, 0), P(0, 0, 0)},
      // Distinct points on one line: neither (the first point).
      {3, 0, 0, 1, P(0, 0, 0), P(1, 0, 0)},
      // The strip ends after two distinct points: their segment.
      {4, 0, 1, 1, P(1, 0, 0), P(2, 0, 0)},
      // The strip ends after one: that point alone.
      {5, 0, 0, 1, P(2, 0, 0), P(2, 0, 0)},
      {6, 0, 0, 0, {}, {}},
      // The first two coincide: the next distinct pair.
      {7, 0, 1, 1, P(0, 0, 0), P(0, 1, 0)},
      {11, 0, 1, 1, P(0, 1, 0), P(1, 0, 0)},
      // Three coincident points: a point.
      {14, 0, 0, 1, P(1, 0, 0), P(1, 0, 0)},
      {15, 0, 1, 1, P(1, 0, 0), P(0, 0, 0)},
      // The last two coincide: the first edge.
      {16, 0, 1, 1, P(1, 0, 0), P(0, 0, 0)},
      // At the list's end: nothing past it is read.
      {17, 0, 0, 1, P(0, 0, 0), P(0, 0, 0)},
      {18, 0, 0, 1, P(0, 0, 0), P(0, 0, 0)},
      {19, 0, 0, 0, {}, {}},
      {-1, 0, 0, 0, {}, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StripTriangleValid(kMesh, c.s), c.triangle) << "position " << c.s;
    EXPECT_EQ(StripEdgeValid(kMesh, c.s), c.edge) << "position " << c.s;
    KtSegment g{P(9, 9, 9), P(9, 9, 9)};
    ASSERT_EQ(StripEdgeSegment(&g, kMesh, c.s), c.segment) << "position " << c.s;
    if (c.segment == 0) continue;
    EXPECT_EQ(g.point0.x, c.from.x) << "position " << c.s;
    EXPECT_EQ(g.point0.y, c.from.y) << "position " << c.s;
    EXPECT_EQ(g.point1.x, c.to.x) << "position " << c.s;
    EXPECT_EQ(g.point1.y, c.to.y) << "position " << c.s;
  }
  // The record builders of a thick mesh carry its radius; no element past
  // the list.
  const KtThickStripMesh thick{kMesh.bounds, 19, kList, kPoints, 0.25f};
  KtThickTriangle t;
  EXPECT_EQ(StripThickTriangle(&t, thick, 0), 1);
  EXPECT_EQ(t.radius, 0.25f);
  EXPECT_EQ(t.normal.z, 1.0f);
  EXPECT_EQ(StripThickTriangle(&t, thick, 17), 0);
  KtCapsule k;
  EXPECT_EQ(StripEdgeCapsule(&k, thick, 4), 1);
  EXPECT_EQ(k.radius, 0.25f);
  KtSphere s;
  EXPECT_EQ(StripPointSphere(&s, thick, 18), 1);
  EXPECT_EQ(StripPointSphere(&s, thick, 19), 0);
  KtTriangle flat;
  EXPECT_EQ(StripTriangle(&flat, kMesh, 3), 0);  // no area
  EXPECT_EQ(StripTriangle(&flat, kMesh, 18), 0);
}

// One entry of each kind 1-7, entry j around (10 j, 0, 0) of its cell.
struct EntryRow {
  KtSphere sphere{P(0, 0, 0), 0.5f};
  KtCapsule capsule{P(10, -0.5f, 0), P(10, 0.5f, 0), 0.3f};
  KtAabb box{P(19.5f, -0.5f, -0.5f), P(20.5f, 0.5f, 0.5f)};
  KtTriangle triangle{P(29.5f, -0.5f, 0), P(30.5f, -0.5f, 0), P(30, 0.5f, 0), V(0, 0, 1)};
  KtObb obb{P(0.5f, 0.5f, 0.5f), {V(0.6f, 0.8f, 0), V(-0.8f, 0.6f, 0), V(0, 0, 1)}, P(40, 0, 0)};
  KtVector mesh_points[3] = {P(49.5f, -0.5f, 0), P(50.5f, -0.5f, 0), P(50, 0.5f, 0)};
  KtVector thick_points[3] = {P(59.5f, -0.5f, 0), P(60.5f, -0.5f, 0), P(60, 0.5f, 0)};
  uint16_t list[3] = {0, 1, 2};
  KtStripMesh mesh{{P(49.5f, -0.5f, 0), P(50.5f, 0.5f, 0)}, 3, list, mesh_points};
  KtThickStripMesh thick{{P(59.5f, -0.5f, 0), P(60.5f, 0.5f, 0)}, 3, list, thick_points, 0.2f};
  KtCollisionTreeNode child;
  KtCollisionTreeNode cell;

  EntryRow() {
    cell.Initialize();
    child.Initialize();
    cell.AppendSphere(&sphere, 0);
    cell.AppendCapsule(&capsule, 0);
    cell.AppendBox(&box, 0);
    cell.AppendTriangle(&triangle, 0);
    cell.AppendObb(&obb, 0);
    cell.AppendStripMesh(&mesh, 0);
    cell.AppendThickStripMesh(&thick, 0);
    cell.AttachChild(&child, 0);
    cell.AppendEntry(8, &sphere, 0);
  }
};

// Each object shape kind around a point, by its dispatcher.
using Dispatch = std::function<int32_t(const KtVector& at, const KtCollisionTreeNode*, int32_t, int32_t)>;
std::vector<std::pair<const char*, Dispatch>> Dispatchers() {
  return {
      {"OverlapObbEntry",
       [](const KtVector& c, const KtCollisionTreeNode* cell, int32_t e, int32_t s) {
         const KtObb box{P(0.4f, 0.4f, 0.4f), {V(0.8f, 0, -0.6f), V(0, 1, 0), V(0.6f, 0, 0.8f)}, c};
         return OverlapObbEntry(box, cell, e, s);
       }},
      {"OverlapAabbEntry",
       [](const KtVector& c, const KtCollisionTreeNode* cell, int32_t e, int32_t s) {
         const KtAabb box{P(c.x - 0.4f, c.y - 0.4f, c.z - 0.4f), P(c.x + 0.4f, c.y + 0.4f, c.z + 0.4f)};
         return OverlapAabbEntry(box, cell, e, s);
       }},
      {"OverlapCapsuleEntry",
       [](const KtVector& c, const KtCollisionTreeNode* cell, int32_t e, int32_t s) {
         const KtCapsule capsule{P(c.x, c.y, c.z - 0.4f), P(c.x, c.y, c.z + 0.4f), 0.2f};
         return OverlapCapsuleEntry(capsule, cell, e, s);
       }},
      {"OverlapSphereEntry",
       [](const KtVector& c, const KtCollisionTreeNode* cell, int32_t e, int32_t s) {
         return OverlapSphereEntry(KtSphere{c, 0.4f}, cell, e, s);
       }},
      {"OverlapThickTriangleEntry",
       [](const KtVector& c, const KtCollisionTreeNode* cell, int32_t e, int32_t s) {
         KtThickTriangle t{P(c.x, c.y - 0.4f, c.z - 0.4f), P(c.x, c.y + 0.4f, c.z - 0.4f), P(c.x, c.y, c.z + 0.4f),
                           V(-1, 0, 0), 0.1f};
         return OverlapThickTriangleEntry(t, cell, e, s);
       }},
  };
}

TEST(ShapeEntryDispatchers, OverlapsMeetOnlyTheEntryTheyStandOn) {
  EntryRow row;
  for (const auto& [name, dispatch] : Dispatchers()) {
    for (int32_t at = 0; at < 7; ++at) {
      for (int32_t entry = 0; entry < 7; ++entry) {
        EXPECT_EQ(dispatch(P(10.0f * float(at), 0, 0), &row.cell, entry, 0), at == entry ? 1 : 0)
            << name << " at entry " << at << " against entry " << entry;
      }
    }
    // A child cell, an unknown kind, an entry past the count, no cell.
    const KtVector origin = P(0, 0, 0);
    EXPECT_EQ(dispatch(origin, &row.cell, 7, 0), 0) << name;
    EXPECT_EQ(dispatch(origin, &row.cell, 8, 0), 0) << name;
    EXPECT_EQ(dispatch(origin, &row.cell, 9, 0), 0) << name;
    EXPECT_EQ(dispatch(origin, &row.cell, -1, 0), 0) << name;
    EXPECT_EQ(dispatch(origin, nullptr, 0, 0), 0) << name;
    // A strip element past the list's end is no element.
    EXPECT_EQ(dispatch(P(50, 0, 0), &row.cell, 5, 3), 0) << name;
  }
}

TEST(ShapeEntryDispatchers, EntriesOfPlacedCellsMeetInTheWorld) {
  // The entries' cell under a parent: turned a quarter about y, then moved
  // to (100, 0, 0); local (x, 0, 0) lies at world (100, 0, -x).
  EntryRow row;
  const KtTransform turn{V(0, 0, -1), V(0, 1, 0), V(1, 0, 0), P(100, 0, 0)};
  KtCollisionTreeNode parent;
  parent.Initialize();
  parent.transform = &turn;
  parent.AttachChild(&row.cell, 0);
  for (const auto& [name, dispatch] : Dispatchers()) {
    for (int32_t entry = 0; entry < 7; ++entry) {
      const float x = 10.0f * float(entry);
      EXPECT_EQ(dispatch(P(100, 0, -x), &row.cell, entry, 0), 1) << name << " placed entry " << entry;
      if (entry != 0) EXPECT_EQ(dispatch(P(x, 0, 0), &row.cell, entry, 0), 0) << name << " local place " << entry;
    }
  }
}

TEST(ShapeEntryDispatchers, StripElementsMeetAsTheShapeTheyCollapseTo) {
  // Points 0-2 on a line along x, 3 above point 0.
  const KtVector points[4] = {P(0, 0, 0), P(2, 0, 0), P(4, 0, 0), P(0, 2, 0)};
  // The list proper is 8 values; the ninth, past it, would name point 0.
  const uint16_t list[9] = {0, 1, 2, R, 0, 1, R, 3, 0};
  const KtStripMesh mesh{{P(0, 0, 0), P(4, 2, 0)}, 8, list, points};
  const KtThickStripMesh thick{mesh.bounds, 8, list, points, 0.5f};
  KtCollisionTreeNode cell;
  cell.Initialize();
  cell.AppendStripMesh(&mesh, 0);
  cell.AppendThickStripMesh(&thick, 0);
  struct Case {
    const char* what;
    int32_t entry, sub;
    KtVector centre;
    int32_t expect;
  };
  const Case cases[] = {
      {"collinear: its first point", 0, 0, P(0, 0.2f, 0), 1},
      {"collinear: not the line through it", 0, 0, P(2, 0.2f, 0), 0},
      {"ends at a restart: the segment", 0, 4, P(1, 0.2f, 0), 1},
      {"the last point alone", 0, 7, P(0, 2.2f, 0), 1},
      {"the last point: no segment on", 0, 7, P(0, 1, 0), 0},
      {"past the list", 0, 8, P(0, 0.2f, 0), 0},
      {"thick: the first point's sphere", 1, 0, P(0, 0.6f, 0), 1},
      {"thick: no capsule along the line", 1, 0, P(2, 0.6f, 0), 0},
      {"thick: the segment's capsule", 1, 4, P(1, 0.6f, 0), 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(OverlapSphereEntry(KtSphere{c.centre, 0.3f}, &cell, c.entry, c.sub), c.expect) << c.what;
  }
}

}  // namespace shape_entry_dispatchers_test_cases
