#include "graphics/frustum.h"

#include <gtest/gtest.h>

#include <cmath>

#include "graphics/camera_block.h"
#include "kernel/camera.h"
#include "kernel/engine_math.h"

#include "support/matrix_reference.h"

namespace {

using q7test::Mul;

void ExpectVectorNear(const KtVector& a, const KtVector& b, float eps, const char* what) {
  EXPECT_NEAR(a.x, b.x, eps) << what;
  EXPECT_NEAR(a.y, b.y, eps) << what;
  EXPECT_NEAR(a.z, b.z, eps) << what;
  EXPECT_NEAR(a.w, b.w, eps) << what;
}

// A camera at (10, 20, 30) looking along +z with a 90-degree square view from
// 1 to 1000: in world space |x - 10| <= z - 30, |y - 20| <= z - 30 and
// 31 <= z <= 1030.
KtFrustum TestFrustum() {
  KtCameraLookAt camera;
  camera.SetEye(10, 20, 30);
  camera.SetTarget(10, 20, 31);
  camera.Refresh();
  KtMatrix projection;
  MatrixPerspectiveFov(&projection, 90, 1, 1, 1, 1000);
  KtFrustum frustum;
  EXPECT_TRUE(FrustumFromViewProjection(&frustum, Mul(camera.GetViewMatrix(), projection)));
  return frustum;
}

KtVector World(float x, float y, float z) { return KtVector{x + 10, y + 20, z + 30, 1}; }

}  // namespace

TEST(Frustum, IdentityGivesTheClipCube) {
  const KtMatrix identity{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
  KtFrustum f;
  FrustumFromInverse(&f, identity);
  const float corners[8][3] = {{-1, -1, 0}, {1, -1, 0}, {-1, 1, 0}, {1, 1, 0},
                               {-1, -1, 1}, {1, -1, 1}, {-1, 1, 1}, {1, 1, 1}};
  for (int k = 0; k < 8; ++k)
    ExpectVectorNear(f.corners[k], KtVector{corners[k][0], corners[k][1], corners[k][2], 1}, 0, "corner");
  const KtVector planes[6] = {{1, 0, 0, -1},  {-1, 0, 0, -1}, {0, 1, 0, -1},
                              {0, -1, 0, -1}, {0, 0, 1, 0},   {0, 0, -1, -1}};
  for (int i = 0; i < 6; ++i) ExpectVectorNear(f.planes[i], planes[i], 0, "plane");
}

TEST(Frustum, PlanesOfAPerspectiveView) {
  const KtFrustum f = TestFrustum();
  const float h = std::sqrt(0.5f);
  // Normals point inwards; each plane holds its corners.
  const KtVector normals[6] = {{h, 0, h, 0}, {-h, 0, h, 0}, {0, h, h, 0}, {0, -h, h, 0}, {0, 0, 1, 0}, {0, 0, -1, 0}};
  for (int i = 0; i < 6; ++i) {
    EXPECT_NEAR(f.planes[i].x, normals[i].x, 1e-5f) << i;
    EXPECT_NEAR(f.planes[i].y, normals[i].y, 1e-5f) << i;
    EXPECT_NEAR(f.planes[i].z, normals[i].z, 1e-5f) << i;
  }
  ExpectVectorNear(f.corners[0], World(-1, -1, 1), 1e-4f, "near corner");
  ExpectVectorNear(f.corners[7], World(1000, 1000, 1000), 0.1f, "far corner");
  EXPECT_NEAR(f.planes[kKtFrustumNear].w, 31.0f, 1e-4f);
  EXPECT_NEAR(f.planes[kKtFrustumFar].w, -1030.0f, 0.05f);
}

TEST(Frustum, SpheresAndBoxesAgainstEachPlane) {
  const KtFrustum f = TestFrustum();
  // Centres in camera-relative coordinates; at depth 50 the sides are at +-50.
  struct Case {
    const char* name;
    KtVector centre;  // camera-relative
    float radius;
    KtFrustumSide side;
  };
  const Case cases[] = {
      {"inside", {0, 0, 50, 1}, 5, kKtFrustumInside},
      {"left, outside", {-65, 0, 50, 1}, 5, kKtFrustumOutside},
      {"left, straddling", {-50, 0, 50, 1}, 5, kKtFrustumStraddling},
      {"right, outside", {65, 0, 50, 1}, 5, kKtFrustumOutside},
      {"right, straddling", {50, 0, 50, 1}, 5, kKtFrustumStraddling},
      {"bottom, outside", {0, -65, 50, 1}, 5, kKtFrustumOutside},
      {"bottom, straddling", {0, -50, 50, 1}, 5, kKtFrustumStraddling},
      {"top, outside", {0, 65, 50, 1}, 5, kKtFrustumOutside},
      {"top, straddling", {0, 50, 50, 1}, 5, kKtFrustumStraddling},
      {"near, outside", {0, 0, -10, 1}, 5, kKtFrustumOutside},
      {"near, straddling", {0, 0, 1, 1}, 0.5f, kKtFrustumStraddling},
      {"far, outside", {0, 0, 1010, 1}, 5, kKtFrustumOutside},
      {"far, straddling", {0, 0, 1000, 1}, 5, kKtFrustumStraddling},
  };
  for (const Case& c : cases) {
    const KtVector centre = World(c.centre.x, c.centre.y, c.centre.z);
    EXPECT_EQ(FrustumTestSphere(f, centre, c.radius), c.side) << c.name;
    // The box inside the sphere of the outside cases is outside too; the one
    // around the sphere straddles wherever the sphere does.
    const float r = c.radius;
    const KtBox box{{centre.x - r, centre.y - r, centre.z - r}, {centre.x + r, centre.y + r, centre.z + r}};
    EXPECT_EQ(FrustumTestBox(f, box), c.side) << c.name << " (box)";
  }
  // A box that holds the whole frustum straddles every plane.
  const KtBox all{{-5000, -5000, -5000}, {5000, 5000, 5000}};
  EXPECT_EQ(FrustumTestBox(f, all), kKtFrustumStraddling);
}

TEST(Frustum, SlicesOfACameraFrustum) {
  KtCameraBlock block;
  KtCameraBlockReset(&block);
  block.near_z = 1;
  block.far_z = 1000;
  KtCameraLookAt camera;
  camera.SetEye(10, 20, 30);
  camera.SetTarget(10, 20, 31);

  // t 0 to 1 is the whole frustum; the camera is refreshed on the way.
  KtFrustum whole;
  ASSERT_TRUE(FrustumSlice(&whole, block, &camera, 90, 1, 1, 0, 1));
  EXPECT_EQ(camera.IsDirty(), 0);
  const KtFrustum expected = TestFrustum();
  for (int k = 0; k < 8; ++k) ExpectVectorNear(whole.corners[k], expected.corners[k], 1e-3f, "corner");
  for (int i = 0; i < 6; ++i) ExpectVectorNear(whole.planes[i], expected.planes[i], 1e-3f, "plane");

  // A slice from a quarter to a half: near and far at 250.75 and 500.5.
  KtFrustum slice;
  ASSERT_TRUE(FrustumSlice(&slice, block, &camera, 90, 1, 1, 0.25f, 0.5f));
  EXPECT_NEAR(slice.planes[kKtFrustumNear].w, 30 + 250.75f, 1e-2f);
  EXPECT_NEAR(slice.planes[kKtFrustumFar].w, -(30 + 500.5f), 1e-2f);
  ExpectVectorNear(slice.corners[3], World(250.75f, 250.75f, 250.75f), 1e-2f, "slice corner");

  // No depth: the near and far planes are one plane, facing both ways.
  KtFrustum flat;
  ASSERT_TRUE(FrustumSlice(&flat, block, &camera, 90, 1, 1, 0.5f, 0.5f));
  const KtVector& near_plane = flat.planes[kKtFrustumNear];
  const KtVector& far_plane = flat.planes[kKtFrustumFar];
  ExpectVectorNear(near_plane, KtVector{-far_plane.x, -far_plane.y, -far_plane.z, -far_plane.w}, 1e-2f, "flat slice");
  EXPECT_NEAR(near_plane.w, 30 + 500.5f, 1e-2f);
  ExpectVectorNear(flat.corners[0], flat.corners[4], 1e-2f, "flat corners");
}

TEST(Box, AddPointWidensTheBox) {
  KtBox box{{0, 0, 0}, {0, 0, 0}};
  BoxAddPoint(&box, KtVector{1, 2, 3, 1});
  BoxAddPoint(&box, KtVector{-1, 5, 0, 1});
  EXPECT_EQ(box.minimum[0], -1.0f);
  EXPECT_EQ(box.minimum[1], 0.0f);
  EXPECT_EQ(box.minimum[2], 0.0f);
  EXPECT_EQ(box.maximum[0], 1.0f);
  EXPECT_EQ(box.maximum[1], 5.0f);
  EXPECT_EQ(box.maximum[2], 3.0f);
}
