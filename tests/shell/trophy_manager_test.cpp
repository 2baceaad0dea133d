#include "shell/trophy_manager.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/storefront.h"

namespace {

class TrophyManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(platform::RunningStorefront(), nullptr);  // the runs below have no storefront
    manager_ = TrophyManager::Create();
    ASSERT_NE(manager_, nullptr);
  }
  void TearDown() override { TrophyManager::Destroy(); }

  TrophyManager* manager_ = nullptr;
};

TEST_F(TrophyManagerTest, NothingQueuedStepsDoNothing) {
  EXPECT_EQ(TrophyManager::Create(), manager_);  // made once
  for (int32_t i = 0; i < 10; ++i) manager_->Step();
  EXPECT_EQ(manager_->GetState(), TrophyManager::kStopped);  // not started: stays stopped

  manager_->Start();
  for (int32_t i = 0; i < 10; ++i) manager_->Step();
  EXPECT_EQ(manager_->GetState(), TrophyManager::kIdle);
  EXPECT_EQ(manager_->GetCurrentId(), -1);
  EXPECT_FALSE(manager_->GetTrophy().IsStorePending());
  manager_->Start();  // only from the stopped state
  manager_->Step();
  EXPECT_EQ(manager_->GetState(), TrophyManager::kIdle);
}

// Ids queued before the start are issued in slot order, one every three
// steps, the first on the sixth step; without a storefront each is consumed.
TEST_F(TrophyManagerTest, QueuedIdsAreIssuedInOrderEveryThreeSteps) {
  manager_->Unlock(5);
  manager_->Unlock(0);  // dropped
  manager_->Unlock(7);
  manager_->Unlock(9);
  EXPECT_EQ(manager_->GetQueuedCount(), 3);
  manager_->Start();
  std::vector<std::pair<int32_t, int32_t>> issued;  // (step, id)
  for (int32_t step = 1; step <= 14; ++step) {
    const int32_t before = manager_->GetState();
    manager_->Step();
    if (before == TrophyManager::kUnlocking && manager_->GetState() == TrophyManager::kUnlocking) {
      issued.emplace_back(step, manager_->GetCurrentId());
    }
  }
  EXPECT_EQ(issued, (std::vector<std::pair<int32_t, int32_t>>{{6, 5}, {9, 7}, {12, 9}}));
  EXPECT_EQ(manager_->GetQueuedCount(), 0);
  EXPECT_EQ(manager_->GetState(), TrophyManager::kIdle);

  for (int32_t i = 0; i < TrophyManager::kQueueSize + 1; ++i) manager_->Unlock(1 + i % 40);
  EXPECT_EQ(manager_->GetQueuedCount(), TrophyManager::kQueueSize);  // the 21st is dropped
}

}  // namespace
