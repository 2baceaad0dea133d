#include "shell/view_matrix_sets.h"

#include <gtest/gtest.h>

namespace {

KtMatrix Identity() {
  KtMatrix m{};
  for (int i = 0; i < 4; ++i) m.m[i][i] = 1.0f;
  return m;
}

TEST(ViewMatrixSets, ProjectionMapsClipSpaceOntoTheVirtualScreen) {
  ResetViewMatrices();
  struct Case {
    KtVector point;
    float x, y, depth;
  };
  const Case cases[] = {
      {{0, 0, 0.5f, 1}, 960, 540, 1},                 // centre
      {{-1, 1, 0, 1}, 0, 0, 1},                       // top left (clip y up)
      {{1, -1, 0, 1}, 1920, 1080, 1},                 // bottom right
      {{2, 2, 0, 2}, 1920, 0, 2},                     // the point's own w divides
      {{1, 1, 0, -1}, 0, 1080, -1},                   // behind the camera: its own negative w
      {{0.001f, 0, 0, 0.0001f}, 1920, 540, 0.001f},   // w near 0 becomes +0.001
      {{0.001f, 0, 0, -0.0005f}, 1920, 540, 0.001f},  // also from a small negative w
  };
  for (const Case& c : cases) {
    KtVector out{9, 9, 9, 42};
    ProjectToVirtualScreen(&out, c.point, 1);
    EXPECT_NEAR(out.x, c.x, 1e-3f);
    EXPECT_NEAR(out.y, c.y, 1e-3f);
    EXPECT_NEAR(out.z, c.depth, 1e-6f);
    EXPECT_EQ(out.w, 42);
  }
}

TEST(ViewMatrixSets, EachViewUsesItsOwnStoredMatrices) {
  ResetViewMatrices();
  KtMatrix shift = Identity();
  shift.m[3][0] = 0.5f;  // row-vector convention: translation in row 3
  KtMatrix scale = Identity();
  scale.m[3][3] = 2.0f;
  KtMatrix view = Identity();
  view.m[0][1] = 3.0f;
  SetViewMatrices(2, shift, view, scale);
  SetViewMatrices(3, scale, scale, scale);  // ignored

  KtVector out{};
  ProjectToVirtualScreen(&out, {0, 0, 0, 1}, 2);
  EXPECT_FLOAT_EQ(out.x, 1440);
  ProjectViewSpaceToVirtualScreen(&out, {1, 0, 0, 1}, 2);
  EXPECT_FLOAT_EQ(out.x, 1440);
  EXPECT_FLOAT_EQ(out.z, 2);
  ProjectToVirtualScreen(&out, {0, 0, 0, 1}, 0);
  EXPECT_FLOAT_EQ(out.x, 960);
  EXPECT_EQ(GetViewMatrix(2)->m[0][1], 3.0f);
  EXPECT_EQ(GetViewMatrix(3), nullptr);
  EXPECT_EQ(GetViewMatrix(-1), nullptr);
  KtVector untouched{7, 7, 7, 7};
  ProjectToVirtualScreen(&untouched, {0, 0, 0, 1}, 3);
  EXPECT_EQ(untouched.x, 7);
  ResetViewMatrices();
}

}  // namespace
