// The particle manager's 100 slots: creation in a given or the lowest free
// slot, release marks and the window thread's deletion, the logic step of the
// live roots and the layer pause.
#include "flash/game_particle_manager.h"

#include <gtest/gtest.h>

#include "flash/game_particle_root.h"

namespace {

class GameParticleManagerTest : public testing::Test {
 protected:
  void SetUp() override { particles_ = GameParticleManager::Create(); }
  void TearDown() override { GameParticleManager::Destroy(); }

  GameParticleManager* particles_ = nullptr;
};

TEST_F(GameParticleManagerTest, IsCreatedOnceWithEmptySlots) {
  ASSERT_NE(particles_, nullptr);
  EXPECT_EQ(GameParticleManager::Create(), particles_);
  EXPECT_EQ(GameParticleManager::GetInstance(), particles_);
  EXPECT_EQ(particles_->GetLiveCount(), 0);
  for (int32_t slot : {-1, 0, 99, 100}) EXPECT_EQ(particles_->GetParticle(slot), nullptr) << slot;
  GameParticleManager::Destroy();
  EXPECT_EQ(GameParticleManager::GetInstance(), nullptr);
}

TEST_F(GameParticleManagerTest, CreatesRootsInTheGivenOrTheLowestFreeSlot) {
  EXPECT_EQ(particles_->CreateRoot(16, "smoke", 5), 5);
  EXPECT_EQ(particles_->CreateRoot(8, nullptr, -1), 0);
  EXPECT_EQ(particles_->CreateRoot(8, "taken", 5), -1);
  EXPECT_EQ(particles_->CreateRoot(8, "outside", 100), -1);
  EXPECT_EQ(particles_->CreateRoot(0, "empty", -1), -1);
  EXPECT_EQ(particles_->GetLiveCount(), 2);

  const GameParticleRoot* smoke = particles_->GetParticle(5);
  ASSERT_NE(smoke, nullptr);
  EXPECT_EQ(smoke->GetCapacity(), 16);
  EXPECT_STREQ(smoke->GetName(), "smoke");
  EXPECT_EQ(smoke->GetSlot(), 5);
  EXPECT_STREQ(particles_->GetParticle(0)->GetName(), GameParticleRoot::kUnnamed);

  // Filling every slot: the 101st root finds none.
  for (int32_t i = 2; i < GameParticleManager::kSlotCount; ++i) EXPECT_NE(particles_->CreateRoot(1, "fill", -1), -1);
  EXPECT_EQ(particles_->GetLiveCount(), GameParticleManager::kSlotCount);
  EXPECT_EQ(particles_->CreateRoot(1, "one too many", -1), -1);
}

// A pool larger than one draw command can carry is not made: -1, and the
// slot it took goes with the next window-frame deletion.
TEST_F(GameParticleManagerTest, ARootWhosePoolCannotBeMadeGivesMinusOneAndItsSlotGoes) {
  EXPECT_EQ(particles_->CreateRoot(GameParticleRoot::kMaxCapacity + 1, "huge", 3), -1);
  EXPECT_TRUE(particles_->IsReleaseRequested(3));
  EXPECT_EQ(particles_->CreateRoot(4, "other", 3), -1);  // still taken until the deletion
  particles_->DeleteReleased();
  EXPECT_EQ(particles_->GetParticle(3), nullptr);
  EXPECT_EQ(particles_->GetLiveCount(), 0);
  EXPECT_EQ(particles_->CreateRoot(GameParticleRoot::kMaxCapacity, "largest", 3), 3);
  EXPECT_EQ(particles_->GetParticle(3)->GetCapacity(), GameParticleRoot::kMaxCapacity);
}

// A released root is no longer stepped, and goes at the next window-frame deletion.
TEST_F(GameParticleManagerTest, ReleasedSlotsStopAndAreDeletedOnTheWindowFrame) {
  ASSERT_EQ(particles_->CreateRoot(4, "a", 1), 1);
  ASSERT_EQ(particles_->CreateRoot(4, "b", 2), 2);
  for (int32_t slot : {1, 2}) {
    particles_->GetParticle(slot)->active = 1;
    particles_->GetParticle(slot)->emission_period = 100.0f;  // the timer shows the steps
  }
  particles_->Update();
  particles_->Release(1);
  particles_->Release(7);    // free: ignored
  particles_->Release(-3);   // outside: ignored
  EXPECT_TRUE(particles_->IsReleaseRequested(1));
  EXPECT_FALSE(particles_->IsReleaseRequested(2));
  particles_->Update();
  EXPECT_EQ(particles_->GetParticle(1)->emission_timer, 1.0f);
  EXPECT_EQ(particles_->GetParticle(2)->emission_timer, 2.0f);

  particles_->DeleteReleased();
  EXPECT_EQ(particles_->GetParticle(1), nullptr);
  EXPECT_NE(particles_->GetParticle(2), nullptr);
  EXPECT_EQ(particles_->GetLiveCount(), 1);
  EXPECT_EQ(particles_->CreateRoot(4, "c", -1), 0);
  EXPECT_EQ(particles_->CreateRoot(4, "d", -1), 1);  // the freed slot is taken again
}

TEST_F(GameParticleManagerTest, PausesTheRootsOfALayerButNeverLayers30To32) {
  for (int32_t layer : {4, 4, 5, 30, 31, 32}) {
    const int32_t slot = particles_->CreateRoot(1, "p", -1);
    particles_->GetParticle(slot)->layer = layer;
  }
  for (int32_t layer : {4, 30, 31, 32}) particles_->SetLayerPaused(layer, 1);
  const int32_t expected[] = {1, 1, 0, 0, 0, 0};
  for (int32_t slot = 0; slot < 6; ++slot) EXPECT_EQ(particles_->GetParticle(slot)->paused, expected[slot]) << slot;
  particles_->SetLayerPaused(4, 0);
  EXPECT_EQ(particles_->GetParticle(0)->paused, 0);
}

}  // namespace
