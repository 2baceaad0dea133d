// The menus' mouse: its buttons and wheel as menu input, the row of a text
// panel under a point of the screen, and pointing that moves a menu's cursor.
#include <gtest/gtest.h>

#include <string>

#include "media/game_input_sources.h"
#include "media/pad_input_manager.h"
#include "menus/menu_pad_input.h"
#include "menus/menu_text_panel.h"

namespace {

struct Mouse final : GameInputMouse {
  int32_t Exists() const override { return 1; }
  uint32_t GetHeld() const override { return pressed; }
  uint32_t GetPressed() const override { return pressed; }
  int32_t GetWheel() const override { return wheel; }
  float GetDeltaX() const override { return delta; }
  float GetDeltaY() const override { return delta; }
  int32_t GetX() const override { return x; }
  int32_t GetY() const override { return y; }
  int32_t GetAreaWidth() const override { return area_width; }
  int32_t GetAreaHeight() const override { return area_height; }
  GameInputRect GetClientRect() const override { return {0, 0, 1920, 1080}; }
  int32_t x = 900, y = 500;
  int32_t area_width = 1920, area_height = 1080;
  uint32_t pressed = 0;
  int32_t wheel = 0;
  float delta = 0.0f;
};

struct Options final : GameInputOptions {
  int32_t IsInputBlocked() const override { return blocked; }
  int32_t blocked = 0;
};

TEST(MenuPadInputTest, TheMouseDecidesWithItsLeftButtonGoesBackWithItsRightAndTurnsTheWheel) {
  const struct {
    const char* what;
    uint32_t pressed;
    int32_t wheel;
    float delta;
    int32_t blocked;
    bool decide, cancel, up, down, pointed;
  } cases[] = {
      {"left button", 0x1, 0, 0.0f, 0, true, false, false, false, false},
      {"right button", 0x2, 0, 0.0f, 0, false, true, false, false, false},
      {"middle button", 0x4, 0, 0.0f, 0, false, false, false, false, false},
      {"wheel away", 0, 1, 0.0f, 0, false, false, true, false, false},
      {"wheel back", 0, -1, 0.0f, 0, false, false, false, true, false},
      {"moved", 0, 0, 3.0f, 0, false, false, false, false, true},
      {"everything while the input is blocked", 0x3, 1, 3.0f, 1, false, false, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PadInputManager input;
    Mouse mouse;
    Options options;
    mouse.pressed = c.pressed;
    mouse.wheel = c.wheel;
    mouse.delta = c.delta;
    options.blocked = c.blocked;
    if (c.pointed) {
      // A smaller render size: the place is told on the 1920 x 1080 screen.
      mouse.x = 600;
      mouse.y = 333;
      mouse.area_width = 1280;
      mouse.area_height = 720;
    }
    input.SetMouse(&mouse);
    input.SetOptions(&options);
    input.MarkWindowFrameBegun();
    input.TakeWindowFrameFlag();
    input.UpdateMouse(1'000'000);
    input.UpdateWheel();
    const MenuPadInput menu = ReadMenuPadInput(&input);
    EXPECT_EQ(menu.decide, c.decide);
    EXPECT_EQ(menu.cancel, c.cancel);
    EXPECT_EQ(menu.up, c.up);
    EXPECT_EQ(menu.down, c.down);
    EXPECT_EQ(menu.pointed, c.pointed);
    if (c.pointed) {
      EXPECT_EQ(menu.point_x, 900);
      EXPECT_EQ(menu.point_y, 499);
    }
  }
}

// Three rows under a heading at 300: their text at 396, 448 and 500, 40 high,
// each row's line reaching half the 12-pixel gap above and below its text.
TEST(MenuPadInputTest, ARowIsItsLineAcrossTheScreen) {
  MenuTextPanelState panel;
  panel.visible = 1;
  panel.row_count = 3;
  panel.top = 300.0f;
  const struct {
    int32_t x, y, row;
  } cases[] = {
      {960, 389, -1}, {960, 390, 0}, {960, 416, 0}, {0, 441, 0}, {1919, 442, 1}, {960, 493, 1},
      {960, 494, 2},  {960, 545, 2}, {960, 546, -1}, {-1, 416, -1}, {1920, 416, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    EXPECT_EQ(MenuTextPanelRowAt(panel, c.x, c.y), c.row);
  }
  panel.visible = 0;
  EXPECT_EQ(MenuTextPanelRowAt(panel, 960, 416), -1);  // a hidden panel has no rows
  panel.visible = 1;
  panel.row_count = 0;
  EXPECT_EQ(MenuTextPanelRowAt(panel, 960, 416), -1);
}

// Pointing moves the cursor to the row under the mouse, counted from the
// menu's first row on the panel; a point off those rows, or a mouse that did
// not move, leaves the cursor, and the directions still move it.
TEST(MenuPadInputTest, PointingPutsTheCursorOnTheRowUnderTheMouse) {
  MenuTextPanelState panel;
  panel.visible = 1;
  panel.row_count = 4;  // a slot line, then Yes, No and a hint
  panel.top = 300.0f;
  const struct {
    const char* what;
    bool pointed;
    int32_t y;
    bool down;
    int32_t cursor;  // from 0
    bool moved;
  } cases[] = {
      {"onto the menu's second row", true, 520, false, 1, true},
      {"onto its first, where the cursor is", true, 470, false, 0, false},
      {"onto the panel row before the menu's", true, 400, false, 0, false},
      {"onto the panel row after the menu's", true, 560, false, 0, false},
      {"below every row", true, 700, false, 0, false},
      {"not moved: the point counts for nothing", false, 520, false, 0, false},
      {"off the rows, down pressed", true, 700, true, 1, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MenuPadInput input;
    input.pointed = c.pointed;
    input.point_x = 960;
    input.point_y = c.y;
    input.down = c.down;
    int32_t cursor = 0;
    EXPECT_EQ(MoveMenuCursor(input, &panel, 1, 2, &cursor), c.moved);
    EXPECT_EQ(cursor, c.cursor);
  }
  MenuPadInput pointed;
  pointed.pointed = true;
  pointed.point_y = 520;
  int32_t cursor = 0;
  EXPECT_FALSE(MoveMenuCursor(pointed, nullptr, 1, 2, &cursor));  // no panel: nothing to point at
}

}  // namespace
