#include "shell/window_placement.h"

#include <gtest/gtest.h>

namespace {

TEST(WindowPlacementTest, OnlyAWindowOffTheVirtualScreenIsCentredOnTheDesktop) {
  const platform::Rect screen{0, 0, 3840, 1080};  // two monitors side by side
  const platform::Rect desktop{0, 0, 1920, 1040};
  struct Case {
    const char* name;
    platform::Rect window;
    bool moved;
    int32_t x, y;
  };
  const Case cases[] = {
      {"inside", {100, 100, 900, 700}, false, 0, 0},
      {"one pixel over the left edge", {-799, 100, 1, 700}, false, 0, 0},
      {"one pixel over the bottom", {100, 1079, 900, 1679}, false, 0, 0},
      {"touching the left edge from outside", {-800, 100, 0, 700}, true, 560, 220},
      {"touching the right edge from outside", {3840, 100, 4640, 700}, true, 560, 220},
      {"below", {100, 1080, 901, 1681}, true, 559, 219},
      {"above", {100, -700, 900, 0}, true, 560, 170},
      {"larger than the desktop", {5000, 0, 7500, 1500}, true, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int32_t x = -1, y = -1;
    EXPECT_EQ(WindowPositionBackOnScreen(c.window, screen, desktop, &x, &y), c.moved);
    if (c.moved) {
      EXPECT_EQ(x, c.x);
      EXPECT_EQ(y, c.y);
    }
  }
}

TEST(WindowPlacementTest, TheDesktopOriginCounts) {
  int32_t x = 0, y = 0;
  ASSERT_TRUE(
      WindowPositionBackOnScreen({-5000, -5000, -4000, -4500}, {-1920, 0, 1920, 1080}, {-1920, 40, 0, 1080}, &x, &y));
  EXPECT_EQ(x, -1920 + (1920 - 1000) / 2);
  EXPECT_EQ(y, 40 + (1040 - 500) / 2);
}

}  // namespace
