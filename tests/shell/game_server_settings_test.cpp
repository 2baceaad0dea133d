#include "shell/game_server_settings.h"

#include <gtest/gtest.h>

#include "kernel/thread.h"
#include "shell/render_command_queue.h"

namespace {

void EndLogicFrame(RenderCommandQueue& queue) {
  ASSERT_TRUE(queue.PostFrameMarker());
  queue.Publish();
  queue.AdvanceLogicFrame();
}

TEST(GameServerSettings, ConstructionValues) {
  const GameServerSettings settings;
  EXPECT_EQ(settings.GetPresentInterval(), 1);
  EXPECT_EQ(settings.GetClearColor(), 0x80000000u);
  EXPECT_EQ(settings.GetRegionCode(), 5);
  EXPECT_EQ(settings.GetTextLanguage(), 0);
  EXPECT_EQ(settings.GetConfirmCancelSwap(), 1);
  EXPECT_EQ(settings.GetPadKind(), kPadKindUnknown);
  EXPECT_EQ(settings.GetPadHelpType(), kPadHelpPad);
  EXPECT_EQ(settings.GetFxaaSetting(), 1);
}

TEST(GameServerSettings, HalfRatePresentTakesEffectOnlyWhenTheWindowFrameDrains) {
  RenderCommandQueue queue;
  queue.SetWindowThreadId(0xFFFFFFFFu);  // this test posts as the logic thread
  GameServerSettings settings;
  ASSERT_TRUE(settings.SetHalfRatePresent(queue));
  EXPECT_EQ(settings.GetPresentInterval(), 1);
  EndLogicFrame(queue);
  queue.Drain();
  EXPECT_EQ(settings.GetPresentInterval(), 2);

  ASSERT_TRUE(settings.RestorePresentInterval(queue));
  EXPECT_EQ(settings.GetPresentInterval(), 2);
  EndLogicFrame(queue);
  queue.Drain();
  EXPECT_EQ(settings.GetPresentInterval(), 1);

  // On the window thread the change is at once.
  queue.SetWindowThreadId(KtGetCurrentThreadId());
  ASSERT_TRUE(settings.SetHalfRatePresent(queue));
  EXPECT_EQ(settings.GetPresentInterval(), 2);
  ASSERT_TRUE(settings.RestorePresentInterval(queue));
  EXPECT_EQ(settings.GetPresentInterval(), 1);
}

TEST(GameServerSettings, ConfirmCancelSwapChoosesTheMasks) {
  GameServerSettings settings;
  EXPECT_EQ(settings.GetDecideMask(), 0x40u);
  EXPECT_EQ(settings.GetCancelMask(), 0x20u);
  settings.SetConfirmCancelSwap(0);
  EXPECT_EQ(settings.GetDecideMask(), 0x20u);
  EXPECT_EQ(settings.GetCancelMask(), 0x40u);
}

}  // namespace
