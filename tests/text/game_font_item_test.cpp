// Font item state: presets, setters, and following a flash text object.
#include "text/game_font_item.h"

#include <gtest/gtest.h>

namespace {

// Colours as the tables write them (0xRRGGBBAA) into the stored form (red lowest).
constexpr uint32_t C(uint32_t rrggbbaa) {
  return (rrggbbaa >> 24) | ((rrggbbaa >> 8) & 0xFF00u) | ((rrggbbaa << 8) & 0xFF0000u) | (rrggbbaa << 24);
}

TEST(GameFontItem, ANewItemHasPresetZeroAndTheDefaults) {
  GameFontItemFlash item(7);
  EXPECT_EQ(item.GetSlot(), 7);
  EXPECT_FLOAT_EQ(item.GetSize(), 0.66f);
  float x, y;
  item.GetPitch(&x, &y);
  EXPECT_EQ(x, 1.5f);
  EXPECT_EQ(y, 15.0f);
  EXPECT_EQ(item.GetShadowType(), 2);
  EXPECT_EQ(item.GetShadowColor(), C(0x000000FF));
  item.GetShadowOffset(&x, &y);
  EXPECT_FLOAT_EQ(x, 1.96f);
  EXPECT_FLOAT_EQ(y, 1.82f);
  EXPECT_EQ(item.GetCornerColor(0), C(0xFFFFFFFF));
  EXPECT_EQ(item.GetCornerColor(1), C(0xFFFFFFFF));
  EXPECT_EQ(item.GetCornerColor(2), C(0xA0A0A0FF));
  EXPECT_EQ(item.GetCornerColor(3), C(0xA0A0A0FF));
  EXPECT_EQ(item.GetX(), 163.0f);
  EXPECT_EQ(item.GetY(), 512.0f);
  EXPECT_EQ(item.GetAlign(), 0);
  float left, top, right, bottom;
  item.GetClipRect(&left, &top, &right, &bottom);
  EXPECT_EQ(right, 1920.0f);
  EXPECT_EQ(bottom, 1088.0f);
  EXPECT_EQ(item.GetClipEnable(), 0);
  EXPECT_EQ(item.GetText(), nullptr);
  EXPECT_EQ(item.GetFirstNumber(), -1);
  EXPECT_TRUE(item.IsVisible());
  EXPECT_EQ(item.GetWidth(), 0.0f);  // no text: nothing measured
  EXPECT_EQ(item.GetHeight(), 0.0f);
}

TEST(GameFontItem, Presets) {
  struct Case {
    int32_t preset;
    float size, pitch_x, pitch_y;
    int32_t shadow_type;
    uint32_t shadow;
    float shadow_x;
    uint32_t c0, c2, c3;
    int32_t align;
    float x, y;
  } cases[] = {
      {1, 0.66f, 1.5f, 15, 2, 0x501E00FF, 1.96f, 0xFAE60FFF, 0xFA960AFF, 0xFA960AFF, 1, 163, 512},
      {3, 0.66f, 1.5f, 5.32f, 2, 0xFFFFFFFF, 1.96f, 0xFF0000FF, 0xFFC800FF, 0xFF0000FF, 1, 163, 512},
      {6, 0.66f, 0, 5.32f, 2, 0xCC1300FF, 1.9f, 0xFF6702FF, 0xBAFCA8FF, 0xBAFCA8FF, 1, 163, 512},
      {7, 0.66f, 0, 10, 2, 0x0144A0FF, 0.5f, 0xFFFFFFFF, 0x1F57E5FF, 0x1F57E5FF, 0, 163, 512},
      {10, 0.6f, 1, 10, 2, 0x000000FF, 1, 0xFFFFFFFF, 0x00FFFFFF, 0x73FFFFFF, 1, 163, 512},
      {15, 0.9f, 1, 10, 2, 0x055A00FF, 1, 0xFFFFFFFF, 0x64E61EFF, 0x64E61EFF, 2, 163, 512},
      {18, 0.56f, 1, 10, 2, 0x000000FF, 1.2f, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0, 340, 610},
      {19, 0.8f, 1, 10, 2, 0x000000FF, 1.2f, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 2, 1150, 640},
      {20, 1, 0, 5.32f, 1, 0x83BEFFFF, 0, 0xFFFFFFFF, 0xFFFFFFFF, 0xF0FFFFFF, 1, 163, 512},
      {-3, 1, 0, 5.32f, 1, 0x83BEFFFF, 0, 0xFFFFFFFF, 0xFFFFFFFF, 0xF0FFFFFF, 1, 163, 512},
  };
  for (const Case& c : cases) {
    GameFontItemFlash item(0);
    item.SetAlign(1);  // presets without an align leave it
    item.ApplyPreset(c.preset);
    SCOPED_TRACE(c.preset);
    EXPECT_FLOAT_EQ(item.GetSize(), c.size);
    float x, y;
    item.GetPitch(&x, &y);
    EXPECT_FLOAT_EQ(x, c.pitch_x);
    EXPECT_FLOAT_EQ(y, c.pitch_y);
    EXPECT_EQ(item.GetShadowType(), c.shadow_type);
    EXPECT_EQ(item.GetShadowColor(), C(c.shadow));
    item.GetShadowOffset(&x, &y);
    EXPECT_FLOAT_EQ(x, c.shadow_x);
    EXPECT_EQ(item.GetCornerColor(0), C(c.c0));
    EXPECT_EQ(item.GetCornerColor(1), C(c.c0));
    EXPECT_EQ(item.GetCornerColor(2), C(c.c2));
    EXPECT_EQ(item.GetCornerColor(3), C(c.c3));
    EXPECT_EQ(item.GetAlign(), c.align);
    EXPECT_EQ(item.GetX(), c.x);
    EXPECT_EQ(item.GetY(), c.y);
  }
}

TEST(GameFontItem, SettersStoreWhatTheyName) {
  GameFontItemFlash item(0);
  item.SetColor(1, 2, 3, 4);
  for (int32_t corner = 0; corner < 4; ++corner) EXPECT_EQ(item.GetCornerColor(corner), 0x04030201u);
  item.SetCornerAlpha(2, 0x99);
  EXPECT_EQ(item.GetCornerColor(2), 0x99030201u);
  EXPECT_EQ(item.GetCornerAlpha(2), 0x99);
  item.SetAlpha(0x10);
  EXPECT_EQ(item.GetCornerColor(0), 0x10030201u);
  EXPECT_EQ(item.GetCornerColor(2), 0x10030201u);
  item.SetCornerColor(1, 9, 8, 7, 6);
  EXPECT_EQ(item.GetCornerColor(1), 0x06070809u);
  item.SetCornerColorPacked(3, 0xAABBCCDDu);
  EXPECT_EQ(item.GetCornerColor(3), 0xAABBCCDDu);

  item.SetShadowColor(10, 20, 30, 40);
  EXPECT_EQ(item.GetShadowColor(), 0x281E140Au);
  item.SetShadowColor(1, 2, 3);  // keeps the alpha
  EXPECT_EQ(item.GetShadowColor(), 0x28030201u);
  item.SetShadowAlpha(0xFF);
  EXPECT_EQ(item.GetShadowColor(), 0xFF030201u);

  item.SetClipRect(1, 2, 3, 4);  // a rectangle set is a rectangle in force
  EXPECT_EQ(item.GetClipEnable(), 1);
  item.SetClipEnable(0);
  EXPECT_EQ(item.GetClipEnable(), 0);

  item.SetDigitText(u"<DIG=●>", 12, 3);
  EXPECT_EQ(item.GetKind(), GameFontItem::kDigitText);
  EXPECT_EQ(item.GetFirstNumber(), 12);
  item.SetTwoNumberText(u"x", 1, 2, 0, 0);
  EXPECT_EQ(item.GetKind(), GameFontItem::kTwoNumberText);
  EXPECT_EQ(item.GetSecondNumber(), 2);
  item.SetNarrowText("abc");
  EXPECT_EQ(item.GetKind(), GameFontItem::kNarrowText);
  item.SetNumber(5, 2);
  EXPECT_EQ(item.GetKind(), GameFontItem::kNumber);
  EXPECT_EQ(item.GetText(), nullptr);
  item.SetVisible(false);
  EXPECT_FALSE(item.IsVisible());
}

TEST(GameFontItem, FollowsAFlashTextObjectByFlags) {
  const GameFlashTextView object{{1.0f, 0.5f, 0.0f, 0.2f}, 400.0f, 300.0f, 1.5f, 0.5f, 56.0f, 640.0f};
  GameFontItemFlash item(0);
  // Colour, position, size by scale and font height, width: 0xF5 less the object-side bits.
  const float offset[2] = {10.0f, 20.0f};
  const uint32_t left = item.FollowFlashText(object, 0.5f, offset, 0xF5);
  EXPECT_EQ(left, 0x60u);  // hide the object's text and draw along with it: the flash side's part
  EXPECT_EQ(item.GetCornerColor(3), 0x33007FFFu);
  EXPECT_EQ(item.GetShadowColor() >> 24, 0x33u);
  EXPECT_EQ(item.GetX(), 410.0f);
  EXPECT_EQ(item.GetY(), 315.0f);  // 300 + 20 - 5
  EXPECT_FLOAT_EQ(item.GetSize(), 0.5f * 1.0f * 2.0f);  // mean scale 1, font height 56 / 28
  EXPECT_EQ(item.GetFitWidth(), 640.0f);

  GameFontItemFlash faded(1);
  faded.FollowFlashText(object, 1.0f, nullptr, GameFontItem::kFollowAlpha | GameFontItem::kFollowPosition);
  EXPECT_EQ(faded.GetCornerColor(0), 0x33FFFFFFu);  // only the alpha changed
  EXPECT_EQ(faded.GetX(), 400.0f);
  EXPECT_EQ(faded.GetY(), 295.0f);
  EXPECT_FLOAT_EQ(faded.GetSize(), 0.66f);
}

}  // namespace
