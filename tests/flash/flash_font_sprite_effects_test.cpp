// The font sprites' flash windows over the flash manager: each request is
// posted and reaches the window's player only at the next window frame; the
// opening plays "fl_in"; a window's state lands in the player's placement,
// 3D pivot, layer, priority, alpha and 3D switches.
#include "flash/flash_font_sprite_effects.h"

#include <gtest/gtest.h>

#include <vector>

#include "flash/game_flash_manager.h"
#include "flash/gx_flash_player.h"
#include "resource/resource_file.h"
#include "support/flash_file_builder.h"
#include "support/holding_poster.h"

// Named so that the file can share a chunk with the folder's other test files.
namespace flash_font_sprite_effects_test {

namespace {

// A shape at frame 0 ("fl_in"), a stop at frame 3 ("fl_wait"), ten frames.
std::vector<uint8_t> EffectsWindowMovie() {
  q7test::FlashTimeline main;
  main.depth_count = 1;
  main.frames.resize(10);
  main.frames[0].label = "fl_in";
  main.frames[0].tags = {q7test::FlashPlaceObject(1, 3, 0), q7test::FlashShowFrame()};
  main.frames[3].label = "fl_wait";
  main.frames[3].tags = {q7test::FlashDoAction(q7test::FlashActions().Stop()), q7test::FlashShowFrame()};
  for (int32_t f = 1; f < 10; ++f)
    if (f != 3) main.frames[f].tags = {q7test::FlashShowFrame()};
  q7test::FlashFileBuilder builder;
  builder.AddShape({q7test::FlashQuad{}});
  builder.AddMain(main);
  return builder.Build();
}

class FlashFontSpriteEffectsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    KtSetWindowCommandPoster(&poster_);
    manager_ = GameFlashManager::Create();
    image_ = EffectsWindowMovie();
  }
  void TearDown() override {
    GameFlashManager::Destroy();
    KtSetWindowCommandPoster(nullptr);
  }
  void WindowFrame() {
    poster_.RunAll();
    manager_->Update();
  }
  // A window's flash slot as LoadWindow makes it, from memory instead of a package.
  int32_t Window() {
    return manager_->LoadFromMemory(image_.data(), image_.size(), &textures_, nullptr, 0,
                                    FlashFontSpriteEffects::kWindowName, -1);
  }

  q7test::HoldingPoster poster_;
  GameFlashManager* manager_ = nullptr;
  Kt2ResourceFile textures_;
  std::vector<uint8_t> image_;
  GameFontSpriteEffects* effects_ = FlashFontSpriteEffects::Get();
};

TEST_F(FlashFontSpriteEffectsTest, AWindowLoadsOpensAndGoesAtTheWindowFrames) {
  EXPECT_EQ(effects_->LoadWindow(nullptr), -1);
  EXPECT_EQ(manager_->GetLiveCount(), 0);

  const int32_t slot = Window();
  ASSERT_GE(slot, 0);
  EXPECT_FALSE(effects_->IsWindowLoaded(slot)) << "built at the window frame";
  WindowFrame();
  ASSERT_TRUE(effects_->IsWindowLoaded(slot));
  EXPECT_TRUE(manager_->IsPlayEnd(slot)) << "nothing plays before the opening";

  effects_->OpenWindow(slot);
  EXPECT_FALSE(manager_->IsPlayEnd(slot)) << "the goto is on its way";
  WindowFrame();
  EXPECT_EQ(manager_->GetCurrentFrame(slot), 0) << "fl_in";
  for (int32_t frame = 0; frame < 6; ++frame) {
    manager_->PostAdvanceAll();
    WindowFrame();
  }
  EXPECT_EQ(manager_->GetCurrentFrame(slot), 3) << "played on into the stop at fl_wait";
  EXPECT_TRUE(manager_->IsPlayEnd(slot));

  effects_->SetWindowVisible(slot, 0);
  EXPECT_EQ(manager_->GetPlayer(slot)->visible, 1) << "posted";
  WindowFrame();
  EXPECT_EQ(manager_->GetPlayer(slot)->visible, 0);

  effects_->ReleaseWindow(slot);
  for (int32_t frame = 0; frame < 8; ++frame) WindowFrame();
  EXPECT_FALSE(effects_->IsWindowLoaded(slot));
  EXPECT_EQ(manager_->GetLiveCount(), 0);

  // Without a flash manager every request is a no-op.
  GameFlashManager::Destroy();
  EXPECT_FALSE(effects_->IsWindowLoaded(0));
  effects_->OpenWindow(0);
  effects_->SetWindowState(0, FontSpriteWindowState{});
  EXPECT_EQ(poster_.size(), 0u);
  manager_ = GameFlashManager::Create();
}

TEST_F(FlashFontSpriteEffectsTest, AWindowStateReachesEveryFieldOfThePlayer) {
  const int32_t slot = Window();
  WindowFrame();
  ASSERT_TRUE(effects_->IsWindowLoaded(slot));
  const FontSpriteWindowState state{{10.0f, 20.0f, 0.5f, 1.0f},
                                    {2.0f, 3.0f, 1.0f, 0.0f},
                                    {0.0f, 30.0f, 45.0f, 0.0f},
                                    {100.0f, 200.0f, 300.0f, 1.0f},
                                    {0.25f, 0.5f, 0.75f, 0.0f},
                                    {5.0f, 6.0f, 7.0f, 0.0f},
                                    12,
                                    -3,
                                    0.375f,
                                    1,
                                    0,
                                    1,
                                    1};
  effects_->SetWindowState(slot, state);
  const GxFlashPlayer* player = manager_->GetPlayer(slot);
  EXPECT_EQ(player->layer, -1) << "posted";
  WindowFrame();
  for (int32_t k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    EXPECT_FLOAT_EQ(player->position[k], state.position[k]);
    EXPECT_FLOAT_EQ(player->scale[k], state.scale[k]);
    EXPECT_FLOAT_EQ(player->rotation[k], state.rotation[k]);
    EXPECT_FLOAT_EQ(player->position3d[k], state.pivot_position[k]);
    EXPECT_FLOAT_EQ(player->scale3d[k], state.pivot_scale[k]);
    EXPECT_FLOAT_EQ(player->angles3d[k], state.pivot_rotation[k]);
  }
  EXPECT_EQ(player->layer, 12);
  EXPECT_EQ(player->priority, -3);
  EXPECT_FLOAT_EQ(player->color[3], 0.375f);
  EXPECT_EQ(player->draw_3d, 1);
  EXPECT_EQ(player->depth_test, 0);
  EXPECT_EQ(player->no_3d_transform, 1);
  EXPECT_EQ(player->billboard, 1);
}

}  // namespace

}  // namespace flash_font_sprite_effects_test
