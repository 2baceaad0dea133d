#include "shell/window_shape_region.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// Frame 0 alone, then a run 1-3 whose window slides right, then frame 4 whose
// link points past the table.
std::vector<WindowShapeRow> MakeRows() {
  std::vector<WindowShapeRow> rows(5, WindowShapeRow{});
  rows[0] = {{{100, 200, 300, 400}, {}, {}}, 0, 0};
  rows[1] = {{{0, 0, 960, 544}, {160, 0, 1760, 1088}, {}}, 2, 1};
  rows[2] = {{{10, 0, 970, 544}, {}, {}}, 3, 1};
  rows[3] = {{{20, 0, 980, 544}, {}, {}}, 3, 2};
  rows[4] = {{{5, 5, 50, 50}, {}, {}}, 40, 4};
  return rows;
}

TEST(FlashShapeRegion, BoundsTheFrameAndItsNeighbours) {
  const std::vector<WindowShapeRow> rows = MakeRows();
  const WindowShapeTable table{rows.data(), static_cast<int32_t>(rows.size())};
  struct Case {
    int32_t frame, view;
    float quad[kQuadFloatCount];
  };
  const Case cases[] = {
      {0, 0, {-860, -340, -660, -340, -860, -140, -660, -140}},  // a run of one frame
      {2, 0, {-960, -540, 20, -540, -960, 4, 20, 4}},            // frames 1, 2 and 3 together
      {3, 0, {-950, -540, 20, -540, -950, 4, 20, 4}},            // run end: itself and frame 2
      {1, 1, {-800, -540, 800, -540, -800, 548, 800, 548}},      // neighbours' empty rects ignored
      {2, 1, {-800, -540, 800, -540, -800, 548, 800, 548}},      // only the previous frame has one
      {3, 1, {0, 0, 0, 0, 0, 0, 0, 0}},                          // none at all
      {0, 2, {0, 0, 0, 0, 0, 0, 0, 0}},
      {4, 0, {0, 0, 0, 0, 0, 0, 0, 0}},  // link past the table
      {5, 0, {0, 0, 0, 0, 0, 0, 0, 0}},  // frame past the table
      {-1, 0, {0, 0, 0, 0, 0, 0, 0, 0}},
      {0, 3, {0, 0, 0, 0, 0, 0, 0, 0}},  // no such view in the table
  };
  for (const Case& c : cases) {
    float quad[kQuadFloatCount];
    std::fill(quad, quad + kQuadFloatCount, 7.0f);
    FlashShapeRegion(table, c.frame, c.view, quad);
    for (int32_t i = 0; i < kQuadFloatCount; ++i) EXPECT_EQ(quad[i], c.quad[i]) << c.frame << "/" << c.view << " " << i;
  }
  float quad[kQuadFloatCount];
  FlashShapeRegion(WindowShapeTable{}, 0, 0, quad);
  for (float value : quad) EXPECT_EQ(value, 0.0f);
}

TEST(FlashShapeRegion, TheShownFrameFollowsTheLogicFramesOfThisWindowFrame) {
  const std::vector<WindowShapeRow> rows = MakeRows();
  const WindowShapeTable table{rows.data(), static_cast<int32_t>(rows.size())};
  struct Case {
    int32_t frame, steps, expected;
  };
  const Case cases[] = {
      {1, 0, 1}, {1, 1, 2},  {1, 2, 3},  {1, 9, 3},  // a run's end holds
      {0, 3, 0}, {4, 1, -1}, {5, 0, -1}, {-1, 0, -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FollowShapeFrame(table, c.frame, c.steps), c.expected) << c.frame << "+" << c.steps;

  float quad[kQuadFloatCount] = {1, 2, 3, 4, 5, 6, 7, 8};
  // Frame 1 is below 2: the caller's quad stays.
  EXPECT_FALSE(ShapeRegionForView(table, 1, 0, 0, false, quad));
  EXPECT_EQ(quad[0], 1.0f);
  // One logic frame on, frame 2 is shown: its region replaces the quad ...
  EXPECT_TRUE(ShapeRegionForView(table, 1, 1, 0, false, quad));
  EXPECT_EQ(quad[0], -960.0f);
  EXPECT_EQ(quad[3], -540.0f);
  // ... unless the view waits for a capture of itself.
  float kept[kQuadFloatCount] = {1, 2, 3, 4, 5, 6, 7, 8};
  EXPECT_FALSE(ShapeRegionForView(table, 1, 1, 0, true, kept));
  EXPECT_EQ(kept[0], 1.0f);
}

}  // namespace
