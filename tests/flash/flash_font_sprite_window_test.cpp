// A font sprite's flash window from end to end: the window's package loaded
// by the package manager, the window built from it as a flash slot named
// "FontSpriteWindow" with the effects the game installs, opened at "fl_in"
// once loaded, shown and placed from its sprite (behind it), and gone with
// the window.
#include <gtest/gtest.h>

#include "files/package_manager.h"
#include "flash/flash_font_sprite_effects.h"
#include "flash/game_flash_manager.h"
#include "flash/gx_flash_player.h"
#include "sprite_test_host.h"
#include "support/flash_file_builder.h"
#include "support/resident_fixture.h"
#include "text/game_font_sprite.h"
#include "text/game_font_sprite_manager.h"

// Named so that the file can share a chunk with the folder's other test files.
namespace flash_font_sprite_window_test {

namespace {

class FlashFontSpriteWindowTest : public SpriteTest {
 protected:
  void SetUp() override {
    SpriteTest::SetUp();
    flash_ = GameFlashManager::Create();
    SetGameFontSpriteEffects(FlashFontSpriteEffects::Get());
  }
  void TearDown() override {
    SetGameFontSpriteEffects(nullptr);
    GameFontSpriteManager::Destroy();
    GameFlashManager::Destroy();
    SpriteTest::TearDown();
  }
  // A logic frame (the font sprites' animations and windows), then a window frame.
  void Frame() {
    GameFontSpriteManager::GetInstance()->UpdateAnimes();
    flash_->PostAdvanceAll();
    WindowFrame();
    flash_->Update();
  }

  GameFlashManager* flash_ = nullptr;
};

std::vector<uint8_t> WindowMovie() {
  q7test::FlashTimeline main;
  main.depth_count = 1;
  main.frames.resize(6);
  main.frames[0].label = "fl_in";
  main.frames[0].tags = {q7test::FlashPlaceObject(1, 3, 0), q7test::FlashShowFrame()};
  main.frames[3].label = "fl_wait";
  main.frames[3].tags = {q7test::FlashDoAction(q7test::FlashActions().Stop()), q7test::FlashShowFrame()};
  for (int32_t f : {1, 2, 4, 5}) main.frames[f].tags = {q7test::FlashShowFrame()};
  q7test::FlashFileBuilder builder;
  builder.AddShape({q7test::FlashQuad{}});
  builder.AddMain(main);
  return builder.Build();
}

TEST_F(FlashFontSpriteWindowTest, AWindowIsBuiltFromItsPackageOpenedAndPlacedBehindItsSprite) {
  const SrdImages images = TextureFile("window", 4, 4, 0xFF808080u);
  q7test::ResidentData data("q7_font_window");
  data.WritePackage("flash/window.ktc",
                    {q7test::KtcFile("flash.sfl", WindowMovie()), q7test::KtcFile("texture.srd", images.srd),
                     q7test::KtcFile("texture.srdv", images.srdv)});
  ASSERT_TRUE(data.Load({}));
  PackageManager* packages = PackageManager::GetInstance();
  ASSERT_TRUE(packages->Request("flash/window.ktc", 13));
  ASSERT_TRUE(
      data.Frames([&] { return packages->IsLoaded("flash/window.ktc") || packages->IsFailed("flash/window.ktc"); }));
  PackageIndex* package = packages->Find("flash/window.ktc");
  ASSERT_NE(package, nullptr);

  GameFontSpriteManager* fonts = GameFontSpriteManager::Create();
  const int32_t slot = fonts->Create(u"AB", nullptr, 2, 0, "line", -1);
  ASSERT_GE(slot, 0);
  GameFontSprite* sprite = fonts->GetSprite(slot);
  sprite->priority = 20;
  sprite->camera = 4;
  sprite->HandOverPlacement();  // the window follows what the window thread handed over
  FontSpriteWindow* window = fonts->CreateWindow(slot, package);
  ASSERT_NE(window, nullptr);
  ASSERT_GE(window->flash_slot, 0);
  const int32_t flash_slot = window->flash_slot;
  EXPECT_EQ(flash_->GetPlayer(flash_slot), nullptr) << "built at the window frame";

  for (int32_t frame = 0; frame < 4 && window->started == 0; ++frame) Frame();
  ASSERT_EQ(window->started, 1);
  const GxFlashPlayer* player = flash_->GetPlayer(flash_slot);
  ASSERT_NE(player, nullptr);
  EXPECT_STREQ(player->GetName(), FlashFontSpriteEffects::kWindowName);
  EXPECT_EQ(player->visible, 0) << "a window shows once asked";

  window->visible = 1;
  for (int32_t frame = 0; frame < 6; ++frame) Frame();
  EXPECT_EQ(flash_->GetCurrentFrame(flash_slot), 3) << "opened at fl_in, waiting at fl_wait";
  EXPECT_EQ(player->visible, 1);
  EXPECT_EQ(player->layer, 4);
  EXPECT_EQ(player->priority, 15) << "behind its text";

  fonts->DeleteWindow(slot);
  for (int32_t frame = 0; frame < 8; ++frame) Frame();
  EXPECT_EQ(flash_->GetLiveCount(), 0);
}

}  // namespace

}  // namespace flash_font_sprite_window_test
