#include "media/pad_input_manager.h"

#include <gtest/gtest.h>

#include "media/pad.h"
#include "media/pad_server.h"

namespace {

KtKeySet Keys(std::initializer_list<int32_t> keys) {
  KtKeySet set;
  for (int32_t key : keys) set.Set(key);
  return set;
}

TEST(PadInputManagerTest, BindingsStartFromTheDefaultTableAndIgnoreBadSlots) {
  PadInputManager input;
  EXPECT_EQ(input.GetKeyBinding(0, 0), kGameKeyW);
  EXPECT_EQ(input.GetKeyBinding(0, 1), kGameKeyUpArrow);
  EXPECT_EQ(input.GetKeyBinding(0, 2), 0);
  EXPECT_EQ(input.GetKeyBinding(11, 2), kGameKeyX);
  struct Case {
    int32_t action, slot;
  };
  for (const Case& c : {Case{0, 3}, Case{0, -1}, Case{35, 0}, Case{-1, 0}}) {
    EXPECT_EQ(input.GetKeyBinding(c.action, c.slot), 0);
    input.SetKeyBinding(c.action, c.slot, kGameKeyF1);  // ignored, and nothing else changes
  }
  input.SetKeyBinding(34, 2, kGameKeyF1);
  EXPECT_EQ(input.GetKeyBinding(34, 2), kGameKeyF1);
  input.SetKeyBinding(34, 2, kGameKeyLast + 1);  // not a key
  EXPECT_EQ(input.GetKeyBinding(34, 2), kGameKeyF1);
  input.SetKeyBinding(34, 2, 0);  // empty again
  EXPECT_EQ(input.GetKeyBinding(34, 2), 0);
  for (int32_t action = 0; action < PadInputManager::kActionCount; ++action)
    for (int32_t slot = 0; slot < PadInputManager::kSlotCount; ++slot)
      EXPECT_EQ(input.GetKeyBinding(action, slot), PadInputManager::kDefaultKeyTable[action][slot]);
}

TEST(PadInputManagerTest, TheWindowFrameFlagIsTakenOverOncePerLogicFrame) {
  PadInputManager input;
  input.TakeWindowFrameFlag();
  EXPECT_EQ(input.window_frame_flag(), 0);
  input.MarkWindowFrameBegun();
  input.MarkWindowFrameBegun();             // two window frames in one logic frame
  EXPECT_EQ(input.window_frame_flag(), 0);  // not before WaitNextFrame takes it
  input.TakeWindowFrameFlag();
  EXPECT_EQ(input.window_frame_flag(), 1);
  input.TakeWindowFrameFlag();  // a logic frame without a window frame
  EXPECT_EQ(input.window_frame_flag(), 0);
}

TEST(PadInputManagerTest, KeyboardActionsNeedAnActiveWindowWithoutPendingActivation) {
  PadInputManager input;
  input.keyboard().Update(Keys({kGameKeyZ}));
  input.MarkWindowFrameBegun();
  input.TakeWindowFrameFlag();
  struct Case {
    int32_t active, pending;
    int32_t expected;
  };
  for (const Case& c : {Case{1, 0, 1}, Case{0, 0, 0}, Case{1, 1, 0}, Case{0, 1, 0}}) {
    SCOPED_TRACE(c.active * 10 + c.pending);
    input.SetWindowFocusState(c.active, c.pending);
    EXPECT_EQ(input.IsKeyActionTrigger(34), c.expected);  // key_z, return
    EXPECT_EQ(input.IsKeyActionHeld(34), c.expected);
    EXPECT_EQ(input.IsKeyActionTrigger(0), 0);  // key_w, up_arrow
  }
  // Held, not pressed again (the next window and logic frames): no trigger, still held.
  input.SetWindowFocusState(1, 0);
  input.keyboard().Update(Keys({kGameKeyZ}));
  input.MarkWindowFrameBegun();
  input.TakeWindowFrameFlag();
  EXPECT_EQ(input.IsKeyActionTrigger(34), 0);
  EXPECT_EQ(input.IsKeyActionHeld(34), 1);
}

TEST(PadInputManagerTest, TriggersOfAStaleWindowFrameDoNotCountTwice) {
  PadInputManager input;
  input.keyboard().Update(Keys({kGameKeyReturn}));
  input.MarkWindowFrameBegun();
  input.TakeWindowFrameFlag();
  EXPECT_EQ(input.IsKeyActionTrigger(13), 1);
  EXPECT_EQ(input.IsAnyKeyTrigger(), 1);
  input.TakeWindowFrameFlag();  // the next logic frame, no window frame in between
  EXPECT_EQ(input.IsKeyActionTrigger(13), 0);
  EXPECT_EQ(input.IsAnyKeyTrigger(), 0);
}

TEST(PadInputManagerTest, AKeyEdgeOfAnEarlierWindowFrameCountsOnceInTheNextLogicFrame) {
  // Two window frames between two logic frames: the press of the first is
  // not overwritten by the second (held, no longer pressed there).
  PadInputManager input;
  input.keyboard().Update(Keys({kGameKeyReturn}));
  input.MarkWindowFrameBegun();
  input.keyboard().Update(Keys({kGameKeyReturn}));
  input.MarkWindowFrameBegun();
  input.TakeWindowFrameFlag();
  EXPECT_EQ(input.IsKeyActionTrigger(13), 1);
  EXPECT_EQ(input.IsAnyKeyTrigger(), 1);
  // A tap inside one logic frame: pressed and released both count.
  input.keyboard().Update(Keys({}));
  input.MarkWindowFrameBegun();
  input.TakeWindowFrameFlag();
  EXPECT_EQ(input.IsKeyActionTrigger(13), 0);
  input.keyboard().Update(Keys({kGameKeyReturn}));
  input.MarkWindowFrameBegun();
  input.keyboard().Update(Keys({}));
  input.MarkWindowFrameBegun();
  input.TakeWindowFrameFlag();
  EXPECT_EQ(input.IsKeyActionTrigger(13), 1);
  EXPECT_EQ(input.IsKeyActionHeld(13), 0);
  // An edge made after the logic frame took the flag waits for the next one.
  input.keyboard().Update(Keys({kGameKeyReturn}));
  input.TakeWindowFrameFlag();  // its window frame has not marked itself yet
  EXPECT_EQ(input.IsKeyActionTrigger(13), 0);
  input.MarkWindowFrameBegun();
  input.TakeWindowFrameFlag();
  EXPECT_EQ(input.IsKeyActionTrigger(13), 1);
  input.MarkWindowFrameBegun();
  input.TakeWindowFrameFlag();
  EXPECT_EQ(input.IsKeyActionTrigger(13), 0);
}

TEST(PadInputManagerTest, AnyPadButtonIsAnyKey) {
  PadInputManager input;
  KtPad pad(0);
  input.SetPad(&pad);
  EXPECT_EQ(input.IsAnyKeyTrigger(), 0);
  pad.SetButtons(0x400000, 0x400000);
  EXPECT_EQ(input.IsAnyKeyTrigger(), 1);
  pad.SetButtons(0x400000, 0);  // held only
  EXPECT_EQ(input.IsAnyKeyTrigger(), 0);
}

TEST(PadInputManagerTest, ButtonXIsAFreshPressOfThePadsX) {
  PadInputManager input;
  EXPECT_EQ(input.IsButtonXTrigger(), 0);  // no pad
  KtPad pad(0);
  input.SetPad(&pad);
  pad.SetButtons(PadInputManager::kPadButtonX, PadInputManager::kPadButtonX);
  EXPECT_EQ(input.IsButtonXTrigger(), 1);
  pad.SetButtons(PadInputManager::kPadButtonX, 0);  // held only
  EXPECT_EQ(input.IsButtonXTrigger(), 0);
  pad.SetButtons(0x40, 0x40);  // another button
  EXPECT_EQ(input.IsButtonXTrigger(), 0);
}

TEST(PadInputManagerTest, CreateMakesOneManager) {
  EXPECT_EQ(PadInputManager::GetInstance(), nullptr);
  PadInputManager* input = PadInputManager::Create();
  EXPECT_EQ(PadInputManager::Create(), input);
  EXPECT_EQ(PadInputManager::GetInstance(), input);
  PadInputManager::Destroy();
  EXPECT_EQ(PadInputManager::GetInstance(), nullptr);
}

TEST(PadServerMasksTest, DecideAndCancelMasksReachEveryPad) {
  KtPadServer server;
  KtPad early(0), late(1);
  server.SetPad(0, &early);
  server.SetDecideMask(0x40);
  server.SetCancelMask(0x20);
  EXPECT_EQ(early.decide_mask(), 0x40u);
  EXPECT_EQ(early.cancel_mask(), 0x20u);
  server.SetPad(1, &late);  // a pad registered later takes the masks in force
  EXPECT_EQ(late.decide_mask(), 0x40u);
  EXPECT_EQ(late.cancel_mask(), 0x20u);
  late.SetButtons(0x40, 0x40);
  EXPECT_TRUE(late.IsDecideTrigger());
  EXPECT_FALSE(late.IsCancelTrigger());
  server.SetPad(4, &late);  // no such slot
  EXPECT_EQ(server.pad(4), nullptr);
  server.SetPad(0, nullptr);
  EXPECT_EQ(server.pad(0), nullptr);
}

}  // namespace
