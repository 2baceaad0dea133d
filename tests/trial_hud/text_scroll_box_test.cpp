// The text scroll box: a text that fits never scrolls, a longer one stops
// at both ends, and the clip is ten pixels taller at each end.
#include <gtest/gtest.h>

#include "trial_hud/text_scroll_box.h"

namespace {

class TextScrollItems : public TextScrollItem {
 public:
  float height = 0.0f;
  Look last;
  int32_t taken = 0, given = 0;
  int32_t Take() override { return taken++ == 0 ? 7 : -1; }
  void Give(int32_t item) override { given += item == 7 ? 1 : 0; }
  void Draw(int32_t /*item*/, const Look& look) override { last = look; }
  float TextHeight(int32_t /*item*/) const override { return height; }
};

TEST(TextScrollBoxTest, TheScrollStopsAtBothEndsAndAFittingTextNeverMoves) {
  const struct {
    float text_height;
    int32_t mode;
    int32_t downs, ups;
    float scroll;
  } cases[] = {
      {100.0f, 0, 3, 0, 0.0f},     // fits (range 100 - 110 < 10)
      {120.0f, 0, 3, 0, 0.0f},     // range 10: still fits
      {200.0f, 0, 3, 0, -15.0f},   // 5 a frame with the stick
      {200.0f, 0, 100, 0, -90.0f}, // stops at -range
      {200.0f, 1, 2, 0, -15.0f},   // 7.5 a frame with the wheel
      {200.0f, 1, 100, 3, -67.5f},
      {200.0f, 0, 1, 5, 0.0f},     // up stops at 0
      {200.0f, 2, 5, 0, 0.0f},     // no such input mode
  };
  for (const auto& c : cases) {
    TextScrollItems items;
    items.height = c.text_height;
    TextScrollBox box(c.mode, items);
    box.SetText(u"text", 100.0f, 200.0f, 500.0f, 300.0f);
    box.Draw();
    for (int32_t i = 0; i < c.downs; ++i) box.Input(false, true);
    for (int32_t i = 0; i < c.ups; ++i) box.Input(true, false);
    EXPECT_FLOAT_EQ(box.GetScroll(), c.scroll) << c.text_height << " " << c.mode;
    box.Release();
    EXPECT_EQ(items.given, 1);
  }
}

TEST(TextScrollBoxTest, TheClipIsTenPixelsTallerAtEachEnd) {
  TextScrollItems items;
  items.height = 400.0f;
  TextScrollBox box(0, items);
  box.SetText(u"text", 100.0f, 200.0f, 500.0f, 300.0f);
  box.SetColor(1.0f, 0.5f, 0.0f, 1.0f);
  box.Draw();
  EXPECT_FLOAT_EQ(items.last.clip[1], 190.0f);
  EXPECT_FLOAT_EQ(items.last.clip[3], 310.0f);
  EXPECT_FLOAT_EQ(items.last.wrap, 400.0f);
  EXPECT_EQ(items.last.rgba[1], 127);
  EXPECT_FLOAT_EQ(box.GetScrollRange(), 290.0f);
  EXPECT_EQ(box.UpdateNeedsScroll(), 1);
}

}  // namespace
