#include "graphics/game_screen_manager.h"

#include <gtest/gtest.h>

#include "kernel/task_server.h"

namespace {

KtPassNode* Node(int i) {
  static int tags[2];
  return reinterpret_cast<KtPassNode*>(&tags[i]);
}

TEST(GameScreenManagerTest, OneTaskUnderTheRootThatKeepsTheFramesLayerRequests) {
  KtTaskServer tasks;
  KtTask* root = new KtTask(&tasks, "TaskRoot");
  GameScreenManager* screen = GameScreenManager::Create(root);
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(GameScreenManager::Create(root), screen);
  EXPECT_EQ(GameScreenManager::GetInstance(), screen);
  EXPECT_EQ(screen->GetParent(), root);
  EXPECT_STREQ(screen->GetName(), "GameScreenManager");

  screen->BuildFrameDrawList();
  screen->DrawLayer(-1, Node(0));
  screen->DrawLayer(-2, nullptr);  // no node: nothing asked
  screen->DrawLayer(-2, Node(1));
  ASSERT_EQ(screen->layer_draw_count(), 2);
  EXPECT_EQ(screen->layer_draw(1).layer, -2);
  EXPECT_EQ(screen->layer_draw(1).node, Node(1));
  screen->BuildFrameDrawList();  // a new frame starts empty
  EXPECT_EQ(screen->layer_draw_count(), 0);
  EXPECT_EQ(screen->built_frames(), 2);
  root->DestroyNow();
  EXPECT_EQ(GameScreenManager::GetInstance(), nullptr);
}

}  // namespace
