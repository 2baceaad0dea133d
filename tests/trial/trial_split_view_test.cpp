// The split views: the tween, the layouts' quads as the cameras get them,
// the clip points, the single view of the panic's offscreen flag and the
// dividers' labels.
#include "trial/trial_split_view.h"

#include <gtest/gtest.h>

#include <map>

namespace {

class QuadRecorder final : public TrialSplitViewCameras {
 public:
  void SetScreenQuad(int32_t camera, const TrialQuad& quad) override { screen[camera] = quad; }
  void SetViewQuad(int32_t camera, const TrialQuad& quad) override { view[camera] = quad; }
  std::map<int32_t, TrialQuad> screen, view;
};

void ExpectQuad(const TrialQuad& q, std::initializer_list<TrialPoint> corners) {
  int32_t i = 0;
  for (const TrialPoint& p : corners) {
    EXPECT_NEAR(q.corner[i].x, p.x, 0.01f) << "corner " << i;
    EXPECT_NEAR(q.corner[i].y, p.y, 0.01f) << "corner " << i;
    ++i;
  }
}

TEST(TrialSplitViewTest, ATweenOfOneFrameReachesTheTargetsInTheSameStep) {
  struct Case {
    int32_t frames;
    float x_after_one;
  };
  const Case cases[] = {{1, 300.0f}, {0, 300.0f}, {3, 100.0f}, {10, 30.0f}};
  for (const Case& c : cases) {
    TrialSplitView split;
    QuadRecorder cameras;
    split.Set({300.0f, 0.0f}, 0.0f, 0.0f, c.frames, 0.0f, 0.0f, 0, 0.0f, 0.0f, 1, cameras);
    EXPECT_NEAR(split.GetCurrent().centre.x, c.x_after_one, 0.01f) << c.frames;
  }
}

TEST(TrialSplitViewTest, ThreeViewsSplitTheScreenAtTheDividers) {
  TrialSplitView split;
  QuadRecorder cameras;
  split.Set({0.0f, 0.0f}, 0.0f, 0.0f, 1, 0.0f, 0.0f, 1, 40.0f, 0.0f, 3, cameras);
  ASSERT_EQ(cameras.screen.size(), 3u);
  ExpectQuad(cameras.screen[0], {{-960, -544}, {0, -544}, {-960, 544}, {0, 544}});
  ExpectQuad(cameras.screen[1], {{0, -544}, {960, -544}, {0, 0}, {960, 0}});
  ExpectQuad(cameras.screen[2], {{0, 0}, {960, 0}, {0, 544}, {960, 544}});
  // A view shows its camera's picture centred on its own middle, moved by the view's offsets.
  ExpectQuad(cameras.view[0], {{-480, -544}, {480, -544}, {-480, 544}, {480, 544}});
  ExpectQuad(cameras.view[1], {{-440, -272}, {520, -272}, {-440, 272}, {520, 272}});
}

TEST(TrialSplitViewTest, EdgeCasesOfTheLayouts) {
  struct Case {
    const char* what;
    int32_t layout, offscreen;
    TrialPoint centre;
    size_t cameras;
    int32_t camera;
    TrialQuad screen;
  };
  const TrialQuad full{{{-960, -544}, {960, -544}, {-960, 544}, {960, 544}}};
  const Case cases[] = {
      {"no split: every camera the full screen", 0, 0, {200, 100}, 3, 2, full},
      {"the panic's single view", 3, 1, {200, 100}, 1, 0, full},
      {"angle A 0 far left: view 0's bottom corners clipped",
       1,
       0,
       {-1000, 0},
       2,
       0,
       {{{-960, -544}, {-960, -544}, {-960, 0}, {-960, 0}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TrialSplitView split;
    QuadRecorder cameras;
    split.offscreen_views = c.offscreen;
    split.Set(c.centre, 0.0f, 0.0f, 1, 0.0f, 0.0f, 0, 0.0f, 0.0f, c.layout, cameras);
    EXPECT_EQ(cameras.screen.size(), c.cameras);
    ExpectQuad(cameras.screen[c.camera],
               {c.screen.corner[0], c.screen.corner[1], c.screen.corner[2], c.screen.corner[3]});
  }
}

TEST(TrialSplitViewTest, ParallelLinesMeetAtTheOrigin) {
  const TrialPoint p = TrialSplitView::Intersect({0, 0}, {1, 0}, {0, 5}, {3, 5});
  EXPECT_EQ(p.x, 0.0f);
  EXPECT_EQ(p.y, 0.0f);
  const TrialPoint q = TrialSplitView::Intersect({0, -10}, {0, 10}, {-5, 3}, {5, 3});
  EXPECT_NEAR(q.x, 0.0f, 1e-4f);
  EXPECT_NEAR(q.y, 3.0f, 1e-4f);
}

TEST(TrialSplitViewTest, ReturningToTheSavedLayoutUndoesTheLastChange) {
  TrialSplitView split;
  QuadRecorder cameras;
  split.Set({100.0f, 0.0f}, 10.0f, 5.0f, 1, 20.0f, 0.0f, 0, 0.0f, 0.0f, 3, cameras);
  split.Set({-300.0f, 0.0f}, 0.0f, 0.0f, 1, 0.0f, 0.0f, 0, 0.0f, 0.0f, 3, cameras);
  split.ReturnToSaved(3, cameras);
  for (int32_t i = 0; i < 10; ++i) split.Step(3, cameras);
  EXPECT_NEAR(split.GetCurrent().centre.x, 100.0f, 0.01f);
  EXPECT_NEAR(split.GetCurrent().angle_a, 10.0f, 0.01f);
  EXPECT_NEAR(split.GetCurrent().width_a, 20.0f, 0.01f);
}

TEST(TrialSplitViewTest, DividerLabelsByLayout) {
  TrialSplitView split;
  QuadRecorder cameras;
  split.Set({0.0f, 0.0f}, 0.0f, 30.0f, 1, 0.0f, 0.0f, 0, 0.0f, 0.0f, 3, cameras);
  TrialSplitView::LabelPlace first, second;
  ASSERT_TRUE(split.PlaceLabels(3, &first, &second));
  EXPECT_NEAR(first.position.x, 0.0f, 0.01f);
  EXPECT_NEAR(first.position.y, 544.0f, 0.01f);
  EXPECT_NEAR(second.angle, 60.0f, 0.01f);
  ASSERT_TRUE(split.PlaceLabels(4, &first, &second));
  EXPECT_NEAR(second.angle, 240.0f, 0.01f);
  EXPECT_FALSE(split.PlaceLabels(1, &first, &second));
}

}  // namespace
