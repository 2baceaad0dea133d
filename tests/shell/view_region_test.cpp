#include "shell/view_region.h"

#include <gtest/gtest.h>

#include <cmath>

#include "shell/game_views.h"

namespace {

struct Quad {
  float v[kQuadFloatCount];
};

void ExpectQuadNear(const float* actual, const Quad& expected, const char* what) {
  for (int32_t i = 0; i < kQuadFloatCount; ++i) EXPECT_NEAR(actual[i], expected.v[i], 1e-4f) << what << " " << i;
}

TEST(InflateQuad, CornersMoveOutwardAlongBothEdges) {
  struct Case {
    const char* what;
    Quad in, out;
  };
  const Case cases[] = {
      // A rectangle grows by the distance on every side (TL, TR, BL, BR).
      {"rectangle", {{-100, -50, 100, -50, -100, 50, 100, 50}}, {{-104, -54, 104, -54, -104, 54, 104, 54}}},
      // A square turned 45 degrees: each tip moves 4 * sqrt(2) outward along its axis.
      {"diamond", {{0, -10, 10, 0, -10, 0, 0, 10}}, {{0, -15.656854f, 15.656854f, 0, -15.656854f, 0, 0, 15.656854f}}},
      // Top-left and bottom-left coincide: the zero edge BL -> TL takes the
      // diagonal's direction, so BL moves along the diagonal's outward normal
      // and TL to where the widened diagonal meets the widened top edge.
      {"triangle",
       {{0, 0, 100, 0, 0, 0, 100, 100}},
       {{-9.656854f, -4, 104, -4, -2.828427f, 2.828427f, 104, 109.656854f}}},
  };
  for (const Case& c : cases) {
    Quad q = c.in;
    InflateQuad(q.v, 4.0f);
    ExpectQuadNear(q.v, c.out, c.what);
  }
}

TEST(InflateQuad, ParallelEdgesMoveAlongTheOutwardNormal) {
  // Top-right lies on the straight top edge from top-left to bottom-right, so
  // its two edges are parallel: it moves straight up, out of the shape below.
  Quad q = {{-100, 0, 0, 0, 0, 100, 100, 0}};
  InflateQuad(q.v, 4.0f);
  EXPECT_NEAR(q.v[2], 0, 1e-4f);
  EXPECT_NEAR(q.v[3], -4, 1e-4f);
  // All four corners on one line: no corner becomes NaN or infinite.
  Quad line = {{-10, 0, 0, 0, 10, 0, 0, 0}};
  InflateQuad(line.v, 2.0f);
  for (float value : line.v) EXPECT_TRUE(std::isfinite(value));
}

TEST(StencilReference, RunsFromTwoUpTo253ThenWrapsToOne) {
  uint32_t serial = 0;
  int32_t first = NextStencilReference(&serial);
  EXPECT_EQ(first, 2);
  int32_t reference = first;
  for (int32_t i = 2; i <= 252; ++i) reference = NextStencilReference(&serial);
  EXPECT_EQ(reference, 253);
  EXPECT_EQ(NextStencilReference(&serial), 1);
  EXPECT_EQ(NextStencilReference(&serial), 2);
  uint32_t high = 0xFFFFFFFFu;  // no overflow trap at the end of the counter
  EXPECT_EQ(NextStencilReference(&high), 1);
}

TEST(GameViewsRegion, RegionsTakeReferencesAndWidenOnlyWithArea) {
  GameViews views;
  const Quad box = {{-200, -100, 200, -100, -200, 100, 200, 100}};
  const float* stored = views.StoreViewRegion(1, box.v);
  ASSERT_NE(stored, nullptr);
  ExpectQuadNear(stored, {{-204, -104, 204, -104, -204, 104, 204, 104}}, "widened");
  EXPECT_EQ(views.GetViewRegion(1).full_screen, 0);
  EXPECT_EQ(views.GetViewRegion(1).has_region, 1);
  EXPECT_EQ(views.GetViewRegion(1).stencil_reference, 2);

  // Zero height: a reference, but the quad stays as given.
  const Quad flat = {{-200, 10, 200, 10, -200, 10, 200, 10}};
  stored = views.StoreViewRegion(2, flat.v);
  ASSERT_NE(stored, nullptr);
  ExpectQuadNear(stored, flat, "flat");
  EXPECT_EQ(views.GetViewRegion(2).stencil_reference, 3);
  EXPECT_EQ(views.GetViewRegion(2).has_region, 1);

  views.BeginViewDraw(2);
  EXPECT_EQ(views.GetCurrentView(), 2);
  EXPECT_EQ(views.GetCurrentHasRegion(), 1);
  EXPECT_EQ(views.GetCurrentStencilReference(), 3);

  // No quad: full screen again, with the full-screen corners.
  EXPECT_EQ(views.StoreViewRegion(1, nullptr), nullptr);
  EXPECT_EQ(views.GetViewRegion(1).full_screen, 1);
  EXPECT_EQ(views.GetViewRegion(1).has_region, 0);
  EXPECT_EQ(views.GetViewRegion(1).stencil_reference, 0);
  ExpectQuadNear(views.GetViewRegion(1).corners, {{-960, -540, 960, -540, -960, 540, 960, 540}}, "full");
  views.BeginViewDraw(1);
  EXPECT_EQ(views.GetCurrentHasRegion(), 0);
  EXPECT_EQ(views.GetCurrentStencilReference(), 0);

  // Out-of-range views change nothing, and the serial does not advance.
  EXPECT_EQ(views.StoreViewRegion(8, box.v), nullptr);
  EXPECT_EQ(views.StoreViewRegion(-1, box.v), nullptr);
  views.StoreViewRegion(0, box.v);
  EXPECT_EQ(views.GetViewRegion(0).stencil_reference, 4);
}

}  // namespace
