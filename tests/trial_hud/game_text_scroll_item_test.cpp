// The scroll box's item in the game: each draw hands the font item the box's
// wrap width (the rectangle's width) and line spacing with the rest of its look.
#include "trial_hud/game_text_scroll_item.h"

#include <gtest/gtest.h>

#include "text/game_font_item.h"
#include "text/game_font_manager.h"

namespace {

TEST(GameTextScrollItemTest, TheFontItemWrapsAtTheBoxWidthWithTheBoxSpacing) {
  GameFontManager* fonts = GameFontManager::Create();
  ASSERT_NE(fonts, nullptr);
  {
    GameTextScrollItem items;
    TextScrollBox box(0, items);
    box.SetText(u"A long explanation", 100.0f, 200.0f, 520.0f, 300.0f);
    box.Draw();
    const GameFontItemFlash* item = fonts->GetFontItemFlash(0);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetWrapWidth(), 420.0f);
    EXPECT_FLOAT_EQ(item->GetLineSpacing(), 1.1f);
    EXPECT_EQ(item->GetX(), 100.0f);
    EXPECT_EQ(item->GetTextHeight(), 0.0f);  // not laid out until the window thread draws it
  }
  EXPECT_EQ(fonts->GetFontItemFlash(0), nullptr);  // the box gave its item back
  GameFontManager::Destroy();
}

}  // namespace
