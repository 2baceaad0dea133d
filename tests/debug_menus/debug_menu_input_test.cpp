#include "debug_menus/debug_menu_input.h"

#include <gtest/gtest.h>

#include <vector>

#include "media/pad.h"
#include "media/pad_input_manager.h"

namespace {

KtKeySet Keys(std::initializer_list<int32_t> keys) {
  KtKeySet set;
  for (int32_t key : keys) set.Set(key);
  return set;
}

// One window frame and the logic frame after it.
DebugMenuInput Frame(PadInputManager& input, CheckerPad& repeat) {
  input.MarkWindowFrameBegun();
  input.TakeWindowFrameFlag();
  return ReadDebugMenuInput(&input, &repeat);
}

TEST(DebugMenuInputTest, HeldKeysAndPadButtonsShareTheCheckersRepeat) {
  struct Case {
    const char* name;
    std::initializer_list<int32_t> keys;
    uint32_t pad_held;
    bool DebugMenuInput::*trigger;
    bool DebugMenuInput::*repeat;
  };
  const Case cases[] = {
      {"down arrow", {kGameKeyDownArrow}, 0, &DebugMenuInput::down_trigger, &DebugMenuInput::down_repeat},
      {"key W (up)", {kGameKeyW}, 0, &DebugMenuInput::up_trigger, &DebugMenuInput::up_repeat},
      {"left arrow", {kGameKeyLeftArrow}, 0, &DebugMenuInput::left_trigger, &DebugMenuInput::left_repeat},
      {"D-pad right", {}, CheckerPad::kRight, &DebugMenuInput::right_trigger, &DebugMenuInput::right_repeat},
      {"left stick down", {}, CheckerPad::kLeftStickDown, &DebugMenuInput::down_trigger, &DebugMenuInput::down_repeat},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PadInputManager input;
    KtPad pad(0);
    input.SetPad(&pad);
    CheckerPad repeat;
    std::vector<int32_t> repeats;
    int32_t triggers = 0;
    for (int32_t frame = 0; frame < 40; ++frame) {
      input.keyboard().Update(Keys(c.keys));
      pad.SetButtons(c.pad_held, frame == 0 ? c.pad_held : 0u);
      const DebugMenuInput in = Frame(input, repeat);
      if (in.*(c.repeat)) repeats.push_back(frame);
      triggers += in.*(c.trigger) ? 1 : 0;
      // A logic frame without a window frame neither repeats nor counts.
      input.TakeWindowFrameFlag();
      const DebugMenuInput idle = ReadDebugMenuInput(&input, &repeat);
      EXPECT_FALSE(idle.*(c.repeat));
    }
    // After 30 frames, every 4 (the press itself is the trigger).
    EXPECT_EQ(repeats, (std::vector<int32_t>{30, 34, 38}));
    EXPECT_EQ(triggers, 1);
  }
}

// A slow build runs a logic frame between window frames: the press lands on
// it as a trigger, and the window frame after it must not step again.
TEST(DebugMenuInputTest, APressSeenFirstBetweenWindowFramesStepsTheCursorOnce) {
  PadInputManager input;
  KtPad pad(0);
  input.SetPad(&pad);
  CheckerPad repeat;
  int32_t cursor = 0;
  pad.SetButtons(CheckerPad::kDown, CheckerPad::kDown);
  input.TakeWindowFrameFlag();  // no window frame behind this logic frame
  EXPECT_EQ(MoveDebugCursor(ReadDebugMenuInput(&input, &repeat), 5, &cursor), DebugCursorResult::kMoved);
  pad.SetButtons(CheckerPad::kDown, 0u);  // still held
  EXPECT_EQ(MoveDebugCursor(Frame(input, repeat), 5, &cursor), DebugCursorResult::kNone);
  EXPECT_EQ(cursor, 1);
}

TEST(DebugMenuInputTest, DecideAndCancelFromThePadOrTheKeyboard) {
  PadInputManager input;
  KtPad pad(0);
  input.SetPad(&pad);
  CheckerPad repeat;
  pad.SetButtons(0x20, 0x20);  // the pad's decide button
  DebugMenuInput in = Frame(input, repeat);
  EXPECT_TRUE(in.decide);
  EXPECT_TRUE(in.any_key);
  EXPECT_FALSE(in.cancel);
  pad.SetButtons(0, 0);
  input.keyboard().Update(Keys({kGameKeyEscape}));
  in = Frame(input, repeat);
  EXPECT_TRUE(in.cancel);
  EXPECT_FALSE(in.decide);
  input.keyboard().Update(Keys({}));
  input.keyboard().Update(Keys({kGameKeyReturn}));
  in = Frame(input, repeat);
  EXPECT_TRUE(in.decide);
  // Without the input manager nothing is pressed.
  in = ReadDebugMenuInput(nullptr, &repeat);
  EXPECT_FALSE(in.decide || in.any_key || in.up_repeat);
}

}  // namespace
