// The narrow phase of capsules, spheres, segments and rays against strip
// meshes: the edge cases of each walk as tables, and random strips against
// distances and crossings worked out here in double precision.
#include "collision/world/narrow_phase/strip_mesh_narrow_phase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "collision/world/narrow_phase/narrow_phase_reports.h"
#include "collision/world/tree_query.h"
#include "world_points.h"

namespace {

using world_points::D;
using world_points::P;

constexpr uint16_t M = StripRestartIndex;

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

struct Recorder : KtTreeQueryCallback {
  std::vector<int32_t> positions;
  std::vector<KtTreeQueryShape> shapes;
  std::vector<float> sphere_radii;  // read while the reported record lives
  int32_t stop_at = 0;
  int32_t OnEntry(const KtTreeQueryShape& q, KtCollisionTreeNode*, int32_t, int32_t position) override {
    positions.push_back(position);
    shapes.push_back(q);
    if (q.Sphere() != nullptr) sphere_radii.push_back(q.Sphere()->sphere.radius);
    return stop_at != 0 && int32_t(positions.size()) == stop_at ? 1 : 0;
  }
};

// A floor strip in y = 0 (normals -y): triangles at 0, 1, 2, 3.
std::vector<KtVector> FloorPoints() {
  return {P(0, 0, 0), P(2, 0, 0), P(0, 0, 2), P(2, 0, 2), P(0, 0, 4), P(2, 0, 4)};
}
const std::vector<uint16_t> kFloor = {0, 1, 2, 3, 4, 5};

KtCapsuleQuery CapsuleQuery(const KtVector& p0, const KtVector& p1, float r) {
  KtCapsuleQuery q;
  MakeCapsuleQuery(&q, KtCapsule{p0, p1, r}, nullptr);
  return q;
}

KtSphereQuery SphereQuery(const KtVector& c, float r) {
  KtSphereQuery q;
  MakeSphereQuery(&q, KtSphere{c, r}, nullptr);
  return q;
}

TEST(CapsuleStripMesh, EdgeCasesReportEachTouchingTriangleOnce) {
  struct Case {
    const char* what;
    std::vector<uint16_t> indices;
    KtVector p0, p1;
    float r;
    int32_t stop_at;
    int32_t result;
    std::vector<int32_t> reports;
  };
  const Case cases[] = {
      {"a point at exactly r does not touch", kFloor, P(-1, 0, 0), P(-1, 0, 0), 1.0f, 0, 0, {}},
      {"a face at exactly r does not touch", kFloor, P(0.5f, 1, 0.5f), P(0.5f, 3, 0.5f), 1.0f, 0, 0, {}},
      {"just inside r: the one triangle of point 0", kFloor, P(-1, 0, 0), P(-1, 0, 0), 1.001f, 0, 0, {0}},
      {"p0 = p1 is a sphere over a face", kFloor, P(0.5f, 0.5f, 0.5f), P(0.5f, 0.5f, 0.5f), 0.6f, 0, 0, {0}},
      {"a shared point reports its three triangles once", kFloor, P(0, 0.05f, 2), P(0, 0.05f, 2), 0.1f, 0, 0,
       {0, 1, 2}},
      {"the report that stops ends the walk", kFloor, P(0, 0.05f, 2), P(0, 0.05f, 2), 0.1f, 2, 1, {0, 1}},
      {"a shared edge reports its two triangles", kFloor, P(1, 0.05f, 1), P(1, 0.05f, 1), 0.1f, 0, 0, {0, 1}},
      {"the segment crossing a face", kFloor, P(1.5f, 1, 3.2f), P(1.5f, -1, 3.2f), 0.01f, 0, 0, {3}},
      {"a strip of one index reports its position", {4}, P(0, 0, 4), P(0, 1, 4), 0.5f, 0, 0, {0}},
      {"a strip of two indices reports its position", {0, 1}, P(1, 0.1f, 0), P(1, 1, 0), 0.2f, 0, 0,
       {0}},
      {"strips after a marker at their positions", {0, 1, M, 4, 5, 2}, P(0, 0.05f, 2), P(0, 0.05f, 2), 0.1f, 0, 0,
       {3}},
      {"an empty list", {}, P(0, 0, 0), P(0, 1, 0), 5.0f, 0, 0, {}},
  };
  for (const Case& c : cases) {
    Mesh m(FloorPoints(), c.indices);
    Recorder r;
    r.stop_at = c.stop_at;
    const KtCapsuleQuery q = CapsuleQuery(c.p0, c.p1, c.r);
    EXPECT_EQ(CapsuleStripMeshReport(q, m.mesh, &r, nullptr, 0), c.result) << c.what;
    EXPECT_EQ(r.positions, c.reports) << c.what;
    EXPECT_EQ(CapsuleStripMeshOverlap(q.capsule, m.mesh), c.reports.empty() ? 0 : 1) << c.what;
    for (const KtTreeQueryShape& s : r.shapes) EXPECT_EQ(s.Capsule(), &q) << c.what;
  }
}

TEST(CapsuleStripMesh, ShortEdgesAreLeftToTheirPoints) {
  // An edge of squared length below 2^-16 is no edge: a capsule crossing its
  // middle further than r from both ends meets nothing.
  Mesh m({P(0, 0, 0), P(0.003f, 0, 0)}, {0, 1});
  const KtCapsuleQuery q = CapsuleQuery(P(0.0015f, 0.001f, -1), P(0.0015f, 0.001f, 1), 0.0012f);
  Recorder r;
  EXPECT_EQ(CapsuleStripMeshReport(q, m.mesh, &r, nullptr, 0), 0);
  EXPECT_TRUE(r.positions.empty());
  Mesh longer({P(0, 0, 0), P(0.1f, 0, 0)}, {0, 1});
  const KtCapsuleQuery across = CapsuleQuery(P(0.05f, 0.001f, -1), P(0.05f, 0.001f, 1), 0.0012f);
  EXPECT_EQ(CapsuleStripMeshOverlap(across.capsule, longer.mesh), 1);
}

TEST(SphereStripMesh, EdgeCasesAndTheEntryForms) {
  struct Case {
    const char* what;
    KtVector c;
    float r;
    std::vector<int32_t> reports;
  };
  const Case cases[] = {
      {"a point exactly on the sphere", P(-1, 0, 0), 1.0f, {}},
      {"a face exactly r away", P(0.5f, 1, 0.5f), 1.0f, {}},
      {"over a face", P(0.5f, 0.5f, 0.5f), 0.6f, {0}},
      {"a shared point, three triangles once", P(0, 0.05f, 2), 0.1f, {0, 1, 2}},
      {"a shared edge, two triangles", P(1, 0.05f, 1), 0.1f, {0, 1}},
      {"the closing edge of the last triangle", P(2.05f, 0.05f, 3), 0.1f, {3}},
      {"the strip's last edge", P(1, 0.05f, 4), 0.1f, {3}},
      {"the first edge of the strip", P(1, 0.05f, 0), 0.1f, {0}},
  };
  Mesh m(FloorPoints(), kFloor);
  for (const Case& c : cases) {
    Recorder r;
    const KtSphereQuery q = SphereQuery(c.c, c.r);
    EXPECT_EQ(SphereStripMeshReport(q, m.mesh, &r, nullptr, 0), 0) << c.what;
    EXPECT_EQ(r.positions, c.reports) << c.what;
    EXPECT_EQ(SphereStripMeshOverlap(q.sphere, m.mesh), c.reports.empty() ? 0 : 1) << c.what;
    EXPECT_EQ(SphereVsStripMesh(q, m.mesh, nullptr, nullptr, 0), c.reports.empty() ? 0 : 1) << c.what;
  }
  // The bounds first: a centre exactly r from (stale) bounds walks nothing.
  Mesh stale(FloorPoints(), kFloor);
  stale.mesh.bounds = KtAabb{P(0, 2, 0), P(2, 3, 4)};
  Recorder none;
  EXPECT_EQ(SphereVsStripMesh(SphereQuery(P(1, 1, 1), 1.0f), stale.mesh, &none, nullptr, 0), 0);
  EXPECT_TRUE(none.positions.empty());
  // The thick form reports a copy whose radius carries the mesh's.
  Mesh thick(FloorPoints(), kFloor, 0.5f);
  Recorder grown;
  const KtSphereQuery q = SphereQuery(P(1.5f, 0.7f, 3.5f), 0.25f);
  EXPECT_EQ(SphereVsThickStripMesh(q, thick.thick, &grown, nullptr, 0), 0);
  EXPECT_EQ(grown.positions, (std::vector<int32_t>{3}));
  ASSERT_EQ(grown.sphere_radii.size(), 1u);
  EXPECT_FLOAT_EQ(grown.sphere_radii[0], 0.75f);
}

TEST(SegmentStripMesh, EndsOnThePlaneAndParallelSegments) {
  // The floor's normals point down (-y).
  struct Case {
    const char* what;
    KtVector p0, p1;
    int32_t hit;
  };
  const Case cases[] = {
      {"start on the plane heading along the normal", P(0.5f, 0, 0.5f), P(0.5f, -1, 0.5f), 1},
      {"start on the plane heading against it", P(0.5f, 0, 0.5f), P(0.5f, 1, 0.5f), 0},
      {"end on the plane heading against the normal", P(0.5f, -1, 0.5f), P(0.5f, 0, 0.5f), 1},
      {"end on the plane heading along it", P(0.5f, 1, 0.5f), P(0.5f, 0, 0.5f), 0},
      {"lying in the plane", P(-1, 0, 0.5f), P(3, 0, 0.5f), 0},
      {"short of the plane", P(0.5f, 2, 0.5f), P(0.5f, 1, 0.5f), 0},
  };
  Mesh m(FloorPoints(), {0, 1, 2});
  for (const Case& c : cases) {
    KtSegmentQuery q;
    MakeSegmentQuery(&q, KtSegment{c.p0, c.p1}, nullptr);
    Recorder r;
    EXPECT_EQ(SegmentStripMeshOverlap(q.segment, m.mesh), c.hit) << c.what;
    EXPECT_EQ(SegmentStripMeshReport(q, m.mesh, &r, nullptr, 0), 0) << c.what;
    EXPECT_EQ(r.positions.size(), size_t(c.hit)) << c.what;
  }
}

TEST(RayStripMesh, OriginsOnThePlaneTheProbeAndTheThickForm) {
  Mesh m(FloorPoints(), kFloor);
  struct Case {
    const char* what;
    KtRay ray;
    std::vector<int32_t> reports;
  };
  const Case cases[] = {
      {"straight down", KtRay{P(1.5f, 3, 3.5f), D(0, -1, 0)}, {3}},
      {"an origin on the plane", KtRay{P(0.5f, 0, 0.5f), D(0, -1, 0)}, {}},
      {"a triangle behind the origin", KtRay{P(0.5f, -1, 0.5f), D(0, -1, 0)}, {}},
      {"just inside the probe", KtRay{P(0.5f, 131000, 0.5f), D(0, -1, 0)}, {0}},
      {"past the probe", KtRay{P(0.5f, 140000, 0.5f), D(0, -1, 0)}, {}},
      {"a longer direction reaches further", KtRay{P(0.5f, 140000, 0.5f), D(0, -2, 0)}, {0}},
      {"parallel in the plane: the in-plane test", KtRay{P(-1, 0, 0.5f), D(1, 0, 0)}, {0, 1}},
  };
  for (const Case& c : cases) {
    Recorder r;
    EXPECT_EQ(RayVsStripMesh(c.ray, m.mesh, &r, nullptr, 0), 0) << c.what;
    EXPECT_EQ(r.positions, c.reports) << c.what;
    EXPECT_EQ(RayVsStripMesh(c.ray, m.mesh, nullptr, nullptr, 0), c.reports.empty() ? 0 : 1) << c.what;
  }
  // Bounds misses answer 0 before any triangle is read.
  Mesh stale(FloorPoints(), kFloor, 0.25f);
  stale.mesh.bounds = stale.thick.bounds = KtAabb{P(10, 0, 0), P(11, 1, 1)};
  const KtRay down{P(1.5f, 3, 3.5f), D(0, -1, 0)};
  EXPECT_EQ(RayVsStripMesh(down, stale.mesh, nullptr, nullptr, 0), 0);
  EXPECT_EQ(RayVsThickStripMesh(down, stale.thick, nullptr, nullptr, 0), 0);
  // The thick form reports the ray, not the capsule it tests.
  Mesh thick(FloorPoints(), kFloor, 0.25f);
  const KtRay beside{P(2.1f, 3, 2), D(0, -1, 0)};
  Recorder r;
  EXPECT_EQ(RayVsThickStripMesh(beside, thick.thick, &r, nullptr, 0), 0);
  EXPECT_EQ(r.positions, (std::vector<int32_t>{1, 2, 3}));
  for (const KtTreeQueryShape& s : r.shapes) EXPECT_EQ(s.Ray(), &beside);
  EXPECT_EQ(RayVsStripMesh(beside, thick.mesh, nullptr, nullptr, 0), 0);
}

TEST(RayHitStripMesh, NearestHitsTiesAndSlabs) {
  struct Case {
    const char* what;
    std::vector<uint16_t> indices;
    float radius;  // < 0: the thin test
    KtRay ray;
    int32_t hit;
    float t;
    int32_t position;
  };
  const KtRay down{P(1.5f, 3, 3.5f), D(0, -1, 0)};
  const Case cases[] = {
      {"thin: straight down", kFloor, -1, down, 1, 3.0f, 3},
      {"thin: behind the origin", kFloor, -1, KtRay{P(1.5f, -1, 3.5f), D(0, -1, 0)}, 0, 0, 0},
      {"thin: from below, the other face", kFloor, -1, KtRay{P(0.5f, -2, 0.5f), D(0, 1, 0)}, 1, 2.0f, 0},
      {"thin: an origin on the plane", kFloor, -1, KtRay{P(0.5f, 0, 0.5f), D(0, -1, 0)}, 0, 0, 0},
      {"thin: far along the probe", kFloor, -1, KtRay{P(0.5f, 100000, 0.5f), D(0, -1, 0)}, 1, 100000.0f, 0},
      {"thin: past the probe", kFloor, -1, KtRay{P(0.5f, 140000, 0.5f), D(0, -1, 0)}, 0, 0, 0},
      {"thin: a tie keeps the earlier triangle", {0, 1, 2, M, 0, 1, 2}, -1, KtRay{P(0.5f, 1, 0.5f), D(0, -1, 0)}, 1,
       1.0f, 0},
      {"thick: the face slab's outer face", kFloor, 0.5f, down, 1, 2.5f, 3},
      {"thick: inside a face slab", kFloor, 0.5f, KtRay{P(0.5f, 0.2f, 0.5f), D(0, -1, 0)}, 1, 0.0f, 0},
      {"thick: inside a point sphere", {0, 1}, 0.5f, KtRay{P(-0.2f, 0.1f, 0), D(-1, 0, 0)}, 1, 0.0f, 0},
      {"thick: inside an edge cylinder", {0, 1}, 0.5f, KtRay{P(1, 0.3f, 0), D(0, 1, 0)}, 1, 0.0f, 0},
      {"thick: a point sphere behind the origin", {0}, 0.5f, KtRay{P(-1, 0, 0), D(-1, 0, 0)}, 0, 0, 0},
      {"thick: a point sphere ahead", {0}, 0.5f, KtRay{P(-2, 0, 0), D(1, 0, 0)}, 1, 1.5f, 0},
      {"thick: an edge cylinder ahead", {0, 1}, 0.5f, KtRay{P(1, 3, 0), D(0, -1, 0)}, 1, 2.5f, 0},
      {"thick: an oblique ray meets the offset face where it is", kFloor, 0.5f,
       KtRay{P(0.5f, 2, 1), D(0, -0.6f, 0.8f)}, 1, 2.5f, 2},
      {"thick: beyond an edge's middle, within r of the plane, is outside", {0, 1, 2}, 0.5f,
       KtRay{P(1.8f, 0.1f, 1.8f), D(0, 1, 0)}, 0, 0, 0},
  };
  for (const Case& c : cases) {
    Mesh m(FloorPoints(), c.indices, std::max(c.radius, 0.0f));
    float t = -7.0f;
    int32_t position = -7;
    const int32_t hit = c.radius < 0 ? RayHitStripMesh(c.ray, m.mesh, &t, &position)
                                     : RayHitThickStripMesh(c.ray, m.thick, &t, &position);
    EXPECT_EQ(hit, c.hit) << c.what;
    if (c.hit == 0) {
      EXPECT_EQ(t, -7.0f) << c.what << ": nothing written";
      continue;
    }
    EXPECT_NEAR(t, c.t, 1e-4f) << c.what;
    EXPECT_EQ(position, c.position) << c.what;
  }
  // Inside a later triangle's slab the walk answers that triangle at once,
  // though an earlier one was met further along the ray.
  Mesh two({P(0, 0, 0), P(2, 0, 0), P(0, 0, 2), P(-5, -3, -5), P(5, -3, -5), P(0, -3, 5)}, {3, 4, 5, M, 0, 1, 2},
           0.5f);
  float t = -1;
  int32_t position = -1;
  ASSERT_EQ(RayHitThickStripMesh(KtRay{P(0.5f, 0.1f, 0.5f), D(0, -1, 0)}, two.thick, &t, &position), 1);
  EXPECT_EQ(t, 0.0f);
  EXPECT_EQ(position, 4);
}

TEST(RayHitThickStripMesh, AnOriginOnAnEdgeLineIsInsideItsCylinder) {
  // Rounding leaves the squared distance of a point on the edge's line a
  // little below 0 for some points; the root of it must still answer 0.
  const KtVector u = P(0.1f, 0.2f, 0.3f), w = P(1.7f, 2.9f, -0.4f);
  Mesh m({u, w}, {0, 1}, 0.25f);
  int negatives = 0;
  for (int i = 1; i < 200; ++i) {
    const float s = float(i) / 200.0f;
    const KtVector o = P(u.x + s * (w.x - u.x), u.y + s * (w.y - u.y), u.z + s * (w.z - u.z));
    const KtVector mu{u.x - o.x, u.y - o.y, u.z - o.z, 0}, e{w.x - u.x, w.y - u.y, w.z - u.z, 0};
    const float ee = e.x * e.x + e.y * e.y + e.z * e.z, em = e.x * mu.x + e.y * mu.y + e.z * mu.z;
    if (mu.x * mu.x + mu.y * mu.y + mu.z * mu.z - em * em / ee < 0.0f) ++negatives;
    float t = -1;
    int32_t position = -1;
    ASSERT_EQ(RayHitThickStripMesh(KtRay{o, D(0, 0, 1)}, m.thick, &t, &position), 1) << i;
    EXPECT_EQ(t, 0.0f) << i;
  }
  EXPECT_GT(negatives, 0) << "no point of the line showed the rounding";
}

// What every reporting test shares: with a callback that never stops it
// answers 0 whatever it reported; a report that stops answers 1 after
// exactly the reports before it and that one; an empty list reports
// nothing; a marker at the list's end changes nothing.
TEST(StripMeshNarrowPhase, EveryReportingTestStopsAtTheReportThatAsks) {
  const KtCapsuleQuery capsule = CapsuleQuery(P(-0.5f, 0.1f, 1.0f), P(2.5f, 0.1f, 3.0f), 0.3f);
  const KtSphereQuery sphere = SphereQuery(P(1, 0.2f, 2), 1.2f);
  KtSegmentQuery segment;
  // A segment crosses the floor's plane once: one triangle.
  MakeSegmentQuery(&segment, KtSegment{P(1.5f, 1, 3.5f), P(1.5f, -1, 3.5f)}, nullptr);
  const KtRay ray{P(-1, 0, 0.5f), D(1, 0, 0.75f)};
  struct Test {
    const char* name;
    size_t least;  // reports of the whole walk
    std::function<int32_t(const KtStripMesh&, ShapeReportFn*)> run;
  } tests[] = {
      {"CapsuleStripMeshReport", 3,
       [&](const KtStripMesh& m, ShapeReportFn* cb) { return CapsuleStripMeshReport(capsule, m, cb, nullptr, 0); }},
      {"SphereStripMeshReport", 3,
       [&](const KtStripMesh& m, ShapeReportFn* cb) { return SphereStripMeshReport(sphere, m, cb, nullptr, 0); }},
      {"SegmentStripMeshReport", 1,
       [&](const KtStripMesh& m, ShapeReportFn* cb) { return SegmentStripMeshReport(segment, m, cb, nullptr, 0); }},
      {"RayVsStripMesh", 2,
       [&](const KtStripMesh& m, ShapeReportFn* cb) { return RayVsStripMesh(ray, m, cb, nullptr, 0); }},
  };
  std::vector<uint16_t> marked = kFloor;
  marked.push_back(M);
  for (const Test& t : tests) {
    Mesh m(FloorPoints(), kFloor);
    Recorder all;
    EXPECT_EQ(t.run(m.mesh, &all), 0) << t.name;
    ASSERT_GE(all.positions.size(), t.least) << t.name;
    for (size_t k = 1; k <= all.positions.size(); ++k) {
      Recorder stopping;
      stopping.stop_at = int32_t(k);
      EXPECT_EQ(t.run(m.mesh, &stopping), 1) << t.name << " stopping at report " << k;
      EXPECT_EQ(stopping.positions, std::vector<int32_t>(all.positions.begin(), all.positions.begin() + k))
          << t.name << " stopping at report " << k;
    }
    Mesh with_end(FloorPoints(), marked);
    Recorder ended;
    EXPECT_EQ(t.run(with_end.mesh, &ended), 0) << t.name;
    EXPECT_EQ(ended.positions, all.positions) << t.name << ": a marker at the end";
    Mesh empty(FloorPoints(), {});
    Recorder none;
    EXPECT_EQ(t.run(empty.mesh, &none), 0) << t.name;
    EXPECT_EQ(t.run(empty.mesh, nullptr), 0) << t.name;
    EXPECT_TRUE(none.positions.empty()) << t.name;
    // Without a callback the first touch answers 1.
    EXPECT_EQ(t.run(m.mesh, nullptr), 1) << t.name;
  }
}

// What the forwarder passes on: its stored shape for a shape report (the
// cell, entry and position kept); for a mesh-pair report its stored mesh and
// second pointer with the two positions changed places. A stop passes back.
TEST(StripMeshNarrowPhase, TheForwarderReportsTheStoredShapeAndSwapsMeshPairs) {
  struct MeshRecorder : MeshPairReportFn {
    struct Report {
      const KtStripMesh* mesh;
      int32_t a;
      const KtTransform* second;
      int32_t entry;
      int32_t b;
    };
    std::vector<Report> reports;
    int32_t answer = 0;
    int32_t OnElement(const KtStripMesh& mesh, int32_t a, const KtTransform* second, KtCollisionTreeNode*,
                      int32_t entry, int32_t b) override {
      reports.push_back({&mesh, a, second, entry, b});
      return answer;
    }
  };
  const KtRay own{P(0, 1, 0), D(0, -1, 0)};
  const KtTreeQueryShape stored{KtTreeQueryShape::kRay, &own};
  const KtSphere derived{P(0, 0, 0), 1.0f};
  Recorder shapes;
  ReportForwarder forward(&shapes, stored);
  KtCollisionTreeNode cell{};
  EXPECT_EQ(forward.OnEntry(KtTreeQueryShape{KtTreeQueryShape::kSphere, &derived}, &cell, 3, 7), 0);
  ASSERT_EQ(shapes.shapes.size(), 1u);
  EXPECT_EQ(shapes.shapes[0].Ray(), &own);
  EXPECT_EQ(shapes.positions, std::vector<int32_t>{7});
  shapes.stop_at = 2;
  EXPECT_EQ(forward.OnEntry(KtTreeQueryShape{KtTreeQueryShape::kSphere, &derived}, &cell, 3, 8), 1);
  EXPECT_EQ(forward.reported, 2);
  EXPECT_EQ(forward.OnElement(Mesh(FloorPoints(), kFloor).mesh, 1, nullptr, &cell, 0, 2), 0)
      << "a shape forwarder passes no mesh pairs";

  Mesh a(FloorPoints(), kFloor), other(FloorPoints(), kFloor);
  const KtTransform matrix{D(1, 0, 0), D(0, 1, 0), D(0, 0, 1), P(0, 0, 5)};
  MeshRecorder pairs;
  ReportForwarder swap(&pairs, a.mesh, &matrix);
  EXPECT_EQ(ForwardMeshPairSwapped(swap, other.mesh, 1, nullptr, &cell, 4, 3), 0);
  pairs.answer = 1;
  EXPECT_EQ(swap.OnElement(other.mesh, 0, nullptr, &cell, 5, 2), 1);
  ASSERT_EQ(pairs.reports.size(), 2u);
  EXPECT_EQ(pairs.reports[0].mesh, &a.mesh);
  EXPECT_EQ(pairs.reports[0].a, 3);
  EXPECT_EQ(pairs.reports[0].b, 1);
  EXPECT_EQ(pairs.reports[0].second, &matrix);
  EXPECT_EQ(pairs.reports[0].entry, 4);
  EXPECT_EQ(pairs.reports[1].a, 2);
  EXPECT_EQ(pairs.reports[1].b, 0);
  EXPECT_EQ(swap.reported, 2);
}

// Double-precision geometry for the random strips.
struct V3 {
  double x, y, z;
};
V3 Of(const KtVector& v) { return {v.x, v.y, v.z}; }
V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 operator*(V3 a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double Dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V3 Cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

double PointSegment2(V3 p, V3 a, V3 b) {
  const V3 e = b - a;
  const double t = std::clamp(Dot(p - a, e) / Dot(e, e), 0.0, 1.0);
  const V3 d = p - (a + e * t);
  return Dot(d, d);
}

double PointTriangle2(V3 p, V3 a, V3 b, V3 c) {
  const V3 n = Cross(b - a, c - a);
  const bool inside = Dot(Cross(b - a, p - a), n) >= 0 && Dot(Cross(c - b, p - b), n) >= 0 &&
                      Dot(Cross(a - c, p - c), n) >= 0;
  if (inside) {
    const double h = Dot(p - a, n);
    return h * h / Dot(n, n);
  }
  return std::min({PointSegment2(p, a, b), PointSegment2(p, b, c), PointSegment2(p, c, a)});
}

double SegmentSegment2(V3 p0, V3 p1, V3 q0, V3 q1) {
  // Sampled minimum refined by the end-point distances: exact enough where
  // the comparisons below keep a margin.
  double best = std::min({PointSegment2(p0, q0, q1), PointSegment2(p1, q0, q1), PointSegment2(q0, p0, p1),
                          PointSegment2(q1, p0, p1)});
  const V3 d1 = p1 - p0, d2 = q1 - q0, r = p0 - q0;
  const double a = Dot(d1, d1), e = Dot(d2, d2), b = Dot(d1, d2), c = Dot(d1, r), f = Dot(d2, r);
  const double den = a * e - b * b;
  if (den > 1e-12) {
    const double s = (b * f - c * e) / den, t = (a * f - b * c) / den;
    if (s > 0 && s < 1 && t > 0 && t < 1) {
      const V3 d = (p0 + d1 * s) - (q0 + d2 * t);
      best = std::min(best, Dot(d, d));
    }
  }
  return best;
}

// The parameter at which the line p + t d crosses the triangle, or -1.
double LineCrossing(V3 p, V3 d, V3 a, V3 b, V3 c) {
  const V3 n = Cross(b - a, c - a);
  const double den = Dot(n, d);
  if (std::fabs(den) < 1e-12) return -1;
  const double t = Dot(n, a - p) / den;
  const V3 x = p + d * t;
  const bool inside = Dot(Cross(b - a, x - a), n) >= 0 && Dot(Cross(c - b, x - b), n) >= 0 &&
                      Dot(Cross(a - c, x - c), n) >= 0;
  return inside ? t : -1;
}

double SegmentTriangle2(V3 p0, V3 p1, V3 a, V3 b, V3 c) {
  const double t = LineCrossing(p0, p1 - p0, a, b, c);
  if (t >= 0 && t <= 1) return 0;
  return std::min({PointTriangle2(p0, a, b, c), PointTriangle2(p1, a, b, c), SegmentSegment2(p0, p1, a, b),
                   SegmentSegment2(p0, p1, b, c), SegmentSegment2(p0, p1, c, a)});
}

struct RandomStrips {
  std::vector<KtVector> points;
  std::vector<uint16_t> indices;
  std::vector<int32_t> triangles;  // positions
};

// Strips of 3 to 7 indices over 12 points in [-2, 2]^3, no point twice in a
// triangle.
RandomStrips MakeStrips(std::mt19937& rng) {
  std::uniform_real_distribution<float> coord(-2.0f, 2.0f);
  std::uniform_int_distribution<int> pick(0, 11), length(3, 7), strips(1, 4);
  RandomStrips s;
  for (int i = 0; i < 12; ++i) s.points.push_back(P(coord(rng), coord(rng), coord(rng)));
  const int n = strips(rng);
  for (int k = 0; k < n; ++k) {
    if (k > 0) s.indices.push_back(M);
    const int len = length(rng);
    for (int j = 0; j < len; ++j) {
      int idx;
      do {
        idx = pick(rng);
      } while ((j >= 1 && idx == s.indices[s.indices.size() - 1]) ||
               (j >= 2 && idx == s.indices[s.indices.size() - 2]));
      s.indices.push_back(uint16_t(idx));
      if (j >= 2) s.triangles.push_back(int32_t(s.indices.size()) - 3);
    }
  }
  return s;
}

template <class Dist2>
void ExpectReportsMatch(const std::vector<int32_t>& reports, const RandomStrips& s, double r, Dist2&& dist2,
                        const std::string& what) {
  const std::set<int32_t> got(reports.begin(), reports.end());
  EXPECT_EQ(got.size(), reports.size()) << what << ": a triangle reported twice";
  for (int32_t k : s.triangles) {
    const double d = std::sqrt(dist2(Of(s.points[s.indices[k]]), Of(s.points[s.indices[k + 1]]),
                                     Of(s.points[s.indices[k + 2]])));
    if (std::fabs(d - r) < 1e-3) continue;  // too near the radius to call
    EXPECT_EQ(got.count(k), d < r ? 1u : 0u) << what << " triangle " << k << " at " << d << " of " << r;
  }
}

TEST(StripMeshNarrowPhase, RandomStripsAgreeWithBruteForce) {
  std::mt19937 rng(86);
  std::uniform_real_distribution<float> coord(-2.5f, 2.5f), radius(0.05f, 1.2f);
  for (int round = 0; round < 150; ++round) {
    const RandomStrips s = MakeStrips(rng);
    Mesh m(s.points, s.indices, 0.3f);
    const std::string what = "round " + std::to_string(round);

    const KtVector a = P(coord(rng), coord(rng), coord(rng)), b = P(coord(rng), coord(rng), coord(rng));
    const float r = radius(rng);
    Recorder capsule;
    const KtCapsuleQuery cq = CapsuleQuery(a, b, r);
    CapsuleStripMeshReport(cq, m.mesh, &capsule, nullptr, 0);
    ExpectReportsMatch(capsule.positions, s, r,
                       [&](V3 x, V3 y, V3 z) { return SegmentTriangle2(Of(a), Of(b), x, y, z); }, what + " capsule");
    EXPECT_EQ(CapsuleStripMeshOverlap(cq.capsule, m.mesh), capsule.positions.empty() ? 0 : 1) << what;

    Recorder sphere;
    SphereStripMeshReport(SphereQuery(a, r), m.mesh, &sphere, nullptr, 0);
    ExpectReportsMatch(sphere.positions, s, r, [&](V3 x, V3 y, V3 z) { return PointTriangle2(Of(a), x, y, z); },
                       what + " sphere");

    // Segments: crossings away from the edges and the ends.
    KtSegmentQuery sq;
    MakeSegmentQuery(&sq, KtSegment{a, b}, nullptr);
    Recorder segment;
    SegmentStripMeshReport(sq, m.mesh, &segment, nullptr, 0);
    const std::set<int32_t> crossed(segment.positions.begin(), segment.positions.end());
    for (int32_t k : s.triangles) {
      const V3 x = Of(s.points[s.indices[k]]), y = Of(s.points[s.indices[k + 1]]), z = Of(s.points[s.indices[k + 2]]);
      const double t = LineCrossing(Of(a), Of(b) - Of(a), x, y, z);
      const double near = std::min({PointSegment2(Of(a) + (Of(b) - Of(a)) * std::max(t, 0.0), x, y),
                                    PointSegment2(Of(a) + (Of(b) - Of(a)) * std::max(t, 0.0), y, z),
                                    PointSegment2(Of(a) + (Of(b) - Of(a)) * std::max(t, 0.0), z, x)});
      if (near < 1e-6 || std::fabs(t) < 1e-4 || std::fabs(t - 1) < 1e-4) continue;
      EXPECT_EQ(crossed.count(k), (t > 0 && t < 1) ? 1u : 0u) << what << " segment triangle " << k;
    }

    // Nearest hits along a unit direction.
    const V3 dir = Of(b) - Of(a);
    const double len = std::sqrt(Dot(dir, dir));
    if (len < 1e-3) continue;
    const KtRay ray{a, D(float(dir.x / len), float(dir.y / len), float(dir.z / len))};
    double best = 1e30;
    for (int32_t k : s.triangles) {
      const double t = LineCrossing(Of(ray.origin), Of(ray.direction), Of(s.points[s.indices[k]]),
                                    Of(s.points[s.indices[k + 1]]), Of(s.points[s.indices[k + 2]]));
      if (t > 1e-4) best = std::min(best, t);
    }
    float t = 0;
    int32_t position = -1;
    const int32_t hit = RayHitStripMesh(ray, m.mesh, &t, &position);
    if (hit) {
      EXPECT_LE(t, best + 1e-3) << what << " thin ray: a nearer crossing";
      const double at = LineCrossing(Of(ray.origin), Of(ray.direction), Of(s.points[s.indices[position]]),
                                     Of(s.points[s.indices[position + 1]]), Of(s.points[s.indices[position + 2]]));
      EXPECT_NEAR(at, t, 1e-3) << what << " thin ray: the position's own crossing";
    } else {
      EXPECT_GE(best, 1e29) << what << " thin ray: a crossing missed";
    }

    // The thick mesh: the first parameter within its radius of a triangle,
    // marched in steps of 1/200 over the reach of these points.
    const float rt = m.thick.radius;
    auto mesh_distance = [&](double along) {
      const V3 x = Of(ray.origin) + Of(ray.direction) * along;
      double d2 = 1e30;
      for (size_t i = 0; i < s.indices.size(); ++i) {
        if (s.indices[i] == M) continue;
        d2 = std::min(d2, Dot(x - Of(s.points[s.indices[i]]), x - Of(s.points[s.indices[i]])));
      }
      for (int32_t k : s.triangles)
        d2 = std::min(d2, PointTriangle2(x, Of(s.points[s.indices[k]]), Of(s.points[s.indices[k + 1]]),
                                         Of(s.points[s.indices[k + 2]])));
      return std::sqrt(d2);
    };
    float tt = 0;
    int32_t tp = -1;
    const int32_t thick_hit = RayHitThickStripMesh(ray, m.thick, &tt, &tp);
    const double reach = thick_hit ? double(tt) : 12.0;
    for (double along = 0; along < reach - 5e-3; along += 5e-3) {
      ASSERT_GT(mesh_distance(along), rt - 1e-3) << what << " thick ray: entered before " << reach << " at "
                                                  << along;
    }
    if (thick_hit) {
      EXPECT_LT(mesh_distance(tt), rt + 1e-3) << what << " thick ray: the hit at " << tt << " (triangle " << tp
                                              << ") is not on the thick mesh";
      EXPECT_GE(tt, 0.0f);
    }
  }
}

}  // namespace
