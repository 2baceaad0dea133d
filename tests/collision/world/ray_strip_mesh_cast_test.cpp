// RayStripMeshCast over the strips of an index list: which triangles the
// list makes (restarts, markers where a strip would start, short strips), the
// nearest hit and the hit triangle's position, the bounds first, points that
// sit unaligned, and a thick mesh's swept triangles; random meshes and rays
// (along the axes, through corners and edges, in a flat mesh's plane, far
// out) give what RayTriangleCast of every triangle alone gives.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "collision/tests/collision_points.h"
#include "collision/tests/ray_casts.h"
#include "collision/world/ray_strip_mesh_cast.h"

namespace {

using collision_points::P;
using collision_points::V;

constexpr uint16_t X = StripRestartIndex;

// A row of unit squares along x at height y = the point's index / 100, so a
// ray straight down over square k meets triangles whose heights tell them
// apart; points 2k and 2k + 1 are the near and far corner at x = k.
std::vector<KtVector> StripRow(int squares) {
  std::vector<KtVector> points;
  for (int k = 0; k <= squares; ++k) {
    points.push_back(P(float(k), 0.0f, 0.0f));
    points.push_back(P(float(k), 0.0f, 1.0f));
  }
  return points;
}

KtStripMesh StripMeshOf(const std::vector<uint16_t>& indices, const std::vector<KtVector>& points) {
  KtStripMesh mesh{{P(-1, -1, -1), P(9, 3, 2)}, int32_t(indices.size()), indices.data(), points.data()};
  return mesh;
}

TEST(StripMeshRayCast, TheListsTrianglesAndTheHitPosition) {
  const std::vector<KtVector> points = StripRow(4);
  struct Case {
    const char* what;
    std::vector<uint16_t> indices;
    float x;         // the ray comes down at (x, 5, 0.25)
    int32_t hit;
    int32_t element;  // position of the hit triangle's corner 0
  } cases[] = {
      {"one strip, second square", {0, 1, 2, 3, 4, 5}, 1.25f, 1, 2},
      {"one strip, first triangle", {0, 1, 2, 3}, 0.25f, 1, 0},
      {"after a restart", {0, 1, 2, 3, X, 4, 5, 6, 7}, 2.25f, 1, 5},
      {"a two-index strip makes nothing", {0, 1, X, 2, 3, 4, 5}, 1.25f, 1, 3},
      {"a two-index strip makes nothing (missed)", {0, 1, X, 2, 3, 4, 5}, 0.25f, 0, 0},
      {"a marker first", {X, 2, 3, 4, 5}, 1.25f, 1, 1},
      {"two markers in a row", {0, 1, 2, 3, X, X, 4, 5, 6, 7}, 2.25f, 1, 6},
      {"a marker last", {0, 1, 2, 3, X}, 0.25f, 1, 0},
      {"only markers", {X, X, X, X}, 0.25f, 0, 0},
      {"two indices", {0, 1}, 0.25f, 0, 0},
      {"square left out", {0, 1, 2, 3, X, 6, 7, 8, 9}, 2.25f, 0, 0},
  };
  for (const Case& c : cases) {
    const KtStripMesh mesh = StripMeshOf(c.indices, points);
    float distance = -7.0f;
    int32_t element = -7;
    EXPECT_EQ(RayStripMeshCast(KtRay{P(c.x, 5, 0.25f), {0, -1, 0, 0}}, mesh, &distance, &element), c.hit) << c.what;
    if (c.hit != 0) {
      EXPECT_FLOAT_EQ(distance, 5.0f) << c.what;
      EXPECT_EQ(element, c.element) << c.what;
    } else {
      EXPECT_EQ(distance, -7.0f) << c.what;
      EXPECT_EQ(element, -7) << c.what;
    }
  }
}

TEST(StripMeshRayCast, TheNearestTriangleWinsWhereverItIsInTheList) {
  // Three squares stacked at heights 0, 2 and 1 under one ray.
  const std::vector<KtVector> points = {P(0, 0, 0), P(0, 0, 1), P(1, 0, 0), P(1, 0, 1), P(0, 2, 0), P(0, 2, 1),
                                        P(1, 2, 0), P(1, 2, 1), P(0, 1, 0), P(0, 1, 1), P(1, 1, 0), P(1, 1, 1)};
  const std::vector<uint16_t> indices = {0, 1, 2, 3, X, 4, 5, 6, 7, X, 8, 9, 10, 11};
  const KtStripMesh mesh = StripMeshOf(indices, points);
  float distance = 0.0f;
  int32_t element = -1;
  ASSERT_EQ(RayStripMeshCast(KtRay{P(0.75f, 5, 0.5f), {0, -1, 0, 0}}, mesh, &distance, &element), 1);
  EXPECT_FLOAT_EQ(distance, 3.0f);
  EXPECT_EQ(element, 6) << "the second strip's second triangle (corner 0 at position 6)";
  ASSERT_EQ(RayStripMeshCast(KtRay{P(0.75f, -5, 0.5f), {0, 1, 0, 0}}, mesh, &distance, nullptr), 1)
      << "from below, no element wanted";
  EXPECT_FLOAT_EQ(distance, 5.0f);
}

TEST(StripMeshRayCast, BoundsMissedMeansNoTriangleIsRead) {
  const std::vector<KtVector> points = StripRow(1);
  const std::vector<uint16_t> indices = {0, 1, 2, 3};
  KtStripMesh mesh = StripMeshOf(indices, points);
  mesh.bounds = KtAabb{P(5, 5, 5), P(6, 6, 6)};  // stale: the triangles lie elsewhere
  float distance = -7.0f;
  EXPECT_EQ(RayStripMeshCast(KtRay{P(0.5f, 5, 0.5f), {0, -1, 0, 0}}, mesh, &distance, nullptr), 0);
  EXPECT_EQ(distance, -7.0f);
}

TEST(StripMeshRayCast, PointsThatSitUnalignedInABlock) {
  const std::vector<KtVector> row = StripRow(1);
  std::vector<unsigned char> block(row.size() * sizeof(KtVector) + 8);
  std::memcpy(block.data() + 4, row.data(), row.size() * sizeof(KtVector));
  const std::vector<uint16_t> indices = {0, 1, 2, 3};
  KtStripMesh mesh = StripMeshOf(indices, row);
  mesh.points = reinterpret_cast<const KtVector*>(block.data() + 4);
  float distance = 0.0f;
  ASSERT_EQ(RayStripMeshCast(KtRay{P(0.5f, 5, 0.75f), {0, -1, 0, 0}}, mesh, &distance, nullptr), 1);
  EXPECT_FLOAT_EQ(distance, 5.0f);
}

TEST(StripMeshRayCast, AThickMeshsTrianglesAreSweptByItsRadius) {
  const std::vector<KtVector> points = {P(0, 0, 0), P(0, 0, 4), P(4, 0, 0), P(9, 0, 0), P(9, 0, 0), P(9, 0, 4)};
  // A square, then a collinear triangle (9, 0, 0) twice and (9, 0, 4): its edge.
  const std::vector<uint16_t> indices = {0, 1, 2, X, 3, 4, 5};
  const KtThickStripMesh mesh{{P(-0.5f, -0.5f, -0.5f), P(9.5f, 0.5f, 4.5f)}, int32_t(indices.size()),
                              indices.data(), points.data(), 0.5f};
  struct Case {
    const char* what;
    KtRay ray;
    int32_t hit;
    float distance;
    int32_t element;
  } cases[] = {
      {"onto the face", {P(1, 5, 1), {0, -1, 0, 0}}, 1, 4.5f, 0},
      {"up onto the face", {P(1, -5, 1), {0, 1, 0, 0}}, 1, 4.5f, 0},
      {"onto the edge z = 0 beside it", {P(2, 5, -0.3f), {0, -1, 0, 0}}, 1, 4.6f, 0},
      {"onto the collinear triangle's edge", {P(9.3f, 5, 2), {0, -1, 0, 0}}, 1, 4.6f, 4},
      {"beside both", {P(6, 5, 2), {0, -1, 0, 0}}, 0, 0, 0},
  };
  for (const Case& c : cases) {
    float distance = -7.0f;
    int32_t element = -7;
    EXPECT_EQ(RayThickStripMeshCast(c.ray, mesh, &distance, &element), c.hit) << c.what;
    if (c.hit != 0) {
      EXPECT_NEAR(distance, c.distance, 1e-5f) << c.what;
      EXPECT_EQ(element, c.element) << c.what;
    } else {
      EXPECT_EQ(element, -7) << c.what;
    }
  }
}

// Each triangle of the list cast alone, in list order: every three
// neighbouring point indices make one.
int32_t EveryTriangleAlone(const KtRay& ray, const std::vector<uint16_t>& indices, const std::vector<KtVector>& points,
                           float* distance, int32_t* element) {
  float best = 3.4028235e38f;
  int32_t at = -1;
  for (size_t p = 2; p < indices.size(); ++p) {
    // A triangle ends at p when p and the two before it are point indices
    // and the strip started at p - 2 or earlier.
    if (indices[p] == X || indices[p - 1] == X || indices[p - 2] == X) continue;
    KtTriangle t;
    MakeTriangle(&t, points[indices[p - 2]], points[indices[p - 1]], points[indices[p]]);
    float d;
    if (RayTriangleCast(ray, t, &d) && d < best) {
      best = d;
      at = int32_t(p - 2);
    }
  }
  if (at < 0) return 0;
  *distance = best;
  *element = at;
  return 1;
}

TEST(StripMeshRayCast, EqualsEveryTriangleCastAlone) {
  std::mt19937 rng(8417);
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  std::uniform_int_distribution<int> pick(0, 99);
  int hits = 0;
  for (int n = 0; n < 400; ++n) {
    // A grid of points (flat, or rolling, or scattered), far from the frame's origin now and then.
    const float shift = n % 5 == 0 ? 900.0f : 0.0f;
    const float roll = n % 3 == 0 ? 0.0f : 0.7f;
    std::vector<KtVector> points;
    for (int z = 0; z < 6; ++z) {
      for (int x = 0; x < 6; ++x) {
        const float jitter = n % 4 == 3 ? 0.4f : 0.0f;
        points.push_back(P(shift + float(x) + jitter * unit(rng), roll * unit(rng), float(z) + jitter * unit(rng)));
      }
    }
    std::vector<uint16_t> indices;
    for (int z = 0; z < 5; ++z) {
      for (int x = 0; x < 6; ++x) {
        indices.push_back(uint16_t(z * 6 + x));
        indices.push_back(uint16_t((z + 1) * 6 + x));
      }
      if (pick(rng) < 10) indices.push_back(indices.back());  // a repeated corner: collinear triangles
      indices.push_back(X);
    }
    KtStripMesh mesh{{P(shift - 1, -1, -1), P(shift + 6, 1, 6)}, int32_t(indices.size()), indices.data(), points.data()};
    for (int r = 0; r < 40; ++r) {
      KtRay ray;
      const int kind = r % 5;
      if (kind == 0) {
        // Straight down onto a corner or an edge's middle.
        const KtVector& a = points[size_t(pick(rng) % 36)];
        const KtVector& b = points[size_t(pick(rng) % 36)];
        const float s = r % 2 == 0 ? 0.0f : 0.5f;
        ray = KtRay{P(a.x + s * (b.x - a.x), 3, a.z + s * (b.z - a.z)), {0, -1, 0, 0}};
      } else if (kind == 1) {
        // Along x or z, in a flat mesh's plane or above it.
        ray = KtRay{P(shift - 2, roll == 0.0f ? 0.0f : 0.3f * unit(rng), 2.5f + 2.5f * unit(rng)), {1, 0, 0, 0}};
        if (r % 2 == 0) ray = KtRay{P(shift + 2.5f + 2.5f * unit(rng), ray.origin.y, 8), {0, 0, -1, 0}};
      } else if (kind == 2) {
        // Up from below.
        ray = KtRay{P(shift + 2.5f + 3 * unit(rng), -3, 2.5f + 3 * unit(rng)), {0, 1, 0, 0}};
      } else {
        // Any way, from anywhere near.
        KtVector d{unit(rng), unit(rng), unit(rng), 0};
        const float l = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        if (l < 0.1f) continue;
        d = KtVector{d.x / l, d.y / l, d.z / l, 0};
        ray = KtRay{P(shift + 2.5f + 4 * unit(rng), 2 * unit(rng), 2.5f + 4 * unit(rng)), d};
      }
      float want_distance = -1, got_distance = -1;
      int32_t want_element = -1, got_element = -1;
      // The walk asks the bounds first: the bounds above hold every point.
      const int32_t want = EveryTriangleAlone(ray, indices, points, &want_distance, &want_element);
      ASSERT_EQ(RayStripMeshCast(ray, mesh, &got_distance, &got_element), want) << "mesh " << n << " ray " << r;
      hits += want;
      EXPECT_EQ(got_distance, want_distance) << "mesh " << n << " ray " << r;
      EXPECT_EQ(got_element, want_element) << "mesh " << n << " ray " << r;
    }
  }
  EXPECT_GT(hits, 4000);
}

}  // namespace
