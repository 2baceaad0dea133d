// The font sprite manager driven from two threads at once, as the game drives
// it: the logic thread creates font sprites, releases them, sets them and
// steps their animations, while the window thread runs the posted commands,
// the update that frees released slots, and the screen composition's reads.
// (Run under the thread sanitizer, this is the race check.)
#include <gtest/gtest.h>

#include <cstdint>
#include <latch>
#include <thread>

#include "support/font_fixture.h"
#include "support/threaded_poster.h"
#include "text/game_font_sprite.h"
#include "text/game_font_sprite_manager.h"

namespace {

class FontSpriteManagerThreadsTest : public ::testing::Test {
 protected:
  FontSpriteManagerThreadsTest() : font_(0, q7test::FontFixtureGrid(u"ABC", 20, 46)) {}
  void SetUp() override {
    ASSERT_TRUE(font_.ok());
    KtSetWindowCommandPoster(&threaded_);
    manager_ = GameFontSpriteManager::Create();
  }
  void TearDown() override {
    GameFontSpriteManager::Destroy();
    KtSetWindowCommandPoster(nullptr);
  }

  q7test::FontFixture font_;
  q7test::ThreadedPoster threaded_;
  GameFontSpriteManager* manager_ = nullptr;
};

TEST_F(FontSpriteManagerThreadsTest, SpritesCreatedAndReleasedWhileTheWindowThreadFreesThem) {
  constexpr int32_t kSlots = 16;
  constexpr int32_t kFrames = 300;
  std::latch start(2);  // both threads' frames overlap from the first
  // The game's logic never touches a sprite after releasing it: the window
  // thread may free it any pass later (here it runs unpaced, many passes a
  // logic frame).
  bool released[kSlots] = {};

  std::thread window_thread([&] {
    start.arrive_and_wait();
    for (int32_t frame = 0; frame < kFrames; ++frame) {
      threaded_.RunAll();
      manager_->Update();
      for (int32_t slot = 0; slot < kSlots; ++slot) manager_->GetSprite(slot);
    }
  });
  start.arrive_and_wait();
  for (int32_t frame = 0; frame < kFrames; ++frame) {
    for (int32_t slot = 0; slot < kSlots; ++slot) {
      switch ((frame + slot) % 4) {
        case 0:  // into a slot the window thread has freed (creating into a taken one keeps its sprite)
          if (manager_->GetSprite(slot) == nullptr && manager_->Create(u"AB", nullptr, -1, 1, "t", slot) == slot)
            released[slot] = false;
          break;
        case 1:
          manager_->Release(slot);
          released[slot] = true;
          break;
        case 2:
          if (released[slot]) break;
          if (GameFontSprite* sprite = manager_->GetSprite(slot)) sprite->SetPriority(frame);
          break;
        default:
          manager_->IsAllFinished();
          break;
      }
    }
    manager_->UpdateAnimes();
  }
  window_thread.join();

  // Every slot released and freed on the sixth pass: none left, none counted twice.
  manager_->ReleaseAll();
  for (int32_t i = 0; i < 7; ++i) {
    threaded_.RunAll();
    manager_->Update();
  }
  EXPECT_EQ(manager_->GetLiveCount(), 0);
  EXPECT_EQ(manager_->FindFreeSlot(), 0);
}

}  // namespace
