#pragma once
// The flash manager as the game drives it, for tests: movies from the test
// file builder loaded from memory, a holding poster standing in for the
// render command queue, and the window thread's frame run by hand.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "flash/game_flash_manager.h"
#include "kernel/window_command_poster.h"
#include "resource/resource_file.h"
#include "support/flash_file_builder.h"
#include "support/holding_poster.h"

namespace q7test {

// A shape placed at frame 0 ("fl_in"), a stop at frame 3 ("fl_wait"), `frames` frames in all.
inline FlashFileBuilder CountingMovie(int32_t frames = 40) {
  FlashTimeline main;
  main.depth_count = 1;
  for (int32_t f = 0; f < frames; ++f) main.frames.push_back(FlashFrame{});
  main.frames[0].label = "fl_in";
  main.frames[0].tags = {FlashPlaceObject(1, 3, 0), FlashShowFrame()};
  main.frames[3].label = "fl_wait";
  main.frames[3].tags = {FlashDoAction(FlashActions().Stop()), FlashShowFrame()};
  for (int32_t f = 1; f < frames; ++f)
    if (f != 3) main.frames[f].tags = {FlashShowFrame()};
  FlashFileBuilder builder;
  builder.AddShape({FlashQuad{}});
  builder.AddMain(main);
  return builder;
}

class FlashManagerFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    KtSetWindowCommandPoster(&poster_);
    manager_ = GameFlashManager::Create();
  }
  void TearDown() override {
    GameFlashManager::Destroy();
    KtSetWindowCommandPoster(nullptr);
  }

  // Flash bytes, kept for the test's length.
  const std::vector<uint8_t>& Movie(const FlashFileBuilder& builder) {
    images_.push_back(std::make_unique<std::vector<uint8_t>>(builder.Build()));
    return *images_.back();
  }
  // A slot loaded from memory and built by one window frame.
  int32_t Loaded(const std::vector<uint8_t>& image, int32_t slot = -1) {
    slot = manager_->LoadFromMemory(image.data(), image.size(), &textures_, nullptr, 0, "movie", slot);
    WindowFrame();
    EXPECT_TRUE(manager_->IsLoaded(slot));
    return slot;
  }
  // The window thread's frame: the posted commands, then the update.
  void WindowFrame() {
    poster_.RunAll();
    manager_->Update();
  }
  // A logic frame's advances, then the window frame that runs them.
  void LogicAndWindowFrame() {
    manager_->PostAdvanceAll();
    WindowFrame();
  }

  HoldingPoster poster_;
  GameFlashManager* manager_ = nullptr;
  Kt2ResourceFile textures_;  // no textures: the movies draw flat colours
  std::vector<std::unique_ptr<std::vector<uint8_t>>> images_;
};

}  // namespace q7test
