// Flash players driven through the manager as the game drives them, with the
// player's timelines running: gotos and play end, one flash frame per logic
// frame at 30 and 144 window frames a second, layer pause, instances playing
// on their own and the release of a drawn slot.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "flash/game_flash_manager.h"
#include "flash/gx_flash_player.h"
#include "kernel/string_hash.h"
#include "resource/resource_file.h"
#include "support/flash_file_builder.h"
#include "flash_manager_fixture.h"
#include "support/holding_poster.h"

namespace {

using q7test::CountingMovie;

class GameFlashPlaybackTest : public q7test::FlashManagerFixture {};

TEST_F(GameFlashPlaybackTest, AGotoIsPendingUntilItsCommandRanAndPlaysToTheStop) {
  const int32_t slot = Loaded(Movie(CountingMovie()));
  EXPECT_TRUE(manager_->IsPlayEnd(slot));  // a new player shows nothing until its first goto
  EXPECT_EQ(manager_->GotoLabelName(slot, "no_such_label", 1), 0);
  EXPECT_EQ(poster_.size(), 0u);  // an unknown label posts nothing
  ASSERT_EQ(manager_->GotoLabel(slot, KtStringHash("fl_in"), 1), 1);
  EXPECT_FALSE(manager_->IsPlayEnd(slot));  // the same logic frame: not yet run, not ended
  int32_t frames = 0;
  while (!manager_->IsPlayEnd(slot) && frames < 20) {
    LogicAndWindowFrame();
    ++frames;
  }
  EXPECT_TRUE(manager_->IsPlayEnd(slot));
  EXPECT_EQ(manager_->GetCurrentFrame(slot), 3);  // stopped on "fl_wait"
  EXPECT_LE(frames, 5);
}

// 60 logic frames a second against 30, 60 and 144 window frames: the movie
// advances one flash frame per logic frame (speeds 2 and 0.5 by their factor).
TEST_F(GameFlashPlaybackTest, MoviesRunOneFramePerLogicFrameWhateverTheWindowRate) {
  const std::vector<uint8_t>& image = Movie(CountingMovie(400));
  struct Case {
    int32_t window_rate;
    float speed;
    int32_t frames_per_second;
  };
  const Case cases[] = {{30, 1.0f, 60}, {144, 1.0f, 60}, {60, 1.0f, 60}, {144, 2.0f, 120}, {30, 0.5f, 30}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.window_rate) + " window frames, speed " + std::to_string(c.speed));
    const int32_t slot = Loaded(image);
    manager_->SetPlaySpeed(slot, c.speed);
    ASSERT_EQ(manager_->GotoFrame(slot, 4, 1), 1);  // past the stop
    int32_t frame_at_1s = -1;
    int32_t last = 0;
    for (int32_t tick = 1; tick <= 3 * 720; ++tick) {  // ticks of 1/720 s
      if (tick % 12 == 0) manager_->PostAdvanceAll();
      if (tick % (720 / c.window_rate) == 0) {
        WindowFrame();
        last = manager_->GetCurrentFrame(slot);
      }
      if (tick == 720) frame_at_1s = last;
    }
    EXPECT_EQ(last - frame_at_1s, 2 * c.frames_per_second);
    manager_->Release(slot);
    for (int32_t i = 0; i < 6; ++i) WindowFrame();
    EXPECT_EQ(manager_->GetPlayer(slot), nullptr);
  }
}

TEST_F(GameFlashPlaybackTest, PlayersOfAPausedLayerKeepTheirFrameExceptOnTheTopLayers) {
  const std::vector<uint8_t>& image = Movie(CountingMovie(100));
  const int32_t paused = Loaded(image);
  const int32_t any_view = Loaded(image);
  manager_->SetLayer(paused, 1);
  manager_->SetLayer(any_view, 31);
  manager_->GotoFrame(paused, 4, 1);
  manager_->GotoFrame(any_view, 4, 1);
  WindowFrame();
  manager_->SetPausedByLayer(1, 1);
  manager_->SetPausedByLayer(31, 1);  // never paused this way
  const int32_t before[2] = {manager_->GetCurrentFrame(paused), manager_->GetCurrentFrame(any_view)};
  for (int32_t i = 0; i < 5; ++i) LogicAndWindowFrame();
  EXPECT_EQ(manager_->GetCurrentFrame(paused), before[0]);
  EXPECT_EQ(manager_->GetCurrentFrame(any_view), before[1] + 5);
  manager_->SetPausedByLayer(1, 0);
  LogicAndWindowFrame();
  EXPECT_EQ(manager_->GetCurrentFrame(paused), before[0] + 1);
}

TEST_F(GameFlashPlaybackTest, AnInstancePlaysOnItsOwn) {
  const int32_t source = Loaded(Movie(CountingMovie()));
  const int32_t instance = manager_->CreateInstance(source, "copy", -1);
  WindowFrame();
  manager_->GotoFrame(instance, 4, 1);
  for (int32_t i = 0; i < 3; ++i) LogicAndWindowFrame();
  EXPECT_GT(manager_->GetCurrentFrame(instance), 4);
  EXPECT_EQ(manager_->GetCurrentFrame(source), 0);
}

// A released slot that is drawn every frame goes at the second update after
// the release (one update and one draw since it).
TEST_F(GameFlashPlaybackTest, AReleasedSlotDrawnEveryFrameGoesAtTheSecondUpdate) {
  const int32_t slot = Loaded(Movie(CountingMovie()));
  manager_->Release(slot);
  poster_.RunAll();
  int32_t update = 0;
  while (manager_->GetPlayer(slot) != nullptr && update < 10) {
    manager_->Update();
    ++update;
    if (manager_->GetPlayer(slot) != nullptr) manager_->DrawSlot(slot, nullptr, 0.0f);
  }
  EXPECT_EQ(update, 2);
}

}  // namespace
