// Swept strip meshes: the fixed pair builders' corners and bounds, and the
// general sweep's index list (the worked list, an empty mesh, and the surface
// of single triangles swept into closed prisms at either strip parity).
#include "collision/tests/swept_strip_mesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <utility>
#include <vector>

#include "collision_points.h"

namespace swept_strip_mesh_test_cases {

using collision_points::P;
using collision_points::V;

constexpr uint16_t R = StripRestartIndex;

void ExpectCorner(const KtVector& got, const KtVector& want, const char* what) {
  EXPECT_FLOAT_EQ(got.x, want.x) << what;
  EXPECT_FLOAT_EQ(got.y, want.y) << what;
  EXPECT_FLOAT_EQ(got.z, want.z) << what;
  EXPECT_FLOAT_EQ(got.w, want.w) << what;
}

// The triangles of a strip list, as the tree's strip walk reads it.
std::vector<std::array<uint16_t, 3>> StripTriangles(const uint16_t* indices, int32_t n) {
  std::vector<std::array<uint16_t, 3>> out;
  std::vector<uint16_t> strip;
  for (int32_t i = 0; i < n; ++i) {
    if (indices[i] == R) {
      strip.clear();
      continue;
    }
    strip.push_back(indices[i]);
    const size_t k = strip.size();
    if (k >= 3) out.push_back({strip[k - 3], strip[k - 2], strip[k - 1]});
  }
  return out;
}

TEST(SweptStripMesh, PairBuildersWriteCornersAndBounds) {
  KtVector points[16];
  KtStripMesh mesh;

  const KtSegment a{P(0, 0, 0), P(1, 0, 0)};
  const KtSegment b{P(0, 1, 0), P(1, 1, 0)};
  SegmentPairStripMesh(&mesh, a, b, points);
  ASSERT_EQ(mesh.index_count, 4);
  EXPECT_EQ(mesh.points, points);
  const auto quad = StripTriangles(mesh.indices, mesh.index_count);
  ASSERT_EQ(quad.size(), 2u);
  ExpectCorner(points[quad[0][2]], P(0, 1, 0), "first triangle's third corner");
  ExpectCorner(points[quad[1][0]], P(1, 0, 0), "second triangle's first corner");
  ExpectCorner(points[quad[1][2]], P(1, 1, 0), "second triangle's third corner");
  ExpectCorner(mesh.bounds.minimum, P(0, 0, 0), "segment bounds min");
  ExpectCorner(mesh.bounds.maximum, P(1, 1, 0), "segment bounds max");

  const KtAabb box{P(-1, 2, 3), P(1, 4, 7)};
  AabbPairStripMesh(&mesh, box, box, points);
  EXPECT_EQ(mesh.index_count, 51);
  EXPECT_EQ(mesh.indices, BoxPairStripIndices);
  for (int i = 0; i < 8; ++i) ExpectCorner(points[i + 8], points[i], "the second box repeats the first");
  // Corner 6: -x, +y, +z.
  ExpectCorner(points[6], P(-1, 4, 7), "corner 6");
  ExpectCorner(mesh.bounds.minimum, box.minimum, "box bounds min");
  ExpectCorner(mesh.bounds.maximum, box.maximum, "box bounds max");

  // A box turned a quarter about y, and the same box moved by (10, 0, 0).
  const KtObb first{P(1, 2, 3), {V(0, 0, -1), V(0, 1, 0), V(1, 0, 0)}, P(5, 5, 5)};
  KtObb second = first;
  second.center = P(15, 5, 5);
  ObbPairStripMesh(&mesh, first, second, points);
  EXPECT_EQ(mesh.index_count, 51);
  // Corner 5: +hx axis0, +hy axis1, -hz axis2.
  const KtVector corner5{5 - 3, 5 + 2, 5 - 1, 1};
  ExpectCorner(points[5], corner5, "first box's corner 5");
  ExpectCorner(points[13], KtVector{corner5.x + 10, corner5.y, corner5.z, 1}, "second box's corner 5");
  ExpectCorner(mesh.bounds.minimum, P(2, 3, 4), "turned boxes' bounds min");
  ExpectCorner(mesh.bounds.maximum, P(18, 7, 6), "turned boxes' bounds max");

  const KtTriangle t0{P(0, 0, 0), P(1, 0, 0), P(0, 1, 0), V(0, 0, 1)};
  const KtTriangle t1{P(0, 0, -2), P(1, 0, -2), P(0, 1, -2), V(0, 0, 1)};
  TrianglePairStripMesh(&mesh, t0, t1, points);
  EXPECT_EQ(mesh.index_count, 10);
  ExpectCorner(points[4], t1.corner1, "second triangle's corner 1");
  ExpectCorner(mesh.bounds.minimum, P(0, 0, -2), "triangle bounds min");
  ExpectCorner(mesh.bounds.maximum, P(1, 1, 0), "triangle bounds max");
}

TEST(SweptStripMesh, BuildsTheWorkedListAndAnEmptyMesh) {
  // Points 0-2 a triangle, 3-5 its copy moved by (0, 0, 2).
  const KtVector points[6] = {P(0, 0, 0), P(1, 0, 0), P(0, 1, 0), P(0, 0, 2), P(1, 0, 2), P(0, 1, 2)};
  const uint16_t list[3] = {0, 1, 2};
  const KtStripMesh in{{P(0, 0, 0), P(1, 1, 0)}, 3, list, points};
  uint16_t buffer[SweptStripMeshIndexCapacity(3)];
  KtStripMesh out;
  BuildSweptStripMesh(&out, in, 3, buffer);
  const std::vector<uint16_t> want = {0, 1, 2, R, 3, 4, 5, R, 0, 3, 1, 4, 2, 5, R, 0, 3, 2, 5, R, 1, 4};
  ASSERT_EQ(out.index_count, 22);
  EXPECT_EQ(std::vector<uint16_t>(out.indices, out.indices + out.index_count), want);
  EXPECT_EQ(out.indices, buffer);
  EXPECT_EQ(out.points, points);
  // The bounds grow by the moved points.
  ExpectCorner(out.bounds.minimum, P(0, 0, 0), "swept bounds min");
  ExpectCorner(out.bounds.maximum, P(1, 1, 2), "swept bounds max");

  const KtStripMesh empty{{P(-1, -2, -3), P(1, 2, 3)}, 0, nullptr, points};
  uint16_t four[SweptStripMeshIndexCapacity(0)];
  BuildSweptStripMesh(&out, empty, 3, four);
  ASSERT_EQ(out.index_count, 4);
  EXPECT_EQ(std::vector<uint16_t>(four, four + 4), std::vector<uint16_t>(4, R));
  ExpectCorner(out.bounds.minimum, empty.bounds.minimum, "empty bounds min");
  ExpectCorner(out.bounds.maximum, empty.bounds.maximum, "empty bounds max");
}

// Each lone triangle of a list swept along its copy is a closed prism: caps,
// the zipped inner edges and both boundary chains give every edge exactly two
// triangles, whether the triangle's strip starts at an even or an odd
// position of the list. A strip of two points sweeps an open quad (its edges
// are left out of the count).
TEST(SweptStripMesh, LoneTrianglesSweepIntoClosedPrisms) {
  struct Case {
    const char* what;
    std::vector<uint16_t> list;
    size_t triangles;  // in the input
    size_t pairs;      // strips of two points
  };
  const Case cases[] = {
      {"one triangle", {0, 1, 2}, 1, 0},
      {"three strips at even positions", {0, 1, 2, R, 3, 4, 5, R, 6, 7, 8}, 3, 0},
      {"a strip at an odd position after a short one", {0, 1, R, 2, 3, 4}, 1, 1},
      {"two strips, the second odd", {6, 7, 8, R, 0, 1, R, 2, 3, 4}, 2, 1},
  };
  constexpr uint16_t kOffset = 9;
  for (const Case& c : cases) {
    const int32_t n = int32_t(c.list.size());
    std::vector<KtVector> points(2 * kOffset, P(0, 0, 0));
    for (uint16_t i = 0; i < kOffset; ++i) {
      points[i] = P(float(i), float(i * i % 5), 0);
      points[i + kOffset] = P(float(i), float(i * i % 5), 1);
    }
    const KtStripMesh in{{P(0, 0, 0), P(8, 4, 0)}, n, c.list.data(), points.data()};
    std::vector<uint16_t> buffer(size_t(SweptStripMeshIndexCapacity(n)), 0x1234);
    KtStripMesh out;
    BuildSweptStripMesh(&out, in, kOffset, buffer.data());
    ASSERT_LE(out.index_count, SweptStripMeshIndexCapacity(n)) << c.what;
    const auto triangles = StripTriangles(out.indices, out.index_count);
    // Two caps and two triangles for each of the three sides; a quad for a
    // strip of two.
    EXPECT_EQ(triangles.size(), 8 * c.triangles + 2 * c.pairs) << c.what;
    std::map<std::pair<uint16_t, uint16_t>, int> edges;
    for (const auto& t : triangles) {
      for (int e = 0; e < 3; ++e) {
        const uint16_t a = t[e], b = t[(e + 1) % 3];
        ++edges[{std::min(a, b), std::max(a, b)}];
      }
    }
    // Points 0 and 1 (and their copies) form the strips of two.
    const auto in_pair = [](uint16_t i) { return i % kOffset < 2; };
    for (const auto& [edge, count] : edges) {
      if (c.pairs != 0 && in_pair(edge.first) && in_pair(edge.second)) continue;
      EXPECT_EQ(count, 2) << c.what << ": edge " << edge.first << "-" << edge.second;
    }
  }
}

}  // namespace swept_strip_mesh_test_cases
