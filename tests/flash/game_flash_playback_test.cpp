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
#include "support/holding_poster.h"

namespace {

// A shape placed at frame 0 ("fl_in"), a stop at frame 3 ("fl_wait"), `frames` frames in all.
q7test::FlashFileBuilder CountingMovie(int32_t frames = 40) {
  q7test::FlashTimeline main;
  main.depth_count = 1;
  for (int32_t f = 0; f < frames; ++f) main.frames.push_back(q7test::FlashFrame{});
  main.frames[0].label = "fl_in";
  main.frames[0].tags = {q7test::FlashPlaceObject(1, 3, 0), q7test::FlashShowFrame()};
  main.frames[3].label = "fl_wait";
  main.frames[3].tags = {q7test::FlashDoAction(q7test::FlashActions().Stop()), q7test::FlashShowFrame()};
  for (int32_t f = 1; f < frames; ++f)
    if (f != 3) main.frames[f].tags = {q7test::FlashShowFrame()};
  q7test::FlashFileBuilder builder;
  builder.AddShape({q7test::FlashQuad{}});
  builder.AddMain(main);
  return builder;
}

class GameFlashPlaybackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    KtSetWindowCommandPoster(&poster_);
    manager_ = GameFlashManager::Create();
  }
  void TearDown() override {
    GameFlashManager::Destroy();
    KtSetWindowCommandPoster(nullptr);
  }
  const std::vector<uint8_t>& Movie(const q7test::FlashFileBuilder& builder) {
    images_.push_back(std::make_unique<std::vector<uint8_t>>(builder.Build()));
    return *images_.back();
  }
  int32_t Loaded(const std::vector<uint8_t>& image) {
    const int32_t slot = manager_->LoadFromMemory(image.data(), image.size(), &textures_, nullptr, 0, "movie", -1);
    WindowFrame();
    EXPECT_TRUE(manager_->IsLoaded(slot));
    return slot;
  }
  void WindowFrame() {
    poster_.RunAll();
    manager_->Update();
  }
  void LogicAndWindowFrame() {
    manager_->PostAdvanceAll();
    WindowFrame();
  }

  q7test::HoldingPoster poster_;
  GameFlashManager* manager_ = nullptr;
  Kt2ResourceFile textures_;
  std::vector<std::unique_ptr<std::vector<uint8_t>>> images_;
};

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
