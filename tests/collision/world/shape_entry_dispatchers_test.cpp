// A physics shape against tree entries: the dispatchers fetching each entry
// kind, placing entries of transformed cells, meeting strip elements as the
// shape they collapse to, and refusing entries and elements that are not
// there.
#include "collision/world/shape_entry_dispatchers.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "collision/tests/collision_points.h"
#include "collision/world/strip_mesh_queries.h"

namespace shape_entry_dispatchers_test_cases {

using collision_points::P;
using collision_points::V;
constexpr uint16_t R = StripRestartIndex;

// Files a row's shapes in its cell as entries 0 to 6 (kinds 1 to 7), then
// an empty child (entry 7) and an entry of kind 8.
template <class Row>
void FileRow(Row* row) {
  KtCollisionTreeNode& cell = row->cell;
  cell.Initialize();
  row->child.Initialize();
  cell.AppendSphere(&row->sphere, 0);
  cell.AppendCapsule(&row->capsule, 0);
  cell.AppendBox(&row->box, 0);
  cell.AppendTriangle(&row->triangle, 0);
  cell.AppendObb(&row->obb, 0);
  cell.AppendStripMesh(&row->mesh, 0);
  cell.AppendThickStripMesh(&row->thick, 0);
  cell.AttachChild(&row->child, 0);
  cell.AppendEntry(8, &row->sphere, 0);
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

  EntryRow() { FileRow(this); }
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
      if (entry != 0) {
        EXPECT_EQ(dispatch(P(x, 0, 0), &row.cell, entry, 0), 0) << name << " local place " << entry;
      }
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

// Entries whose tops are flat (or a single point) at y = 0.5, entry j
// around (10 j, 0, 0): sphere, capsule, box, triangle, oriented box turned
// about y, a strip mesh's triangle and a thick one's rounded triangle.
struct FloorRow {
  KtSphere sphere{P(0, 0, 0), 0.5f};
  KtCapsule capsule{P(10, -0.5f, 0), P(10, 0, 0), 0.5f};
  KtAabb box{P(19.5f, -0.5f, -0.5f), P(20.5f, 0.5f, 0.5f)};
  KtTriangle triangle;
  KtObb obb{P(0.5f, 0.5f, 0.5f), {V(0.6f, 0, -0.8f), V(0, 1, 0), V(0.8f, 0, 0.6f)}, P(40, 0, 0)};
  KtVector mesh_points[3] = {P(49.5f, 0.5f, -0.5f), P(50.5f, 0.5f, -0.5f), P(50, 0.5f, 0.5f)};
  KtVector thick_points[3] = {P(59.5f, 0.3f, -0.5f), P(60.5f, 0.3f, -0.5f), P(60, 0.3f, 0.5f)};
  uint16_t list[3] = {0, 1, 2};
  KtStripMesh mesh{{P(49.5f, 0.5f, -0.5f), P(50.5f, 0.5f, 0.5f)}, 3, list, mesh_points};
  KtThickStripMesh thick{{P(59.5f, 0.3f, -0.5f), P(60.5f, 0.3f, 0.5f)}, 3, list, thick_points, 0.2f};
  KtCollisionTreeNode child;
  KtCollisionTreeNode cell;

  FloorRow() {
    MakeTriangle(&triangle, P(29.5f, 0.5f, -0.5f), P(30.5f, 0.5f, -0.5f), P(30, 0.5f, 0.5f));
    FileRow(this);
  }
};

// Each object shape kind with its lowest point or face at y = 0.75 over
// (x, z), by its dispatcher.
using Closest =
    std::function<int32_t(float x, float z, const KtCollisionTreeNode*, int32_t, int32_t, KtVector*, KtVector*)>;
std::vector<std::pair<const char*, Closest>> ClosestDispatchers() {
  return {
      {"ClosestPointsObbEntry",
       [](float x, float z, const KtCollisionTreeNode* cell, int32_t e, int32_t s, KtVector* a, KtVector* b) {
         const KtObb box{P(0.3f, 0.3f, 0.3f), {V(0.8f, 0, 0.6f), V(0, 1, 0), V(-0.6f, 0, 0.8f)}, P(x, 1.05f, z)};
         return ClosestPointsObbEntry(box, cell, e, s, a, b);
       }},
      {"ClosestPointsAabbEntry",
       [](float x, float z, const KtCollisionTreeNode* cell, int32_t e, int32_t s, KtVector* a, KtVector* b) {
         const KtAabb box{P(x - 0.3f, 0.75f, z - 0.3f), P(x + 0.3f, 1.35f, z + 0.3f)};
         return ClosestPointsAabbEntry(box, cell, e, s, a, b);
       }},
      {"ClosestPointsTriangleEntry",
       [](float x, float z, const KtCollisionTreeNode* cell, int32_t e, int32_t s, KtVector* a, KtVector* b) {
         KtTriangle t;
         MakeTriangle(&t, P(x - 0.3f, 0.75f, z - 0.3f), P(x, 0.75f, z + 0.3f), P(x + 0.3f, 0.75f, z - 0.3f));
         return ClosestPointsTriangleEntry(t, cell, e, s, a, b);
       }},
      {"ClosestPointsCapsuleEntry",
       [](float x, float z, const KtCollisionTreeNode* cell, int32_t e, int32_t s, KtVector* a, KtVector* b) {
         const KtCapsule capsule{P(x, 1.05f, z), P(x, 2, z), 0.3f};
         return ClosestPointsCapsuleEntry(capsule, cell, e, s, a, b);
       }},
      {"ClosestPointsSphereEntry",
       [](float x, float z, const KtCollisionTreeNode* cell, int32_t e, int32_t s, KtVector* a, KtVector* b) {
         return ClosestPointsSphereEntry(KtSphere{P(x, 1.05f, z), 0.3f}, cell, e, s, a, b);
       }},
  };
}

// A closest pair of a shape standing 0.25 above a floor top: the entry's
// point on the top, the shape's right above it.
void ExpectStandingPair(const KtVector& a, const KtVector& b, const std::string& what) {
  EXPECT_NEAR(b.y, 0.5f, 1e-4f) << what;
  EXPECT_NEAR(a.y, 0.75f, 1e-4f) << what;
  EXPECT_NEAR(a.x, b.x, 1e-4f) << what;
  EXPECT_NEAR(a.z, b.z, 1e-4f) << what;
}

TEST(ShapeEntryDispatchers, ClosestPointsOfEveryShapeOverEveryEntryKind) {
  FloorRow row;
  for (const auto& [name, closest] : ClosestDispatchers()) {
    for (int32_t entry = 0; entry < 7; ++entry) {
      KtVector a = P(9, 9, 9), b = P(9, 9, 9);
      ASSERT_EQ(closest(10.0f * float(entry), 0, &row.cell, entry, 0, &a, &b), 1) << name << " entry " << entry;
      ExpectStandingPair(a, b, std::string(name) + " over entry " + std::to_string(entry));
    }
    // A child cell, an unknown kind, an entry or element past the count:
    // nothing written.
    for (const auto& [entry, sub] : {std::pair{7, 0}, {8, 0}, {9, 0}, {5, 3}}) {
      KtVector a = P(9, 9, 9), b = P(9, 9, 9);
      EXPECT_EQ(closest(0, 0, &row.cell, entry, sub, &a, &b), 0) << name << " entry " << entry;
      EXPECT_EQ(a.x, 9.0f) << name;
      EXPECT_EQ(b.x, 9.0f) << name;
    }
  }
}

TEST(ShapeEntryDispatchers, ClosestPointsOfPlacedEntriesAreInTheWorld) {
  // Turned about y and moved: local (x, y, z) lies at world (100 + z, y, -x),
  // the tops stay at y = 0.5.
  FloorRow row;
  const KtTransform turn{V(0, 0, -1), V(0, 1, 0), V(1, 0, 0), P(100, 0, 0)};
  KtCollisionTreeNode parent;
  parent.Initialize();
  parent.transform = &turn;
  parent.AttachChild(&row.cell, 0);
  for (const auto& [name, closest] : ClosestDispatchers()) {
    for (int32_t entry = 0; entry < 7; ++entry) {
      KtVector a, b;
      ASSERT_EQ(closest(100, -10.0f * float(entry), &row.cell, entry, 0, &a, &b), 1) << name << " entry " << entry;
      ExpectStandingPair(a, b, std::string(name) + " over placed entry " + std::to_string(entry));
      EXPECT_NEAR(b.x, 100.0f, 0.51f) << name << " entry " << entry;
      EXPECT_NEAR(b.z, -10.0f * float(entry), 0.51f) << name << " entry " << entry;
    }
  }
}

TEST(ShapeEntryDispatchers, RoundedShapesGiveNoPointsOnTheEntry) {
  // A sphere of radius 1 two above a floor box: the box point right below
  // the centre, the sphere's 1 below it.
  const KtAabb floor{P(-5, -1, -5), P(5, 0, 5)};
  KtCollisionTreeNode cell;
  cell.Initialize();
  cell.AppendBox(&floor, 0);
  KtVector a, b;
  ASSERT_EQ(ClosestPointsSphereEntry(KtSphere{P(1, 2, 1), 1}, &cell, 0, 0, &a, &b), 1);
  EXPECT_NEAR(b.x, 1, 1e-6f);
  EXPECT_NEAR(b.y, 0, 1e-6f);
  EXPECT_NEAR(a.y, 1, 1e-6f);
  // A centre or axis within 1/64 of the entry (here on it, or a centre in
  // the solid box) gives no direction: no points, nothing written.
  for (const float y : {0.01f, 0.0f, -0.5f}) {
    a = P(9, 9, 9), b = P(9, 9, 9);
    EXPECT_EQ(ClosestPointsSphereEntry(KtSphere{P(1, y, 1), 1}, &cell, 0, 0, &a, &b), 0) << y;
    if (y >= 0.0f) {
      EXPECT_EQ(ClosestPointsCapsuleEntry(KtCapsule{P(1, y, 1), P(1, y + 2, 1), 1}, &cell, 0, 0, &a, &b), 0) << y;
    }
    EXPECT_EQ(a.x, 9.0f) << y;
    EXPECT_EQ(b.x, 9.0f) << y;
  }
  // Just outside 1/64: points again. An axis reaching into the box meets it
  // by its nearest features: its end under the top face.
  EXPECT_EQ(ClosestPointsSphereEntry(KtSphere{P(1, 0.02f, 1), 1}, &cell, 0, 0, &a, &b), 1);
  ASSERT_EQ(ClosestPointsCapsuleEntry(KtCapsule{P(1, -0.25f, 1), P(1, 1.5f, 1), 1}, &cell, 0, 0, &a, &b), 1);
  EXPECT_NEAR(b.y, 0, 1e-6f);
  EXPECT_NEAR(a.y, 0.75f, 1e-6f);
}

TEST(ShapeEntryDispatchers, ClosestPointsOfCollapsedStripElements) {
  // A segment along x at y = 0.5 (a strip of two) and a lone point.
  const KtVector points[3] = {P(0, 0.5f, 0), P(2, 0.5f, 0), P(5, 0.5f, 0)};
  const uint16_t list[4] = {0, 1, R, 2};
  const KtStripMesh mesh{{P(0, 0.5f, 0), P(5, 0.5f, 0)}, 4, list, points};
  KtCollisionTreeNode cell;
  cell.Initialize();
  cell.AppendStripMesh(&mesh, 0);
  for (const auto& [name, closest] : ClosestDispatchers()) {
    KtVector a, b;
    ASSERT_EQ(closest(1, 0, &cell, 0, 0, &a, &b), 1) << name;
    ExpectStandingPair(a, b, std::string(name) + " over the segment");
    ASSERT_EQ(closest(5, 0, &cell, 0, 3, &a, &b), 1) << name;
    ExpectStandingPair(a, b, std::string(name) + " over the point");
    EXPECT_EQ(b.x, 5.0f) << name;
  }
}

}  // namespace shape_entry_dispatchers_test_cases
