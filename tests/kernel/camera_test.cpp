#include "kernel/camera.h"

#include <gtest/gtest.h>

#include <cmath>

#include "support/matrix_reference.h"

namespace {

using q7test::Transform;

constexpr float kPi = 3.14159265f;

void ExpectVectorNear(const KtVector& a, const KtVector& b, float eps, const char* what) {
  EXPECT_NEAR(a.x, b.x, eps) << what;
  EXPECT_NEAR(a.y, b.y, eps) << what;
  EXPECT_NEAR(a.z, b.z, eps) << what;
  EXPECT_NEAR(a.w, b.w, eps) << what;
}

// Counts its updates; position through the base class.
class CountingCamera : public KtCamera {
 public:
  void Update() override {
    ++updates;
    inverse_view_.m[3][0] = 7.0f;
  }
  int updates = 0;
};

}  // namespace

TEST(KtCameraLookAt, ViewsOfWorldPoints) {
  // Where world points land in view space (x right, y up, z ahead), roll
  // included: a roll turns the up vector about the viewing direction.
  struct Case {
    const char* name;
    KtVector eye, target;
    float roll;
    KtVector world, view;
  };
  const Case cases[] = {
      {"eye", {0, 0, -100, 1}, {0, 0, 0, 1}, 0.0f, {0, 0, -100, 1}, {0, 0, 0, 1}},
      {"origin", {0, 0, -100, 1}, {0, 0, 0, 1}, 0.0f, {0, 0, 0, 1}, {0, 0, 100, 1}},
      {"world x", {0, 0, -100, 1}, {0, 0, 0, 1}, 0.0f, {1, 0, 0, 1}, {1, 0, 100, 1}},
      {"world y", {0, 0, -100, 1}, {0, 0, 0, 1}, 0.0f, {0, 1, 0, 1}, {0, 1, 100, 1}},
      // A quarter turn: world up is seen on the right, world x below.
      {"roll 90, world y", {0, 0, -100, 1}, {0, 0, 0, 1}, kPi / 2, {0, 1, 0, 1}, {1, 0, 100, 1}},
      {"roll 90, world x", {0, 0, -100, 1}, {0, 0, 0, 1}, kPi / 2, {1, 0, 0, 1}, {0, -1, 100, 1}},
      {"roll 360", {0, 0, -100, 1}, {0, 0, 0, 1}, 2 * kPi, {1, 2, 0, 1}, {1, 2, 100, 1}},
      // Looking along +x from the origin: world +z is on the left.
      {"side view", {0, 0, 0, 1}, {10, 0, 0, 1}, 0.0f, {0, 0, 1, 1}, {-1, 0, 0, 1}},
      {"side view ahead", {0, 0, 0, 1}, {10, 0, 0, 1}, 0.0f, {5, 3, 0, 1}, {0, 3, 5, 1}},
  };
  for (const Case& c : cases) {
    KtCameraLookAt camera;
    camera.SetEye(c.eye.x, c.eye.y, c.eye.z);
    camera.SetTarget(c.target.x, c.target.y, c.target.z);
    camera.SetRoll(c.roll);
    camera.Refresh();
    ExpectVectorNear(Transform(c.world, camera.GetViewMatrix()), c.view, 2e-5f, c.name);
    ExpectVectorNear(Transform(c.view, camera.GetInverseViewMatrix()), c.world, 2e-5f, c.name);
  }
}

TEST(KtCameraLookAt, DefaultCameraMatricesAndRollPeriod) {
  KtCameraLookAt camera;
  camera.SetEye(0, 0, -100);
  camera.Refresh();
  const KtMatrix& view = camera.GetViewMatrix();
  const KtMatrix& inverse = camera.GetInverseViewMatrix();
  ExpectVectorNear(KtVector{view.m[3][0], view.m[3][1], view.m[3][2], view.m[3][3]}, KtVector{0, 0, 100, 1}, 0, "view");
  ExpectVectorNear(KtVector{inverse.m[3][0], inverse.m[3][1], inverse.m[3][2], inverse.m[3][3]},
                   KtVector{0, 0, -100, 1}, 0, "inverse");

  // A roll of 2 pi rebuilds the same view as no roll, up to float precision.
  KtCameraLookAt tilted;
  tilted.SetEye(3, 2, -5);
  tilted.SetTarget(-1, 4, 2);
  tilted.Refresh();
  const KtMatrix unrolled = tilted.GetViewMatrix();
  tilted.SetRoll(2 * kPi);
  tilted.Refresh();
  for (int r = 0; r < 4; ++r)
    for (int col = 0; col < 4; ++col) EXPECT_NEAR(tilted.GetViewMatrix().m[r][col], unrolled.m[r][col], 2e-6f);

  // Eye on the target: no direction, but nothing turns into NaN.
  KtCameraLookAt degenerate;
  degenerate.Refresh();
  for (int i = 0; i < 16; ++i) {
    EXPECT_FALSE(std::isnan(degenerate.GetViewMatrix().m[i / 4][i % 4])) << i;
    EXPECT_FALSE(std::isnan(degenerate.GetInverseViewMatrix().m[i / 4][i % 4])) << i;
  }
}

TEST(KtCamera, DirtyFlagAndPosition) {
  KtCameraLookAt camera;
  EXPECT_EQ(camera.IsDirty(), 0);
  EXPECT_EQ(camera.GetViewMatrix().m[0][0], 1.0f);
  camera.SetEye(1, 2, 3);
  EXPECT_NE(camera.IsDirty(), 0);
  // The look-at camera answers with its eye and builds nothing for it.
  ExpectVectorNear(camera.GetPosition(), KtVector{1, 2, 3, 1}, 0, "eye");
  EXPECT_NE(camera.IsDirty(), 0);
  EXPECT_EQ(camera.GetViewMatrix().m[3][0], 0.0f);
  camera.Refresh();
  EXPECT_EQ(camera.IsDirty(), 0);

  // The base position updates once when dirty and reads the inverse's last row.
  CountingCamera counting;
  EXPECT_EQ(counting.GetPosition().x, 0.0f);
  EXPECT_EQ(counting.updates, 0);
  counting.SetDirty();
  EXPECT_EQ(counting.GetPosition().x, 7.0f);
  EXPECT_EQ(counting.GetPosition().w, 1.0f);
  EXPECT_EQ(counting.updates, 1);
  EXPECT_EQ(counting.IsDirty(), 0);
}
