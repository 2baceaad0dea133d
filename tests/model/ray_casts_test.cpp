// Ray casts against boxes and triangles, the cases a floor query leans on:
// the slab test's inside origin and parallel lanes, a triangle hit from
// either face, outside an edge, and a ray lying in the triangle's plane.
#include <gtest/gtest.h>

#include "collision/tests/ray_casts.h"

namespace {

TEST(RayCastsTest, RayAgainstABox) {
  const KtAabb box{{-1, -1, -1, 1}, {1, 1, 1, 1}};
  struct Case {
    const char* what;
    KtRay ray;
    int32_t hit;
    float t;
  } cases[] = {
      {"along z", {{0, 0, -5, 1}, {0, 0, 1, 0}}, 1, 4.0f},
      {"direction in units", {{0, 0, -5, 1}, {0, 0, 2, 0}}, 1, 2.0f},
      {"origin on a face is inside", {{1, 0, 0, 1}, {1, 0, 0, 0}}, 1, 0.0f},
      {"pointing away", {{0, 0, -5, 1}, {0, 0, -1, 0}}, 0, 0.0f},
      {"parallel lane outside its slab", {{0, 1.5f, -5, 1}, {0, 1e-6f, 1, 0}}, 0, 0.0f},
      {"down onto the top", {{0.5f, 3, 0.5f, 1}, {0, -1, 0, 0}}, 1, 2.0f},
  };
  for (const Case& c : cases) {
    float t = -7.0f;
    EXPECT_EQ(RayAabbCast(c.ray, box, &t), c.hit) << c.what;
    EXPECT_FLOAT_EQ(t, c.hit != 0 ? c.t : -7.0f) << c.what << ": a miss writes nothing";
  }
}

TEST(RayCastsTest, RayAgainstATriangle) {
  const KtTriangle tri{{0, 0, 0, 1}, {4, 0, 0, 1}, {0, 4, 0, 1}, {0, 0, 1, 0}};
  struct Case {
    const char* what;
    KtRay ray;
    int32_t hit;
    float t;
  } cases[] = {
      {"from the front face", {{1, 1, 5, 1}, {0, 0, -1, 0}}, 1, 5.0f},
      {"from the back face", {{1, 1, -3, 1}, {0, 0, 1, 0}}, 1, 3.0f},
      {"outside an edge", {{3, 3, 5, 1}, {0, 0, -1, 0}}, 0, 0.0f},
      {"behind the origin", {{1, 1, 5, 1}, {0, 0, 1, 0}}, 0, 0.0f},
      {"in the plane onto an edge's thin cylinder", {{-3, 1, 0, 1}, {1, 0, 0, 0}}, 1, 3.0f - 1.0f / 256.0f},
      {"in the plane from inside", {{1, 1, 0, 1}, {1, 0, 0, 0}}, 1, 0.0f},
      {"in the plane past a corner", {{-3, 5, 0, 1}, {1, 0, 0, 0}}, 0, 0.0f},
      {"in the plane pointing away", {{-3, 1, 0, 1}, {-1, 0, 0, 0}}, 0, 0.0f},
  };
  for (const Case& c : cases) {
    float t = -7.0f;
    EXPECT_EQ(RayTriangleCast(c.ray, tri, &t), c.hit) << c.what;
    EXPECT_FLOAT_EQ(t, c.hit != 0 ? c.t : -7.0f) << c.what;
  }
}

}  // namespace
