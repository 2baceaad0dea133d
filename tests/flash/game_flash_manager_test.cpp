// The flash manager as the game drives it: requests and queries on the logic
// thread, commands held by a poster until the "window frame" runs them, then
// the manager's update.
#include "flash/game_flash_manager.h"

#include <gtest/gtest.h>

#include <string>

#include "support/holding_poster.h"

namespace {

class GameFlashManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    KtSetWindowCommandPoster(&poster_);
    manager_ = GameFlashManager::Create();
  }
  void TearDown() override {
    GameFlashManager::Destroy();
    KtSetWindowCommandPoster(nullptr);
  }
  // The window thread's frame: the posted commands, then the update.
  void WindowFrame() {
    poster_.RunAll();
    manager_->Update();
  }

  q7test::HoldingPoster poster_;
  GameFlashManager* manager_ = nullptr;
};

TEST_F(GameFlashManagerTest, RefusedRequestsAndQueriesOfUnusedSlots) {
  EXPECT_EQ(manager_->Load("./flash/a.ktc", 13, -1), -1);
  EXPECT_EQ(manager_->Load(std::string(256, 'a').c_str(), 13, -1), -1);
  EXPECT_EQ(manager_->Load(nullptr, 13, -1), -1);
  EXPECT_EQ(manager_->Load("flash/a.ktc", 13, 400), -1);
  EXPECT_EQ(manager_->LoadFromPackage(nullptr, "p", -1), -1);
  EXPECT_EQ(manager_->CreateInstance(-1, "x", -1), -1);
  EXPECT_EQ(manager_->CreateInstance(7, "x", -1), -1);  // no player there
  EXPECT_EQ(poster_.size(), 0u);
  EXPECT_EQ(manager_->GetLiveCount(), 0);
  for (int32_t slot : {-1, 5, 400}) {
    EXPECT_FALSE(manager_->IsLoaded(slot)) << slot;
    EXPECT_FALSE(manager_->IsFailed(slot)) << slot;
    EXPECT_TRUE(manager_->IsPlayEnd(slot)) << slot;
    EXPECT_EQ(manager_->GetCurrentFrame(slot), 0) << slot;
    EXPECT_EQ(manager_->GetHandle(slot), nullptr) << slot;
    EXPECT_EQ(manager_->GetPlayer(slot), nullptr) << slot;
    EXPECT_EQ(manager_->GetTextureCount(slot), -1) << slot;
    EXPECT_EQ(manager_->GotoLabelName(slot, "fl_in", 1), 0) << slot;
  }
}

// Two loads in one logic frame take consecutive slots before either ran; a
// path whose file does not exist ends its slot failed at the window frame:
// never loaded, play "ended", and Release gives the slot back.
TEST_F(GameFlashManagerTest, AMissingFileEndsTheSlotFailedAndReleaseFreesIt) {
  const int32_t a = manager_->Load("flash/no_such_screen.ktc", 13, -1);
  const int32_t b = manager_->Load("flash/no_such_menu.ktc", 13, -1);
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 1);
  EXPECT_FALSE(manager_->IsFailed(a));  // not known before the window frame
  manager_->Release(a);  // still requested: nothing to release yet
  EXPECT_EQ(poster_.size(), 2u);
  WindowFrame();
  for (int32_t slot : {a, b}) {
    EXPECT_TRUE(manager_->IsFailed(slot)) << slot;
    EXPECT_FALSE(manager_->IsLoaded(slot)) << slot;
    EXPECT_TRUE(manager_->IsPlayEnd(slot)) << slot;
    EXPECT_NE(manager_->GetHandle(slot), nullptr) << slot;
  }
  EXPECT_EQ(manager_->FindFreeSlot(), 2);
  manager_->Release(a);
  EXPECT_TRUE(manager_->IsFailed(a));  // until the window frame
  WindowFrame();
  EXPECT_FALSE(manager_->IsFailed(a));
  EXPECT_EQ(manager_->GetHandle(a), nullptr);
  EXPECT_EQ(manager_->FindFreeSlot(), a);
  EXPECT_TRUE(manager_->IsFailed(b));
  EXPECT_EQ(manager_->GetLiveCount(), 1);
}

}  // namespace
