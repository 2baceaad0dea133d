// Strip-mesh entry tests: the strip walk and its positions, the bounds
// pre-test, callbacks that go on or stop, the query each form reports, the
// oriented box against strips (corners, axes, the face test's margin, the
// thick mesh's grown box) and the strip element helpers.
#include "collision/world/strip_mesh_queries.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <utility>
#include <vector>

#include "collision/tests/box_tests.h"
#include "collision/tests/plane_frustum_tests.h"
#include "collision/tests/radius_tests.h"
#include "collision/tests/triangle_tests.h"
#include "collision/world/narrow_phase/strip_mesh_narrow_phase.h"
#include "world_points.h"

namespace strip_mesh_query_cases {

using world_points::P;

constexpr uint16_t M = StripRestartIndex;

// A strip mesh over its own points, bounded by all of them.
struct Mesh {
  std::vector<KtVector> points;
  std::vector<uint16_t> indices;
  KtStripMesh mesh{};
  KtThickStripMesh thick{};
  Mesh(std::vector<KtVector> p, std::vector<uint16_t> i, float radius = 0.0f)
      : points(std::move(p)), indices(std::move(i)) {
    KtAabb b{points[0], points[0]};
    for (const KtVector& q : points) {
      b.minimum = {std::min(b.minimum.x, q.x), std::min(b.minimum.y, q.y), std::min(b.minimum.z, q.z), 1.0f};
      b.maximum = {std::max(b.maximum.x, q.x), std::max(b.maximum.y, q.y), std::max(b.maximum.z, q.z), 1.0f};
    }
    mesh = KtStripMesh{b, int32_t(indices.size()), indices.data(), points.data()};
    thick = KtThickStripMesh{b, int32_t(indices.size()), indices.data(), points.data(), radius};
  }
};

// The element at s is a whole triangle of the strips: three point indices.
bool Whole(const Mesh& m, int32_t s) {
  return s + 2 < m.mesh.index_count && m.indices[size_t(s)] != M && m.indices[size_t(s) + 1] != M &&
         m.indices[size_t(s) + 2] != M;
}

struct Report {
  KtTreeQueryShape::Kind kind;
  const void* record;
  int32_t entry;
  int32_t position;
};

struct Recorder : KtTreeQueryCallback {
  std::vector<Report> reports;
  int32_t stop_at = 0;  // answer nonzero at this report (0: never)
  int32_t OnEntry(const KtTreeQueryShape& q, KtCollisionTreeNode*, int32_t entry, int32_t sub) override {
    reports.push_back({q.kind, q.record, entry, sub});
    return stop_at != 0 && int32_t(reports.size()) == stop_at ? 1 : 0;
  }
  std::vector<int32_t> Positions() const {
    std::vector<int32_t> out;
    for (const Report& r : reports) out.push_back(r.position);
    return out;
  }
};

// Eight points on a fan, every triangle of any strip over them inside the box.
std::vector<KtVector> FanPoints() {
  return {P(0, 0, 0), P(1, 0, 0), P(0, 1, 0), P(1, 1, 0.5f), P(0, 2, 0), P(1, 2, 0.5f), P(0, 3, 0), P(1, 3, 0)};
}

TEST(StripMesh, WalkVisitsTrianglesAtCornerZeroPositions) {
  const KtAabb everything{P(-10, -10, -10), P(10, 10, 10)};
  struct Case {
    std::vector<uint16_t> indices;
    std::vector<int32_t> positions;
  };
  const Case cases[] = {
      {{0, 1, 2, 3}, {0, 1}},
      {{0, 1, 2, M, 3, 4, 5}, {0, 4}},
      {{0, 1, M, 2, 3, 4}, {3}},
      {{0, 1}, {}},
      {{0, 1, 1, 2}, {0, 1}},  // a repeated index: a zero-normal triangle, still tested
      // Markers where a strip's first point belongs: the next strip starts after them.
      {{M, 0, 1, 2}, {1}},
      {{0, 1, 2, M, M, 3, 4, 5}, {0, 5}},
      {{0, M, M, 1, 2, 3}, {3}},
      {{M, M}, {}},
      {{0, 1, 2, M}, {0}},
  };
  for (const Case& c : cases) {
    Mesh m(FanPoints(), c.indices);
    Recorder r;
    EXPECT_EQ(AabbStripMeshQuery(everything, m.mesh, &r, nullptr, 3), 0);
    EXPECT_EQ(r.Positions(), c.positions) << "list of " << c.indices.size();
    for (const Report& report : r.reports) {
      EXPECT_EQ(report.entry, 3);
      EXPECT_EQ(report.kind, KtTreeQueryShape::kAabb);
      EXPECT_EQ(report.record, &everything);
    }
  }
  // The count ends the list even when more indices follow in memory.
  Mesh longer(FanPoints(), {0, 1, 2, 3, 4});
  longer.mesh.index_count = 3;
  Recorder r;
  AabbStripMeshQuery(everything, longer.mesh, &r, nullptr, 0);
  EXPECT_EQ(r.Positions(), (std::vector<int32_t>{0}));
}

TEST(StripMesh, CapsuleReportsEachTouchingTriangleOrStopsAtTheFirst) {
  // A row of upright triangles along x; the capsule touches the ones near x = 2.
  std::vector<KtVector> points;
  std::vector<uint16_t> indices;
  for (int i = 0; i < 8; ++i) {
    points.push_back(P(float(i), 0, 0));
    points.push_back(P(float(i), 1, 0));
    indices.push_back(uint16_t(2 * i));
    indices.push_back(uint16_t(2 * i + 1));
  }
  Mesh m(points, indices);
  KtCapsuleQuery q;
  Recorder r;
  MakeCapsuleQuery(&q, KtCapsule{P(2.2f, 0.5f, 0.3f), P(2.4f, 0.5f, 0.3f), 0.5f}, &r);
  std::vector<int32_t> scan;
  for (int32_t s = 0; s + 2 < int32_t(indices.size()); ++s) {
    KtTriangle t;
    MakeTriangle(&t, points[indices[s]], points[indices[s + 1]], points[indices[s + 2]]);
    if (CapsuleTriangleOverlap(q.capsule, t)) scan.push_back(s);
  }
  ASSERT_GE(scan.size(), 2u);
  EXPECT_EQ(CapsuleStripMeshQuery(q, m.mesh, &r, nullptr, 1), 0);
  EXPECT_EQ(r.Positions(), scan);
  EXPECT_EQ(r.reports[0].kind, KtTreeQueryShape::kCapsule);
  EXPECT_EQ(r.reports[0].record, &q);
  Recorder first;
  first.stop_at = 1;
  EXPECT_EQ(CapsuleStripMeshQuery(q, m.mesh, &first, nullptr, 1), 1);
  EXPECT_EQ(first.Positions(), (std::vector<int32_t>{scan[0]}));
  EXPECT_EQ(CapsuleStripMeshQuery(q, m.mesh, nullptr, nullptr, 1), 1);
  EXPECT_EQ(CapsuleStripMeshOverlap(q.capsule, m.mesh), 1);
  // Stale bounds far from the triangles reject before the list is read.
  Mesh stale(points, indices);
  stale.mesh.bounds = KtAabb{P(50, 50, 50), P(51, 51, 51)};
  EXPECT_EQ(CapsuleStripMeshQuery(q, stale.mesh, nullptr, nullptr, 1), 0);
  EXPECT_EQ(CapsuleStripMeshOverlap(q.capsule, stale.mesh), 1) << "the overlap form has no bounds test";
}

TEST(StripMesh, ThickFormsReportTheCallersQuery) {
  Mesh m({P(0, 0, 0), P(1, 0, 0), P(0, 1, 0), P(1, 1, 0)}, {0, 1, 2, 3}, 0.25f);
  // 0.2 above the plane: only the mesh's radius reaches it.
  KtSegmentQuery segment;
  MakeSegmentQuery(&segment, KtSegment{P(0.2f, 0.2f, 0.2f), P(0.8f, 0.7f, 0.2f)}, nullptr);
  EXPECT_EQ(SegmentStripMeshQuery(segment, m.mesh, nullptr, nullptr, 0), 0);
  Recorder r;
  EXPECT_EQ(SegmentThickStripMeshQuery(segment, m.thick, &r, nullptr, 2), 0);
  ASSERT_EQ(r.reports.size(), 2u);
  for (const Report& report : r.reports) {
    EXPECT_EQ(report.kind, KtTreeQueryShape::kSegment) << "the segment query, never the capsule built from it";
    EXPECT_EQ(report.record, &segment);
    EXPECT_EQ(report.entry, 2);
  }
  KtTriangle triangle;
  MakeTriangle(&triangle, P(0.2f, 0.2f, 0.2f), P(0.8f, 0.2f, 0.2f), P(0.2f, 0.8f, 0.2f));
  EXPECT_EQ(TriangleStripMeshQuery(triangle, m.mesh, nullptr, nullptr, 0), 0);
  Recorder t;
  EXPECT_EQ(TriangleThickStripMeshQuery(triangle, m.thick, &t, nullptr, 0), 0);
  ASSERT_FALSE(t.reports.empty());
  EXPECT_EQ(t.reports[0].kind, KtTreeQueryShape::kTriangle);
  EXPECT_EQ(t.reports[0].record, &triangle);
  // The capsule form reports a copy whose radius carries the mesh's.
  struct Radius : KtTreeQueryCallback {
    float seen = -1.0f;
    int32_t OnEntry(const KtTreeQueryShape& q, KtCollisionTreeNode*, int32_t, int32_t) override {
      seen = q.Capsule()->capsule.radius;
      return 1;
    }
  } radius;
  KtCapsuleQuery capsule;
  MakeCapsuleQuery(&capsule, KtCapsule{P(0.5f, 0.5f, 0.3f), P(0.5f, 0.5f, 0.6f), 0.1f}, &radius);
  EXPECT_EQ(CapsuleStripMeshQuery(capsule, m.mesh, &radius, nullptr, 0), 0);
  EXPECT_EQ(CapsuleThickStripMeshQuery(capsule, m.thick, &radius, nullptr, 0), 1);
  EXPECT_FLOAT_EQ(radius.seen, 0.35f);
}

// Each query form against random strips reports what a loop over the
// triangles (StripTriangle at every position) gives through the pair test
// of the shape and one triangle (a thick triangle of the mesh's radius).
TEST(StripMesh, EveryQueryFormReportsAsItsPairTestOverTheTriangles) {
  std::mt19937 random(1146);
  std::uniform_real_distribution<float> u(-1.0f, 1.0f);
  const auto point = [&](float spread) { return P(u(random) * spread, u(random) * spread, u(random) * spread); };
  int reported = 0;
  for (int n = 0; n < 60; ++n) {
    std::vector<KtVector> points;
    std::vector<uint16_t> indices;
    for (int k = 0; k < 12; ++k) {
      points.push_back(P(-2.0f + 0.4f * float(k), u(random) * 0.5f + float(k % 2), u(random) * 0.5f));
      indices.push_back(uint16_t(k));
      if (k == 5) indices.push_back(M);
    }
    Mesh m(points, indices, 0.2f);
    const auto scan = [&](auto&& test) {
      std::vector<int32_t> out;
      for (int32_t s = 0; s < m.mesh.index_count; ++s) {
        if (!Whole(m, s)) continue;
        KtTriangle t;
        StripTriangle(&t, m.mesh, s);
        if (test(t, KtThickTriangle{t.corner0, t.corner1, t.corner2, t.normal, 0.2f})) out.push_back(s);
      }
      return out;
    };
    const auto run = [&](auto&& query) {
      Recorder r;
      query(&r);
      reported += int(r.reports.size());
      return r.Positions();
    };
    const KtVector c = point(1.5f);
    const KtPlane plane{u(random), u(random), u(random), 0.0f};
    const KtPlane unit_plane = [&] {
      const float l = std::sqrt(plane.x * plane.x + plane.y * plane.y + plane.z * plane.z);
      return KtPlane{plane.x / l, plane.y / l, plane.z / l, (plane.x * c.x + plane.y * c.y + plane.z * c.z) / l};
    }();
    const KtRay ray{c, KtVector{u(random), u(random), u(random), 0.0f}};
    const KtAabb box{P(c.x - 0.3f, c.y - 0.3f, c.z - 0.3f), P(c.x + 0.3f, c.y + 0.3f, c.z + 0.3f)};
    KtSphereQuery sphere;
    MakeSphereQuery(&sphere, KtSphere{c, 0.4f}, nullptr);
    KtTriangle tri;
    MakeTriangle(&tri, point(1.5f), point(1.5f), point(1.5f));
    const KtThickTriangle thick{tri.corner0, tri.corner1, tri.corner2, tri.normal, 0.1f};
    const KtThickTriangle thicker{tri.corner0, tri.corner1, tri.corner2, tri.normal, 0.3f};
    KtSegmentQuery segment;
    MakeSegmentQuery(&segment, KtSegment{c, point(1.5f)}, nullptr);
    KtCapsuleQuery capsule;
    MakeCapsuleQuery(&capsule, KtCapsule{c, point(1.5f), 0.15f}, nullptr);
    const KtCapsule grown{capsule.capsule.point0, capsule.capsule.point1, 0.35f};
    const KtCapsule around{segment.segment.point0, segment.segment.point1, 0.2f};
    const KtSphere sphere_grown{c, 0.6f};
    using T = const KtTriangle&;
    using H = const KtThickTriangle&;
    EXPECT_EQ(run([&](Recorder* r) { PlaneStripMeshQuery(unit_plane, m.mesh, r, nullptr, 0); }),
              scan([&](T t, H) { return PlaneTriangleOverlap(unit_plane, t); }));
    EXPECT_EQ(run([&](Recorder* r) { PlaneThickStripMeshQuery(unit_plane, m.thick, r, nullptr, 0); }),
              scan([&](T, H h) { return PlaneThickTriangleOverlap(unit_plane, h); }));
    EXPECT_EQ(run([&](Recorder* r) { RayVsStripMesh(ray, m.mesh, r, nullptr, 0); }),
              scan([&](T t, H) { return RayTriangleOverlap(t, ray); }));
    EXPECT_EQ(run([&](Recorder* r) { RayVsThickStripMesh(ray, m.thick, r, nullptr, 0); }),
              scan([&](T, H h) { return RayThickTriangleOverlap(ray, h); }));
    EXPECT_EQ(run([&](Recorder* r) { AabbStripMeshQuery(box, m.mesh, r, nullptr, 0); }),
              scan([&](T t, H) { return AabbTriangleOverlap(box, t); }));
    EXPECT_EQ(run([&](Recorder* r) { AabbThickStripMeshQuery(box, m.thick, r, nullptr, 0); }),
              scan([&](T, H h) { return ThickTriangleAabbOverlap(box, h); }));
    EXPECT_EQ(run([&](Recorder* r) { SphereVsStripMesh(sphere, m.mesh, r, nullptr, 0); }),
              scan([&](T t, H) { return SphereTriangleOverlap(sphere.sphere, t); }));
    EXPECT_EQ(run([&](Recorder* r) { SphereVsThickStripMesh(sphere, m.thick, r, nullptr, 0); }),
              scan([&](T t, H) { return SphereTriangleOverlap(sphere_grown, t); }));
    EXPECT_EQ(run([&](Recorder* r) { TriangleStripMeshQuery(tri, m.mesh, r, nullptr, 0); }),
              scan([&](T t, H) { return TriangleTriangleOverlap(tri, t); }));
    EXPECT_EQ(run([&](Recorder* r) { TriangleThickStripMeshQuery(tri, m.thick, r, nullptr, 0); }),
              scan([&](T, H h) { return TriangleThickTriangleOverlap(tri, h); }));
    EXPECT_EQ(run([&](Recorder* r) { ThickTriangleStripMeshQuery(thick, m.mesh, r, nullptr, 0); }),
              scan([&](T t, H) { return TriangleThickTriangleOverlap(t, thick); }));
    EXPECT_EQ(run([&](Recorder* r) { ThickTriangleThickStripMeshQuery(thick, m.thick, r, nullptr, 0); }),
              scan([&](T t, H) { return TriangleThickTriangleOverlap(t, thicker); }));
    EXPECT_EQ(run([&](Recorder* r) { SegmentStripMeshQuery(segment, m.mesh, r, nullptr, 0); }),
              scan([&](T t, H) { return SegmentTriangleOverlap(segment.segment, t); }));
    EXPECT_EQ(run([&](Recorder* r) { SegmentThickStripMeshQuery(segment, m.thick, r, nullptr, 0); }),
              scan([&](T t, H) { return CapsuleTriangleOverlap(around, t); }));
    EXPECT_EQ(run([&](Recorder* r) { CapsuleStripMeshQuery(capsule, m.mesh, r, nullptr, 0); }),
              scan([&](T t, H) { return CapsuleTriangleOverlap(capsule.capsule, t); }));
    EXPECT_EQ(run([&](Recorder* r) { CapsuleThickStripMeshQuery(capsule, m.thick, r, nullptr, 0); }),
              scan([&](T t, H) { return CapsuleTriangleOverlap(grown, t); }));
  }
  EXPECT_GT(reported, 200);
}

KtObb UnitBox(float cx = 0.0f, float cy = 0.0f, float cz = 0.0f) {
  return KtObb{P(1, 1, 1), {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}, P(cx, cy, cz)};
}

TEST(StripMesh, OrientedBoxCornersAndTrianglesReportOnceInStripOrder) {
  const KtObb box = UnitBox();
  // A strip of two whose first point is inside: the strip's first position.
  Mesh pair({P(0.5f, 0.5f, 0.5f), P(5, 5, 5)}, {0, 1});
  Recorder r;
  EXPECT_EQ(ObbStripMeshQuery(box, pair.mesh, &r, nullptr, 0), 0);
  EXPECT_EQ(r.Positions(), (std::vector<int32_t>{0}));
  EXPECT_EQ(ObbStripMeshQuery(box, pair.mesh, nullptr, nullptr, 0), 1);
  // A strip crossing the box with no corner inside: its triangles through the
  // box are reported by the axes, each once; the ones beside it are not.
  Mesh cross({P(-3, -0.5f, 0), P(-3, 0.5f, 0), P(3, -0.5f, 0), P(3, 0.5f, 0), P(9, -0.5f, 0), P(9, 0.5f, 0)},
             {0, 1, 2, 3, 4, 5});
  Recorder c;
  EXPECT_EQ(ObbStripMeshQuery(box, cross.mesh, &c, nullptr, 0), 0);
  EXPECT_EQ(c.Positions(), (std::vector<int32_t>{0, 1}));
  // Corners inside on several triangles: each triangle once, in strip order.
  Mesh inside({P(0, 0, 0), P(0.5f, 0, 0), P(0, 0.5f, 0), P(0.5f, 0.5f, 0), P(5, 5, 0)}, {0, 1, 2, 3, 4});
  Recorder i;
  EXPECT_EQ(ObbStripMeshQuery(box, inside.mesh, &i, nullptr, 0), 0);
  EXPECT_EQ(i.Positions(), (std::vector<int32_t>{0, 1, 2}));
  Recorder stop;
  stop.stop_at = 1;
  EXPECT_EQ(ObbStripMeshQuery(box, inside.mesh, &stop, nullptr, 0), 1);
  EXPECT_EQ(stop.reports.size(), 1u);
  // A large triangle in the plane of the face z = 1 covering it, corners
  // outside: the face test needs a penetration above 2^-16.
  Mesh face({P(-5, -5, 1), P(5, -5, 1), P(0, 8, 1)}, {0, 1, 2});
  EXPECT_EQ(ObbStripMeshQuery(box, face.mesh, nullptr, nullptr, 0), 0);
  Mesh lowered({P(-5, -5, 0.999f), P(5, -5, 0.999f), P(0, 8, 0.999f)}, {0, 1, 2});
  EXPECT_EQ(ObbStripMeshQuery(box, lowered.mesh, nullptr, nullptr, 0), 1);
  // A rotated box sees the points in its own frame.
  const float c45 = 0.70710678f;
  const KtObb turned{P(2, 0.1f, 0.1f), {{c45, c45, 0, 0}, {-c45, c45, 0, 0}, {0, 0, 1, 0}}, P(0, 0, 0)};
  Mesh diagonal({P(1.3f, 1.3f, 0), P(6, 6, 0.05f)}, {0, 1});
  EXPECT_EQ(ObbStripMeshQuery(turned, diagonal.mesh, nullptr, nullptr, 0), 1);
  EXPECT_EQ(ObbStripMeshQuery(UnitBox(), diagonal.mesh, nullptr, nullptr, 0), 0);
}

TEST(StripMesh, ThickOrientedBoxGrowsTheBoxByTheRadius) {
  const KtObb box = UnitBox();
  const float rho = 0.5f;
  // Wholly beyond h.x + rho along the first axis.
  Mesh beyond({P(1.6f, -2, -2), P(1.6f, 2, -2), P(1.6f, 0, 3), P(3, 0, 0)}, {0, 1, 2, 3}, rho);
  EXPECT_EQ(ObbThickStripMeshQuery(box, beyond.thick, nullptr, nullptr, 0), 0);
  // A large triangle parallel to the face z = 1 at rho / 2 outside, corners beyond the box.
  Mesh parallel({P(-5, -5, 1.25f), P(5, -5, 1.25f), P(0, 8, 1.25f)}, {0, 1, 2}, rho);
  EXPECT_EQ(ObbStripMeshQuery(box, parallel.mesh, nullptr, nullptr, 0), 0);
  Recorder r;
  EXPECT_EQ(ObbThickStripMeshQuery(box, parallel.thick, &r, nullptr, 0), 0);
  EXPECT_EQ(r.Positions(), (std::vector<int32_t>{0}));
  // A corner within rho of a face, in the slab grown along that face's axis.
  Mesh near({P(1.4f, 0, 0), P(9, 9, 9)}, {0, 1}, rho);
  EXPECT_EQ(ObbThickStripMeshQuery(box, near.thick, nullptr, nullptr, 0), 1);
}

// Random triangles: the box strip walk answers as the triangle-box test,
// away from the ties of their margins.
TEST(StripMesh, OrientedBoxAgreesWithTheTriangleBoxTest) {
  std::mt19937 random(84);
  std::uniform_real_distribution<float> u(-2.0f, 2.0f);
  int touching = 0;
  for (int n = 0; n < 400; ++n) {
    KtVector axis0{u(random), u(random), u(random), 0};
    KtVector axis1{u(random), u(random), u(random), 0};
    // Gram-Schmidt for an orthonormal frame.
    const auto normalize = [](KtVector v) {
      const float l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
      return KtVector{v.x / l, v.y / l, v.z / l, 0};
    };
    axis0 = normalize(axis0);
    const float d = axis1.x * axis0.x + axis1.y * axis0.y + axis1.z * axis0.z;
    axis1 = normalize(KtVector{axis1.x - d * axis0.x, axis1.y - d * axis0.y, axis1.z - d * axis0.z, 0});
    const KtVector axis2{axis0.y * axis1.z - axis0.z * axis1.y, axis0.z * axis1.x - axis0.x * axis1.z,
                         axis0.x * axis1.y - axis0.y * axis1.x, 0};
    const KtObb box{P(0.2f + std::fabs(u(random)) * 0.5f, 0.2f + std::fabs(u(random)) * 0.5f, 0.3f),
                    {axis0, axis1, axis2},
                    P(u(random) * 0.3f, u(random) * 0.3f, u(random) * 0.3f)};
    Mesh m({P(u(random), u(random), u(random)), P(u(random), u(random), u(random)), P(u(random), u(random), u(random))},
           {0, 1, 2});
    KtTriangle t;
    MakeTriangle(&t, m.points[0], m.points[1], m.points[2]);
    const int32_t expected = TriangleObbOverlap(t, box);
    touching += expected;
    EXPECT_EQ(ObbStripMeshQuery(box, m.mesh, nullptr, nullptr, 0), expected) << "case " << n;
  }
  EXPECT_GT(touching, 40);
  EXPECT_LT(touching, 360);
}

TEST(StripMesh, ElementHelpersStayInsideTheList) {
  // 0-1-2 a triangle; 3, 4, 5 distinct on one line; 6 = 7 a collapsed pair.
  Mesh m({P(0, 0, 0), P(1, 0, 0), P(0, 1, 0), P(0, 0, 1), P(0, 0, 2), P(0, 0, 3), P(4, 4, 4), P(4, 4, 4)},
         {0, 1, 2, M, 3, 4, 5, M, 6, 7, 2, M, 1, 2});
  struct Case {
    int32_t s;
    int32_t triangle, edge;
    int32_t segment_ok;
    KtVector a, b;  // the edge segment when written
  };
  const Case cases[] = {
      {0, 1, 0, 1, P(0, 0, 0), P(1, 0, 0)},
      {1, 0, 1, 1, P(1, 0, 0), P(0, 1, 0)},  // ends at a marker: its two points
      {2, 0, 0, 1, P(0, 1, 0), P(0, 1, 0)},  // a strip's last point: no edge of its own
      {3, 0, 0, 0, {}, {}},                  // a marker names no element
      {4, 0, 0, 1, P(0, 0, 1), P(0, 0, 2)},  // collinear, distinct: neither
      {8, 0, 1, 1, P(4, 4, 4), P(0, 1, 0)},  // 6 = 7 collapses onto the edge 7-2
      {12, 0, 1, 1, P(1, 0, 0), P(0, 1, 0)},
      {13, 0, 0, 1, P(0, 1, 0), P(0, 1, 0)},  // the list's last index
      {14, 0, 0, 0, {}, {}},                  // past the count
      {-1, 0, 0, 0, {}, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StripTriangleValid(m.mesh, c.s), c.triangle) << "s " << c.s;
    EXPECT_EQ(StripEdgeValid(m.mesh, c.s), c.edge) << "s " << c.s;
    KtSegment segment{P(-9, -9, -9), P(-9, -9, -9)};
    EXPECT_EQ(StripEdgeSegment(&segment, m.mesh, c.s), c.segment_ok) << "s " << c.s;
    if (c.segment_ok) {
      EXPECT_TRUE(VectorEqual(segment.point0, c.a) && VectorEqual(segment.point1, c.b)) << "s " << c.s;
    } else {
      EXPECT_EQ(segment.point0.x, -9.0f) << "nothing written at s " << c.s;
    }
  }
  KtTriangle t{};
  EXPECT_EQ(StripTriangle(&t, m.mesh, 0), 1);
  EXPECT_FLOAT_EQ(t.normal.z, 1.0f);
  t.corner0.x = -9.0f;
  EXPECT_EQ(StripTriangle(&t, m.mesh, 12), 0);
  EXPECT_EQ(t.corner0.x, -9.0f) << "two indices left: nothing written";
  KtThickTriangle thick{};
  EXPECT_EQ(StripThickTriangle(&thick, m.thick, 0), 1);
  KtSphere sphere{};
  EXPECT_EQ(StripPointSphere(&sphere, m.thick, 14), 0);
  m.thick.radius = 0.5f;
  EXPECT_EQ(StripPointSphere(&sphere, m.thick, 6), 1);
  EXPECT_EQ(sphere.centre.z, 3.0f);
  EXPECT_EQ(sphere.radius, 0.5f);
  KtCapsule capsule{};
  EXPECT_EQ(StripEdgeCapsule(&capsule, m.thick, 8), 1);
  EXPECT_EQ(capsule.point1.y, 1.0f);
  EXPECT_EQ(capsule.radius, 0.5f);
}

TEST(StripMesh, ThickRecordBuildersAddTheRadius) {
  Mesh m({P(0, 0, 0), P(1, 2, 3)}, {0, 1}, 0.25f);
  KtThickStripMesh grown;
  InflateThickStripMesh(&grown, m.thick, 0.5f);
  EXPECT_EQ(grown.radius, 0.75f);
  EXPECT_EQ(grown.bounds.minimum.x, -0.5f);
  EXPECT_EQ(grown.bounds.maximum.z, 3.5f);
  EXPECT_EQ(grown.bounds.maximum.w, 1.0f);
  EXPECT_EQ(grown.indices, m.thick.indices) << "the lists are shared";
  KtThickTriangle t;
  EXPECT_EQ(MakeThickTriangle(&t, P(0, 0, 0), P(1, 0, 0), P(2, 0, 0), 0.5f), 0);
  EXPECT_EQ(t.radius, 0.5f);
  EXPECT_EQ(MakeThickTriangle(&t, P(0, 0, 0), P(0, 1, 0), P(0, 0, 1), 0.5f), 1);
  EXPECT_FLOAT_EQ(t.normal.x, 1.0f);
  KtThickTriangle more;
  InflateThickTriangle(&more, t, 0.25f);
  EXPECT_EQ(more.radius, 0.75f);
  EXPECT_EQ(more.normal.x, t.normal.x);
}

struct PairRecorder : KtMeshQueryCallback {
  std::vector<std::pair<int32_t, int32_t>> pairs;  // element, other element
  const KtVector* points = nullptr;                // of the reported mesh (a thick mesh's strips are a view of it)
  const KtTransform* placement = nullptr;
  int32_t stop_at = 0;
  int32_t OnElement(const KtStripMesh& m, int32_t element, const KtTransform* p, KtCollisionTreeNode*, int32_t,
                    int32_t other) override {
    pairs.emplace_back(element, other);
    points = m.points;
    placement = p;
    return stop_at != 0 && int32_t(pairs.size()) == stop_at ? 1 : 0;
  }
};

// Triangle pairs of two meshes by brute force, the first mesh's outer.
std::vector<std::pair<int32_t, int32_t>> BrutePairs(const Mesh& first, const Mesh& second, float radius) {
  std::vector<std::pair<int32_t, int32_t>> out;
  const auto triangle = [](const Mesh& m, int32_t s, KtTriangle* t) {
    return StripTriangleValid(m.mesh, s) ? (StripTriangle(t, m.mesh, s), true) : false;
  };
  for (int32_t p = 0; p < first.mesh.index_count; ++p) {
    KtTriangle a;
    if (!triangle(first, p, &a)) continue;
    for (int32_t q = 0; q < second.mesh.index_count; ++q) {
      KtTriangle b;
      if (!triangle(second, q, &b)) continue;
      const bool hit = radius > 0.0f ? TriangleThickTriangleOverlap(
                                           a, KtThickTriangle{b.corner0, b.corner1, b.corner2, b.normal, radius})
                                     : TriangleTriangleOverlap(a, b);
      if (hit) out.emplace_back(p, q);
    }
  }
  return out;
}

TEST(StripMesh, MeshPairsReportEveryOverlappingTrianglePair) {
  // A floor strip over x 0..4 at z = 0 and an upright strip crossing it along y = 0.5.
  Mesh floor({P(0, 0, 0), P(0, 1, 0), P(1, 0, 0), P(1, 1, 0), P(2, 0, 0), P(2, 1, 0), P(3, 0, 0), P(3, 1, 0)},
             {0, 1, 2, 3, 4, 5, M, 4, 5, 6, 7});
  Mesh wall({P(0.5f, 0.5f, -1), P(0.5f, 0.5f, 1), P(2.5f, 0.5f, -1), P(2.5f, 0.5f, 1)}, {0, 1, 2, 3});
  const auto expected = BrutePairs(wall, floor, 0.0f);
  ASSERT_GE(expected.size(), 3u);
  PairRecorder r;
  EXPECT_EQ(StripMeshStripMeshQuery(floor.mesh, wall.mesh, &r, nullptr, 4), 0);
  EXPECT_EQ(r.pairs, expected) << "the query mesh's element first";
  EXPECT_EQ(r.points, wall.points.data());
  EXPECT_EQ(r.placement, nullptr);
  EXPECT_EQ(StripMeshStripMeshQuery(floor.mesh, wall.mesh, nullptr, nullptr, 4), 1);
  PairRecorder first;
  first.stop_at = 1;
  EXPECT_EQ(StripMeshStripMeshQuery(floor.mesh, wall.mesh, &first, nullptr, 4), 1);
  EXPECT_EQ(first.pairs.size(), 1u);
  // Stale bounds apart: nothing looked at.
  Mesh away = wall;
  away.mesh = KtStripMesh{KtAabb{P(50, 50, 50), P(51, 51, 51)}, 4, wall.indices.data(), wall.points.data()};
  EXPECT_EQ(StripMeshStripMeshQuery(floor.mesh, away.mesh, nullptr, nullptr, 4), 0);
  // Placed: the floor given in its own frame, turned a quarter about z and moved.
  const KtTransform placement{{0, 1, 0, 0}, {-1, 0, 0, 0}, {0, 0, 1, 0}, {3, -1, 0, 1}};
  std::vector<KtVector> local;
  for (const KtVector& p : floor.points) local.push_back(P(p.y + 1.0f, 3.0f - p.x, p.z));  // the inverse
  Mesh floor_local(local, floor.indices);
  PairRecorder placed;
  EXPECT_EQ(StripMeshStripMeshQueryPlaced(wall.mesh, placement, floor_local.mesh, &placed, nullptr, 4), 0);
  EXPECT_EQ(placed.pairs, expected);
  EXPECT_EQ(placed.placement, &placement);
}

TEST(StripMesh, ThickMeshPairsAddTheRadii) {
  Mesh floor({P(0, 0, 0), P(0, 1, 0), P(1, 0, 0), P(1, 1, 0)}, {0, 1, 2, 3}, 0.15f);
  Mesh above({P(0.2f, 0.2f, 0.2f), P(0.2f, 0.8f, 0.2f), P(0.8f, 0.2f, 0.2f)}, {0, 1, 2}, 0.1f);
  EXPECT_EQ(StripMeshStripMeshQuery(floor.mesh, above.mesh, nullptr, nullptr, 0), 0);
  EXPECT_EQ(StripMeshThickStripMeshQuery(above.mesh, floor.thick, nullptr, nullptr, 0), 0) << "0.2 apart, radius 0.15";
  PairRecorder r;
  EXPECT_EQ(ThickStripMeshThickStripMeshQuery(floor.thick, above.thick, &r, nullptr, 0), 0);
  // The query mesh's element first: above has one triangle (0), the floor two.
  std::vector<std::pair<int32_t, int32_t>> swapped;
  for (const auto& [p, q] : BrutePairs(floor, above, 0.25f)) swapped.emplace_back(q, p);
  ASSERT_FALSE(swapped.empty());
  EXPECT_EQ(r.pairs, swapped);
  EXPECT_EQ(r.points, above.points.data());
  floor.thick.radius = 0.25f;
  PairRecorder s;
  EXPECT_EQ(StripMeshThickStripMeshQuery(above.mesh, floor.thick, &s, nullptr, 0), 0);
  EXPECT_EQ(s.pairs, BrutePairs(above, floor, 0.25f));
  const KtTransform identity{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
  EXPECT_EQ(StripMeshThickStripMeshQueryPlaced(above.mesh, identity, floor.thick, nullptr, nullptr, 0), 1);
  floor.thick.radius = 0.05f;
  EXPECT_EQ(ThickStripMeshThickStripMeshQueryPlaced(above.thick, identity, floor.thick, nullptr, nullptr, 0), 0)
      << "0.2 apart, radii 0.1 + 0.05";
}

}  // namespace strip_mesh_query_cases
