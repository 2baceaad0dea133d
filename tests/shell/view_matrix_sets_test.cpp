#include "shell/view_matrix_sets.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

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
  KtMatrix kept{};
  ASSERT_TRUE(GetViewMatrix(2, &kept));
  EXPECT_EQ(kept.m[0][1], 3.0f);
  EXPECT_EQ(GetViewMatrixSets().view[2].m[0][1], 3.0f);
  EXPECT_FALSE(GetViewMatrix(3, &kept));
  EXPECT_FALSE(GetViewMatrix(-1, &kept));
  KtVector untouched{7, 7, 7, 7};
  ProjectToVirtualScreen(&untouched, {0, 0, 0, 1}, 3);
  EXPECT_EQ(untouched.x, 7);
  ResetViewMatrices();
}

// The window thread stores a view's matrices while it draws; the logic
// thread projects through them and reads them (the chains' world, the font
// sprites' cameras). Each store fills all sixteen entries of the three
// matrices with its own number: a reader that sees two numbers in one matrix,
// or two in one view's three, read a store half-way through.
TEST(ViewMatrixSets, ReadersTakeWholeMatricesWhileTheWindowThreadStores) {
  const auto filled = [](float value) {
    KtMatrix m;
    for (int i = 0; i < 16; ++i) m.m[i / 4][i % 4] = value;
    return m;
  };
  const auto uniform = [](const KtMatrix& m) {
    for (int i = 1; i < 16; ++i)
      if (m.m[i / 4][i % 4] != m.m[0][0]) return false;
    return true;
  };
  const KtMatrix first = filled(1.0f);
  SetViewMatrices(1, first, first, first);
  std::atomic<bool> done{false};
  std::thread window([&] {
    for (int32_t store = 2; !done.load(std::memory_order_acquire); ++store) {
      const KtMatrix m = filled(float(1 + store % 100000));
      SetViewMatrices(1, m, m, m);
    }
  });
  int32_t mixed = 0;
  for (int32_t read = 0; read < 3000; ++read) {
    const ViewMatrixSets sets = GetViewMatrixSets();
    const float stored = sets.view[1].m[0][0];
    if (!uniform(sets.view_projection[1]) || !uniform(sets.view[1]) || !uniform(sets.fixed_projection[1]) ||
        sets.view_projection[1].m[0][0] != stored || sets.fixed_projection[1].m[0][0] != stored)
      ++mixed;
    KtMatrix view;
    if (!GetViewMatrix(1, &view) || !uniform(view)) ++mixed;
    // Through a uniform matrix the point (1, 0, 0, 1) lands on the right
    // edge at the top, at depth twice the store's number.
    for (const bool view_space : {false, true}) {
      KtVector out{};
      if (view_space) {
        ProjectViewSpaceToVirtualScreen(&out, {1, 0, 0, 1}, 1);
      } else {
        ProjectToVirtualScreen(&out, {1, 0, 0, 1}, 1);
      }
      if (out.x != 1920.0f || out.y != 0.0f) ++mixed;
    }
  }
  done.store(true, std::memory_order_release);
  window.join();
  EXPECT_EQ(mixed, 0);
  ResetViewMatrices();
}

}  // namespace
