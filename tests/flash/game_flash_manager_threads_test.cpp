// The flash manager driven from two threads at once, as the game drives it:
// the logic thread requests, releases, claims slots again and posts its
// advances while the window thread runs the posted commands and the update,
// which frees released slots. (Run under the thread sanitizer, this is the
// race check.)
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "flash/game_flash_manager.h"
#include "kernel/window_command_poster.h"
#include "flash_manager_fixture.h"
#include "support/threaded_poster.h"

namespace {

class GameFlashManagerThreadsTest : public q7test::FlashManagerFixture {
 protected:
  void SetUp() override {
    q7test::FlashManagerFixture::SetUp();
    KtSetWindowCommandPoster(&threaded_);
  }
  q7test::ThreadedPoster threaded_;
};

TEST_F(GameFlashManagerThreadsTest, SlotsAdvancedReleasedAndClaimedAgainWhileTheWindowThreadFreesThem) {
  const std::vector<uint8_t>& image = Movie(q7test::CountingMovie());
  constexpr int32_t kSlots = 8;
  constexpr int32_t kLogicFrames = 400;
  for (int32_t slot = 0; slot < kSlots; ++slot)
    ASSERT_EQ(manager_->LoadFromMemory(image.data(), image.size(), &textures_, nullptr, 0, "m", slot), slot);

  std::atomic<bool> done{false};
  std::thread window_thread([&] {
    while (!done.load()) {
      threaded_.RunAll();
      manager_->Update();
    }
  });
  for (int32_t frame = 0; frame < kLogicFrames; ++frame) {
    for (int32_t slot = 0; slot < kSlots; ++slot) {
      // Loaded slots take turns: a release, and now and then the same slot
      // claimed again at once (the window thread may be freeing the old one).
      if (!manager_->IsLoaded(slot) || (frame + slot) % 3 != 0) continue;
      manager_->GotoLabelName(slot, "fl_in", 1);
      manager_->Release(slot);
      if ((frame + slot) % 2 == 0) manager_->LoadFromMemory(image.data(), image.size(), &textures_, nullptr, 0, "m", slot);
    }
    manager_->PostAdvanceAll();
    for (int32_t slot = 0; slot < kSlots; ++slot) {
      manager_->IsPlayEnd(slot);
      manager_->GetCurrentFrame(slot);
    }
  }
  done.store(true);
  window_thread.join();

  // A slot claimed again after its release keeps its new request: it loads.
  threaded_.RunAll();
  for (int32_t i = 0; i < 8; ++i) manager_->Update();
  int32_t live = 0;
  for (int32_t slot = 0; slot < kSlots; ++slot) {
    if (manager_->GetHandle(slot) == nullptr) continue;
    ++live;
    EXPECT_TRUE(manager_->IsLoaded(slot)) << slot;
  }
  EXPECT_EQ(manager_->GetLiveCount(), live);
}

}  // namespace
