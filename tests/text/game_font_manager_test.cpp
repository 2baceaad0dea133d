// The resident font's two files through the resident data: when both are
// found slot 0 is filled once; with one missing it stays empty and a later call tries again.
#include "text/game_font_manager.h"

#include <gtest/gtest.h>

#include "support/resident_fixture.h"

namespace {

using q7test::Bytes;
using q7test::KtcFile;

class GameFontManagerTest : public testing::Test {
 protected:
  void TearDown() override { GameFontManager::Destroy(); }
  q7test::ResidentData resident_{"q7_game_font"};
};

TEST_F(GameFontManagerTest, LoadsTheResidentFontFromTheLanguagePackage) {
  // The common package holds a decoy: the font comes from the language one.
  ASSERT_TRUE(resident_.Load({KtcFile("q7_font00.stx", Bytes(8, 1))},
                             {KtcFile("q7_font00.stx", Bytes(48, 2)), KtcFile("q7_font00.srdv", Bytes(256, 3))}));
  GameFontManager* fonts = GameFontManager::Create();
  EXPECT_EQ(GameFontManager::Create(), fonts);
  EXPECT_TRUE(fonts->LoadFonts());
  const GameFontManager::FontSlot* slot = fonts->GetSlot(0);
  ASSERT_NE(slot, nullptr);
  EXPECT_TRUE(slot->loaded);
  EXPECT_EQ(slot->header_size, 48);
  EXPECT_EQ(slot->pixel_size, 256);
  EXPECT_EQ(static_cast<const uint8_t*>(slot->header)[0], 2);
  EXPECT_EQ(fonts->GetPadTextureFile(), nullptr);  // absent: logged only
  EXPECT_TRUE(fonts->LoadFonts());                 // loaded: nothing more to do
  EXPECT_FALSE(fonts->GetSlot(1)->loaded);
  EXPECT_EQ(fonts->GetSlot(4), nullptr);
}

TEST_F(GameFontManagerTest, AMissingFontFileLeavesTheSlotEmpty) {
  GameFontManager* fonts = GameFontManager::Create();
  EXPECT_FALSE(fonts->LoadFonts());  // no resident data yet
  ASSERT_TRUE(resident_.Load({}, {KtcFile("q7_font00.stx", Bytes(48, 2))}));
  EXPECT_FALSE(fonts->LoadFonts());
  EXPECT_FALSE(fonts->GetSlot(0)->loaded);
  EXPECT_EQ(fonts->GetSlot(0)->header, nullptr);
}

}  // namespace
