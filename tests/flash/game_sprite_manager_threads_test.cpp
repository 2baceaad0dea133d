// The sprite manager driven from two threads at once, as the game drives it:
// the logic thread creates sprites (into free slots and into taken ones,
// whose old sprite is retired), copies, releases and steps the animations,
// while the window thread runs the posted commands, the update that frees
// released and retired sprites, and the screen composition's reads. (Run
// under the thread sanitizer, this is the race check.)
#include <gtest/gtest.h>

#include <cstdint>
#include <latch>
#include <thread>

#include "flash/game_sprite.h"
#include "flash/game_sprite_manager.h"
#include "sprite_test_host.h"
#include "support/threaded_poster.h"

namespace {

class GameSpriteManagerThreadsTest : public SpriteTest {
 protected:
  void SetUp() override {
    SpriteTest::SetUp();
    KtSetWindowCommandPoster(&threaded_);
  }
  q7test::ThreadedPoster threaded_;
};

TEST_F(GameSpriteManagerThreadsTest, SpritesCreatedReleasedAndRetiredWhileTheWindowThreadUpdates) {
  Kt2Texture* red = MakeTexture(0xFF0000FFu);
  constexpr int32_t kSlots = 24;
  constexpr int32_t kFrames = 300;
  std::latch start(2);  // both threads' frames overlap from the first

  std::thread window_thread([&] {
    start.arrive_and_wait();
    GameScreenItem item;
    for (int32_t frame = 0; frame < kFrames; ++frame) {
      threaded_.RunAll();
      manager_->Update();
      for (int32_t slot = 0; slot < kSlots; ++slot) manager_->GetScreenItem(slot, &item);
      manager_->CountGroupTriangles(0);
    }
  });
  start.arrive_and_wait();
  for (int32_t frame = 0; frame < kFrames; ++frame) {
    for (int32_t slot = 0; slot < kSlots; ++slot) {
      switch ((frame + slot) % 5) {
        case 0:  // into the slot, free or taken (a taken one's sprite is retired)
          manager_->CreateFromTexture(red, 1, "t", slot);
          break;
        case 1:
          manager_->Load(0, "l", -1);
          break;
        case 2:
          manager_->Copy((slot + 1) % kSlots, 0, 0, slot);
          break;
        case 3:  // before the release: the game never touches a sprite it released (the
                 // window thread, unpaced here, may free it any pass later)
          if (GameSprite* sprite = manager_->GetSprite(slot)) sprite->SetPosition(float(frame), float(slot));
          manager_->IsReady(slot);
          break;
        default:
          manager_->Release(slot);
          break;
      }
    }
    manager_->UpdateAnimes();
  }
  window_thread.join();

  // Every release done and every retired sprite gone: the live count is the
  // sprites the slots hold, none lost, none counted twice.
  for (int32_t slot = 0; slot < GameSpriteManager::kSlotCount; ++slot) manager_->Release(slot);
  for (int32_t i = 0; i <= GameSpriteManager::kReleaseDelay + 1; ++i) {
    threaded_.RunAll();
    manager_->Update();
  }
  EXPECT_EQ(manager_->GetLiveCount(), 0);
  EXPECT_EQ(manager_->FindFreeSlot(), 0);
}

}  // namespace
