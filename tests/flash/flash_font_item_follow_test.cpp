// A font item following a flash text field: the twelve wrappers as a table
// (colour, alpha or neither; with or without a size factor; at the field's
// own corner or an offset from it), taken from the field as last composed;
// and the field's side of the link: its own text hidden, the item drawn with
// it whenever it draws, nothing of either once the link is cleared.
#include "flash/flash_font_item_follow.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "flash/game_flash_draw_params.h"
#include "formats/game_flash_format.h"
#include "flash/gx_flash_text_object.h"
#include "text/game_font_item.h"
#include "text/text_printer_fixture.h"

namespace {

constexpr uint32_t kItemColor = 0xF0302010u;  // packed bytes red, green, blue, alpha
constexpr uint32_t kItemShadow = 0x80405060u;

class FlashFontItemFollowTest : public TextPrinterTest {
 protected:
  void SetUp() override {
    TextPrinterTest::SetUp();
    field_.color = 0x20C0E0FFu;  // 0xRRGGBBAA
    field_.left = 100;
    field_.top = 200;
    field_.width = 300;
    field_.height = 60;
    field_.font_height = 840;  // 42 pixels: 1.5 times the item's 28
    field_.initial_text = "HP";
    item_.SetText(u"AB");
    item_.SetColor(0x10, 0x20, 0x30, 0xF0);
    item_.SetShadowColorPacked(kItemShadow);
    item_.SetSize(0.25f);
  }
  // The field scaled 2 x 1.5 and moved by (20, -10) by its matrix, at half alpha.
  std::unique_ptr<GxFlashTextObject> Text(const char* name) {
    GameFlashMatrix matrix;
    matrix.m[0][0] = 2.0f;
    matrix.m[1][1] = 1.5f;
    matrix.m[2][0] = 20.0f;
    matrix.m[2][1] = -10.0f;
    GameFlashColorTransform half;
    half.multiply[3] = 0.5f;
    auto text = std::make_unique<GxFlashTextObject>(nullptr, nullptr);
    text->Setup(nullptr, name, 0, &matrix, &half, false);
    text->SetField(field_);
    return text;
  }

  GxFlashTextField field_;
  GameFontItem item_{0};
};

TEST_F(FlashFontItemFollowTest, TheTwelveWrappersTakeWhatTheirFlagsSay) {
  using Call = std::function<void(GameFontItem*, GxFlashTextObject*)>;
  struct Case {
    const char* name;
    Call call;
    uint32_t color;  // every corner
    uint32_t shadow;
    float x, y, size;
  };
  // Composed: top-left (220, 290), 600 pixels wide, alpha byte 127 (0x7F).
  const uint32_t field_color = 0x7FE0C020u, field_alpha = (kItemColor & 0x00FFFFFFu) | 0x7F000000u;
  const uint32_t shadow_alpha = (kItemShadow & 0x00FFFFFFu) | 0x7F000000u;
  const Case kCases[] = {
      {"colour", [](auto* i, auto* o) { FlashFollowTextColor(i, o); }, field_color, shadow_alpha, 220, 285, 1.5f},
      {"colour, size", [](auto* i, auto* o) { FlashFollowTextColor(i, o, 2.0f); }, field_color, shadow_alpha, 220, 285,
       3.0f},
      {"colour, offset", [](auto* i, auto* o) { FlashFollowTextColor(i, o, 5.0f, -7.0f); }, field_color, shadow_alpha,
       225, 278, 1.5f},
      {"colour, offset, size", [](auto* i, auto* o) { FlashFollowTextColor(i, o, 5.0f, -7.0f, 0.5f); }, field_color,
       shadow_alpha, 225, 278, 0.75f},
      {"alpha", [](auto* i, auto* o) { FlashFollowTextAlpha(i, o); }, field_alpha, shadow_alpha, 220, 285, 1.5f},
      {"alpha, size", [](auto* i, auto* o) { FlashFollowTextAlpha(i, o, 2.0f); }, field_alpha, shadow_alpha, 220, 285,
       3.0f},
      {"alpha, offset", [](auto* i, auto* o) { FlashFollowTextAlpha(i, o, 5.0f, -7.0f); }, field_alpha, shadow_alpha,
       225, 278, 1.5f},
      {"alpha, offset, size", [](auto* i, auto* o) { FlashFollowTextAlpha(i, o, 5.0f, -7.0f, 0.5f); }, field_alpha,
       shadow_alpha, 225, 278, 0.75f},
      {"plain", [](auto* i, auto* o) { FlashFollowText(i, o); }, kItemColor, kItemShadow, 220, 285, 1.5f},
      {"plain, size", [](auto* i, auto* o) { FlashFollowText(i, o, 2.0f); }, kItemColor, kItemShadow, 220, 285, 3.0f},
      {"plain, offset", [](auto* i, auto* o) { FlashFollowText(i, o, 5.0f, -7.0f); }, kItemColor, kItemShadow, 225, 278,
       1.5f},
      {"plain, offset, size", [](auto* i, auto* o) { FlashFollowText(i, o, 5.0f, -7.0f, 0.5f); }, kItemColor,
       kItemShadow, 225, 278, 0.75f},
  };
  auto text = Text("label");
  text->Draw(nullptr, nullptr, 0.5f);  // the composition the item follows
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    GameFontItem item(1);
    item.SetColor(0x10, 0x20, 0x30, 0xF0);
    item.SetShadowColorPacked(kItemShadow);
    text->SetFollower(nullptr, 0);
    c.call(&item, text.get());
    for (int32_t corner = 0; corner < 4; ++corner) EXPECT_EQ(item.GetCornerColor(corner), c.color) << corner;
    EXPECT_EQ(item.GetShadowColor(), c.shadow);
    EXPECT_FLOAT_EQ(item.GetX(), c.x);
    EXPECT_FLOAT_EQ(item.GetY(), c.y) << "5 above the field's top";
    EXPECT_FLOAT_EQ(item.GetSize(), c.size) << "font height / 28 x the factor; the field's scale is not taken";
    EXPECT_FLOAT_EQ(item.GetFitWidth(), 600.0f) << "the composed width";
    EXPECT_EQ(text->GetFollower(), &item);
    EXPECT_EQ(text->GetFollowFlags(), GameFontItem::kFollowHideText | GameFontItem::kFollowDrawWithText);
  }
  text->SetFollower(nullptr, 0);
  FlashFollowTextColor(nullptr, text.get());
  FlashFollowTextColor(&item_, nullptr);
  EXPECT_EQ(text->GetFollower(), nullptr);
  EXPECT_EQ(item_.GetCornerColor(0), kItemColor) << "a null field or item: nothing happens";
}

TEST_F(FlashFontItemFollowTest, TheViewIsTheFieldAsLastComposed) {
  auto text = Text("label");
  GameFlashTextView view = text->MakeTextView();
  EXPECT_FLOAT_EQ(view.x, 100.0f) << "before a draw: the record's rectangle";
  EXPECT_FLOAT_EQ(view.y, 200.0f);
  EXPECT_FLOAT_EQ(view.scale_x, 1.0f);
  EXPECT_FLOAT_EQ(view.width, 300.0f);
  EXPECT_FLOAT_EQ(view.color[3], 1.0f);

  GameFlashDrawParams parent;
  parent.transform[2][0] = 1000.0f;  // the parent moves the field right
  parent.color_multiply[3] = 0.5f;
  text->Draw(nullptr, &parent, 0.5f);
  view = text->MakeTextView();
  EXPECT_FLOAT_EQ(view.x, 1220.0f);
  EXPECT_FLOAT_EQ(view.y, 290.0f);
  EXPECT_FLOAT_EQ(view.scale_x, 2.0f);
  EXPECT_FLOAT_EQ(view.scale_y, 1.5f);
  EXPECT_FLOAT_EQ(view.width, 600.0f);
  EXPECT_FLOAT_EQ(view.color[0], float(0x20) / 255.0f);
  EXPECT_FLOAT_EQ(view.color[3], 0.25f);
  EXPECT_FLOAT_EQ(view.font_height, 42.0f);
}

TEST_F(FlashFontItemFollowTest, TheFieldHidesItsTextAndDrawsTheItemWhileLinked) {
  // A forced marquee measures the text it prints: its width tells whether the field printed.
  auto text = Text("t_scroll_c");
  text->Draw(nullptr, nullptr, 0.5f);
  EXPECT_GT(text->GetTextWidth(), 0.0f);
  EXPECT_EQ(item_.GetWidth(), 0.0f) << "not linked: the item is not drawn";

  auto hidden = Text("t_scroll_c");
  FlashFollowText(&item_, hidden.get());
  hidden->Draw(nullptr, nullptr, 0.5f);
  EXPECT_EQ(hidden->GetTextWidth(), 0.0f) << "the field's own text is hidden";
  EXPECT_GT(item_.GetWidth(), 0.0f) << "the item was drawn with the field";
  EXPECT_EQ(state_->user_queue.count, 0) << "flushed";

  // Each flag on its own.
  GameFontItem drawn(2);
  drawn.SetText(u"ABC");
  auto shown = Text("t_scroll_c");
  shown->SetFollower(&drawn, GameFontItem::kFollowDrawWithText);
  shown->Draw(nullptr, nullptr, 0.5f);
  EXPECT_GT(shown->GetTextWidth(), 0.0f);
  EXPECT_GT(drawn.GetWidth(), 0.0f);
  GameFontItem skipped(3);
  skipped.SetText(u"ABC");
  auto only_hidden = Text("t_scroll_c");
  only_hidden->SetFollower(&skipped, GameFontItem::kFollowHideText);
  only_hidden->Draw(nullptr, nullptr, 0.5f);
  EXPECT_EQ(only_hidden->GetTextWidth(), 0.0f);
  EXPECT_EQ(skipped.GetWidth(), 0.0f);

  // A field that composes to alpha 0 draws neither; a reset field forgets its item.
  field_.color = 0x20C0E000u;
  GameFontItem faded(4);
  faded.SetText(u"ABC");
  auto clear = Text("t_scroll_c");
  FlashFollowText(&faded, clear.get());
  clear->Draw(nullptr, nullptr, 0.5f);
  EXPECT_EQ(faded.GetWidth(), 0.0f);
  clear->Reset();
  EXPECT_EQ(clear->GetFollower(), nullptr);
  EXPECT_EQ(clear->GetFollowFlags(), 0u);
}

TEST_F(FlashFontItemFollowTest, AHiddenFieldOfA3DPlayerMakesNoFontSprites) {
  auto text = Text("label");
  text->OwnParams().flags |= kGameFlashDraw3D;
  FlashFollowText(&item_, text.get());
  text->Draw(nullptr, nullptr, 0.5f);
  EXPECT_EQ(text->GetFontSprite(0), -1);
  EXPECT_EQ(text->GetFontSprite(1), -1);
  EXPECT_GT(item_.GetWidth(), 0.0f);
}

}  // namespace
