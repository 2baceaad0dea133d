// Strip meshes (thin and thick) as the query of a collision tree: the
// reports equal a scan of every entry of every cell (no pruning) through the
// entry shape's strip-mesh test with the shape placed into the mesh's frame,
// mesh entries triangle pair by triangle pair; the placement each report
// carries; a stale head bound, a box under a turned cell tested as the
// oriented box it becomes, a thick mesh reaching past its head bounds; and
// the location query.
#include "collision/world/strip_mesh_tree_queries.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>
#include <vector>

#include "collision/tests/pair_frames.h"
#include "collision/tests/radius_tests.h"
#include "collision/tests/triangle_tests.h"
#include "collision/world/narrow_phase/strip_mesh_narrow_phase.h"
#include "collision/world/tree_query.h"
#include "mesh_query_world.h"

namespace strip_mesh_tree_query_cases {

using mesh_query_world::D;
using mesh_query_world::P;
using Reports = std::vector<std::tuple<uint64_t, int32_t, int32_t>>;  // value, element, other element

struct Recorder : KtMeshQueryCallback {
  Reports reports;
  int32_t stop_at = 0;
  float worst_placement = 0.0f;  // the largest difference from the cell's own placement
  int32_t wrong_null = 0;        // a placement null below a transform, or one given where none is
  int32_t OnElement(const KtStripMesh&, int32_t element, const KtTransform* placement, KtCollisionTreeNode* cell,
                    int32_t entry, int32_t other) override {
    reports.emplace_back(cell->entries[entry].value, element, other);
    const KtTransform expected = mesh_query_world::CellPlacement(cell);
    if (mesh_query_world::Identity(expected) != (placement == nullptr)) {
      ++wrong_null;
    } else if (placement != nullptr) {
      worst_placement = std::max(worst_placement, mesh_query_world::TransformDifference(*placement, expected));
    }
    return stop_at != 0 && int32_t(reports.size()) == stop_at ? 1 : 0;
  }
};

// Element positions a shape test reports.
struct Positions : KtTreeQueryCallback {
  std::vector<int32_t> positions;
  int32_t OnEntry(const KtTreeQueryShape&, KtCollisionTreeNode*, int32_t, int32_t sub) override {
    positions.push_back(sub);
    return 0;
  }
};

// An entry shape (kinds 1 to 5) placed by p against the query mesh, through
// T's strip-mesh test of that shape.
template <class T>
void PlacedShape(const KtCollisionTreeEntry& e, const KtTransform& p, const typename T::Mesh& q, Positions* out) {
  switch (e.kind) {
    case kKtCollisionEntrySphere: {
      KtSphere s;
      TransformSphere(&s, p, *e.Sphere());
      KtSphereQuery query;
      MakeSphereQuery(&query, s, nullptr);
      T::Sphere(query, q, out);
      break;
    }
    case kKtCollisionEntryCapsule: {
      KtCapsule c;
      TransformCapsule(&c, p, *e.Capsule());
      KtCapsuleQuery query;
      MakeCapsuleQuery(&query, c, nullptr);
      T::Capsule(query, q, out);
      break;
    }
    case kKtCollisionEntryBox: {
      KtObb b;
      TransformAabbToObb(&b, p, *e.Box());
      if (mesh_query_world::Identity(p)) {
        T::Aabb(*e.Box(), q, out);
      } else {
        T::Obb(b, q, out);
      }
      break;
    }
    case kKtCollisionEntryTriangle: {
      KtTriangle t;
      TransformTriangle(&t, p, *e.Triangle());
      T::Triangle(t, q, out);
      break;
    }
    default: {
      KtObb b;
      TransformObb(&b, p, *e.OrientedBox());
      T::Obb(b, q, out);
      break;
    }
  }
}

// The thin and thick mesh's tests of a placed entry shape.
struct ThinTests {
  using Mesh = KtStripMesh;
  static const KtStripMesh& Of(const mesh_query_world::OwnedMesh& m) { return m.mesh; }
  static float Radius(const mesh_query_world::OwnedMesh&) { return 0.0f; }
  static void Sphere(const KtSphereQuery& s, const Mesh& q, Positions* out) {
    SphereVsStripMesh(s, q, out, nullptr, 0);
  }
  static void Capsule(const KtCapsuleQuery& c, const Mesh& q, Positions* out) {
    CapsuleStripMeshQuery(c, q, out, nullptr, 0);
  }
  static void Aabb(const KtAabb& b, const Mesh& q, Positions* out) { AabbStripMeshQuery(b, q, out, nullptr, 0); }
  static void Obb(const KtObb& b, const Mesh& q, Positions* out) { ObbStripMeshQuery(b, q, out, nullptr, 0); }
  static void Triangle(const KtTriangle& t, const Mesh& q, Positions* out) {
    TriangleStripMeshQuery(t, q, out, nullptr, 0);
  }
};

struct ThickTests {
  using Mesh = KtThickStripMesh;
  static const KtThickStripMesh& Of(const mesh_query_world::OwnedMesh& m) { return m.thick; }
  static float Radius(const mesh_query_world::OwnedMesh& m) { return m.thick.radius; }
  static void Sphere(const KtSphereQuery& s, const Mesh& q, Positions* out) {
    SphereVsThickStripMesh(s, q, out, nullptr, 0);
  }
  static void Capsule(const KtCapsuleQuery& c, const Mesh& q, Positions* out) {
    CapsuleThickStripMeshQuery(c, q, out, nullptr, 0);
  }
  static void Aabb(const KtAabb& b, const Mesh& q, Positions* out) { AabbThickStripMeshQuery(b, q, out, nullptr, 0); }
  static void Obb(const KtObb& b, const Mesh& q, Positions* out) { ObbThickStripMeshQuery(b, q, out, nullptr, 0); }
  static void Triangle(const KtTriangle& t, const Mesh& q, Positions* out) {
    TriangleThickStripMeshQuery(t, q, out, nullptr, 0);
  }
};

// Triangle pairs of the query mesh and an entry mesh placed by p; thick when
// either has a radius (the radii added on one side).
void MeshPairs(const KtStripMesh& q, float q_radius, const KtStripMesh& entry, float entry_radius, const KtTransform& p,
               uint64_t value, Reports* out) {
  const float radius = q_radius + entry_radius;
  WalkStripTriangles(q, [&](const KtVector& a, const KtVector& b, const KtVector& c, int32_t qp) {
    KtTriangle qt;
    MakeTriangle(&qt, a, b, c);
    WalkStripTriangles(entry, [&](const KtVector& d, const KtVector& e, const KtVector& f, int32_t ep) {
      KtTriangle local, et;
      MakeTriangle(&local, d, e, f);
      TransformTriangle(&et, p, local);
      const bool hit = radius > 0.0f
                           ? TriangleThickTriangleOverlap(
                                 qt, KtThickTriangle{et.corner0, et.corner1, et.corner2, et.normal, radius}) != 0
                           : TriangleTriangleOverlap(qt, et) != 0;
      if (hit) out->emplace_back(value, qp, ep);
      return 0;
    });
    return 0;
  });
}

template <class T>
Reports MeshScan(mesh_query_world::World& w, const mesh_query_world::OwnedMesh& query) {
  Reports out;
  std::vector<KtCollisionTreeNode*> cells;
  mesh_query_world::Cells(w.tree.GetRoot(), &cells);
  for (KtCollisionTreeNode* cell : cells) {
    const KtTransform p = mesh_query_world::CellPlacement(cell);
    for (int32_t i = 0; i < cell->count; ++i) {
      const KtCollisionTreeEntry& e = cell->entries[i];
      if (e.kind >= kKtCollisionEntrySphere && e.kind <= kKtCollisionEntryOrientedBox) {
        Positions hits;
        PlacedShape<T>(e, p, T::Of(query), &hits);
        for (int32_t position : hits.positions) out.emplace_back(e.value, position, 0);
      } else if (e.kind == kKtCollisionEntryStripMesh) {
        MeshPairs(query.mesh, T::Radius(query), *e.StripMesh(), 0.0f, p, e.value, &out);
      } else if (e.kind == kKtCollisionEntryThickStripMesh) {
        MeshPairs(query.mesh, T::Radius(query), StripMeshOf(*e.ThickStripMesh()), e.ThickStripMesh()->radius, p,
                  e.value, &out);
      }
    }
  }
  std::sort(out.begin(), out.end());
  return out;
}

int32_t Query(const KtStripMesh& m, KtCollisionTreeNode* c, KtMeshQueryCallback* cb) {
  return QueryTreeStripMesh(&m, c, cb);
}
int32_t Query(const KtThickStripMesh& m, KtCollisionTreeNode* c, KtMeshQueryCallback* cb) {
  return QueryTreeThickStripMesh(&m, c, cb);
}

template <class T>
void ExpectMeshQueriesEqualTheScan(const char* name, float radius) {
  mesh_query_world::World w(1085);
  mesh_query_world::Random r(2085);
  int with_reports = 0, below_transforms = 0;
  for (int n = 0; n < 60; ++n) {
    mesh_query_world::OwnedMesh query;
    // Some near the placed sub-tree around (4, 4, 3).
    const KtVector start = n % 3 == 0 ? r.Anywhere(2.5f, 5.0f) : r.Anywhere(-0.5f, 7.5f);
    r.Ribbon(&query, start, r.U(0.3f, 0.9f), radius);
    Recorder all;
    EXPECT_EQ(Query(T::Of(query), w.tree.GetRoot(), &all), 0);
    Reports got = all.reports;
    std::sort(got.begin(), got.end());
    ASSERT_EQ(got, MeshScan<T>(w, query)) << name << " query " << n;
    EXPECT_EQ(all.wrong_null, 0) << name << " query " << n;
    EXPECT_LT(all.worst_placement, 1e-5f) << name << " query " << n;
    EXPECT_EQ(Query(T::Of(query), w.tree.GetRoot(), nullptr), got.empty() ? 0 : 1) << name << " query " << n;
    if (!got.empty()) {
      Recorder first;
      first.stop_at = 1;
      EXPECT_EQ(Query(T::Of(query), w.tree.GetRoot(), &first), 1);
      EXPECT_EQ(first.reports.size(), 1u);
      ++with_reports;
    }
    for (const auto& report : got) below_transforms += std::get<0>(report) > 12 * 5 + 2 ? 1 : 0;
  }
  EXPECT_GT(with_reports, 10) << name;
  EXPECT_GT(below_transforms, 0) << name << ": nothing met below the placed cells";
}

TEST(StripMeshQuery, ThinMeshesReportAsAScanOfAllEntries) { ExpectMeshQueriesEqualTheScan<ThinTests>("thin", 0.0f); }
TEST(StripMeshQuery, ThickMeshesReportAsAScanOfAllEntries) { ExpectMeshQueriesEqualTheScan<ThickTests>("thick", 0.2f); }

mesh_query_world::OwnedMesh Patch(const KtVector& c, float half, float radius = 0.0f) {
  mesh_query_world::OwnedMesh m;
  m.points = {P(c.x - half, c.y - half, c.z), P(c.x + half, c.y - half, c.z), P(c.x - half, c.y + half, c.z),
              P(c.x + half, c.y + half, c.z)};
  m.indices = {0, 1, 2, 3};
  m.Bind(radius);
  return m;
}

TEST(StripMeshQuery, PartCases) {
  // A box under a cell turned 45 degrees about z is the oriented box it
  // becomes: the corner region of its bounds holds none of it.
  const float h = 0.70710678f;
  const KtTransform turned{D(h, h, 0), D(-h, h, 0), D(0, 0, 1), P(0, 0, 0)};
  const KtAabb box{P(-1, -1, -1), P(1, 1, 1)};
  KtCollisionTreeNode root, child;
  root.Initialize();
  child.Initialize();
  child.transform = &turned;
  ASSERT_EQ(child.AppendBox(&box, 7), 1);
  ASSERT_EQ(root.AttachChild(&child, 0), 1);
  child.MarkDirty();
  const mesh_query_world::OwnedMesh corner = Patch(P(1.2f, 1.2f, 0), 0.05f);
  const mesh_query_world::OwnedMesh side = Patch(P(1.3f, 0, 0), 0.05f);
  EXPECT_EQ(QueryTreeStripMesh(&corner.mesh, &root, nullptr), 0);
  Recorder r;
  EXPECT_EQ(QueryTreeStripMesh(&side.mesh, &root, &r), 0);
  EXPECT_EQ(r.reports, (Reports{{7, 0, 0}, {7, 1, 0}}));
  EXPECT_EQ(r.wrong_null, 0);
  // The same start cell placed itself: its own transform places it.
  EXPECT_EQ(QueryTreeStripMesh(&side.mesh, &child, nullptr), 1);
  EXPECT_EQ(QueryTreeStripMesh(&corner.mesh, &child, nullptr), 0);

  // Head bounds that miss the start cell's end the query before any entry.
  const KtSphere ball{P(5, 5, 5), 1.0f};
  KtCollisionTreeNode plain;
  plain.Initialize();
  ASSERT_EQ(plain.AppendSphere(&ball, 3), 1);
  mesh_query_world::OwnedMesh stale = Patch(P(5, 5, 5), 0.5f);
  EXPECT_EQ(QueryTreeStripMesh(&stale.mesh, &plain, nullptr), 1);
  stale.mesh.bounds = KtAabb{P(50, 50, 50), P(51, 51, 51)};
  Recorder none;
  EXPECT_EQ(QueryTreeStripMesh(&stale.mesh, &plain, &none), 0);
  EXPECT_TRUE(none.reports.empty());

  // A thick mesh reaches its radius past its points: 0.3 below the sphere's
  // cell bounds, radius 0.5, it still meets the sphere.
  const mesh_query_world::OwnedMesh under = Patch(P(5, 5, 3.7f), 0.5f, 0.5f);
  EXPECT_EQ(QueryTreeStripMesh(&under.mesh, &plain, nullptr), 0);
  EXPECT_EQ(QueryTreeThickStripMesh(&under.thick, &plain, nullptr), 1);

  // An empty start cell answers 0.
  KtCollisionTreeNode empty;
  empty.Initialize();
  EXPECT_EQ(QueryTreeStripMesh(&side.mesh, &empty, nullptr), 0);
  EXPECT_EQ(LocateTreeStripMesh(&empty, &side.mesh), nullptr);
}

TEST(StripMeshQuery, LocationFindsTheFirstCellThatHoldsOrSplitsIt) {
  // Child a is moved to x = 2 by its transform, child b sits at x = 4.
  mesh_query_world::LocationTree tree;
  KtCollisionTreeNode &root = tree.root, &a = tree.moved, &b = tree.fourth;
  struct Case {
    const char* what;
    KtVector centre;
    float half;
    KtCollisionTreeNode* cell;
  };
  const Case cases[] = {
      {"only the placed child's sphere", P(2, 0, 0), 0.2f, &a},
      {"only the other child's sphere", P(4, 0, 0), 0.2f, &b},
      {"the root's own sphere", P(-6, 0, 0), 0.2f, &root},
      {"both children's bounds", P(3, 0, 0), 1.3f, &root},
      {"nothing", P(0, 3, 0), 0.2f, nullptr},
      {"within a child's bounds, missing its sphere", P(2.45f, 0.45f, 0), 0.02f, nullptr},
  };
  for (const Case& c : cases) {
    // (A thick mesh's elements touch by distance below their radius: a small
    // radius stands in for the thin mesh.)
    const mesh_query_world::OwnedMesh m = Patch(c.centre, c.half, 0.01f);
    EXPECT_EQ(LocateTreeStripMesh(&root, &m.mesh), c.cell) << c.what;
    EXPECT_EQ(LocateTreeThickStripMesh(&root, &m.thick), c.cell) << c.what << " (thick)";
  }
  // A thick mesh of radius 1 next to the placed child's sphere reaches it.
  const mesh_query_world::OwnedMesh near = Patch(P(2, 0, 1.2f), 0.2f, 1.0f);
  EXPECT_EQ(LocateTreeStripMesh(&root, &near.mesh), nullptr);
  EXPECT_EQ(LocateTreeThickStripMesh(&root, &near.thick), &a);
}

}  // namespace strip_mesh_tree_query_cases

namespace strip_mesh_tree_query_cases {

// A cell holding a thick mesh is bounded by the mesh's reach, not its points
// alone: a ball within the radius of the points (but off their bounds) finds it.
TEST(StripMeshQuery, AThickMeshEntryBoundsItsCellByItsRadius) {
  const mesh_query_world::OwnedMesh floor = Patch(P(0, 0, 0), 1.0f, 0.5f);
  KtCollisionTreeNode cell;
  cell.Initialize();
  ASSERT_EQ(cell.AppendThickStripMesh(&floor.thick, 1), 1);
  const KtSphere above{P(0, 0, 0.8f), 0.4f};
  EXPECT_EQ(QueryTreeSphere(&above, &cell, nullptr), 1);
  EXPECT_NEAR(cell.bounds.maximum.z, 0.5f, 1e-6f);
  const KtSphere higher{P(0, 0, 1.0f), 0.4f};
  EXPECT_EQ(QueryTreeSphere(&higher, &cell, nullptr), 0);
}

}  // namespace strip_mesh_tree_query_cases
