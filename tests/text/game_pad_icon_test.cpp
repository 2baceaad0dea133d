// The pad icon table, finding icon names in a text, and the picture chosen
// for each controller and setting.
#include "text/game_pad_icon.h"

#include <gtest/gtest.h>

namespace {

TEST(GamePadIcon, FindsNamesInTableOrder) {
  struct Case {
    const char16_t* text;
    int32_t id;
    int32_t consumed;
  } cases[] = {
      {u"【Ｆ㊧】", 0, 4},     {u"【○】>", 2, 3},        {u"【×】【○】", 5, 3},  {u"【Ｌ１】", 6, 4},
      {u"【Ｐ上下】", 28, 5},  {u"【＊○】", 38, 4},      {u"【ＭＣ↕】", 44, 5},  {u"【ＭＷ】", 40, 4},
      {u"【Ｌ１", -1, 0},      {u"【】", -1, 0},         {u"○", -1, 0},         {u">", -1, 0},
      {u"", -1, 0},
  };
  for (const Case& c : cases) {
    const char16_t* position = c.text;
    EXPECT_EQ(GameFindPadIcon(&position), c.id);
    EXPECT_EQ(position - c.text, c.consumed);
  }
}

TEST(GamePadIcon, TableRecords) {
  ASSERT_EQ(GameGetPadIcon(45), nullptr);
  ASSERT_EQ(GameGetPadIcon(-1), nullptr);
  for (int32_t id = 0; id < kGamePadIconCount; ++id) {
    const GamePadIcon* icon = GameGetPadIcon(id);
    ASSERT_NE(icon, nullptr);
    // Every name is found as itself (no earlier name is a prefix of it).
    const char16_t* position = icon->name;
    EXPECT_EQ(GameFindPadIcon(&position), id);
    EXPECT_EQ(icon->height, 64.0f);
    EXPECT_EQ(icon->u1, 1.0f);
  }
  EXPECT_EQ(GameGetPadIcon(26)->picture, 30);
  EXPECT_EQ(GameGetPadIcon(44)->picture, 27);
  EXPECT_EQ(GameGetPadIcon(44)->width, 128.0f);
  EXPECT_EQ(GameGetPadIcon(37)->width, 64.0f);
}

TEST(GamePadIcon, PictureChoice) {
  struct Case {
    int32_t id;
    int32_t help, swap, kind;
    int32_t picture;
  } cases[] = {
      // Automatic help, swap set, a DualShock 4: circle and cross trade places, the starred forms do not.
      {2, 0, 1, 2, 5},
      {5, 0, 1, 2, 2},
      {38, 0, 1, 2, 2},
      {39, 0, 1, 2, 5},
      // Automatic help with another pad (or none yet): the second set.
      {2, 0, 0, 1, 42},
      {2, 0, 1, 1, 45},
      {6, 0, 0, 0, 46},
      {6, 0, 0, 3, 46},
      // Help types 1 and 2 pick sets 2 and 3 whatever the pad, and never swap.
      {2, 1, 1, 2, 82},
      {2, 2, 1, 2, 122},
      {44, 2, 0, 1, 147},
      {0, 2, 0, 0, 120},
      {45, 0, 0, 0, -1},
      {-1, 0, 0, 0, -1},
  };
  for (const Case& c : cases) {
    const GamePadIconSettings settings{c.help, c.swap, c.kind};
    EXPECT_EQ(GameChoosePadPicture(c.id, settings), c.picture) << c.id << " " << c.help << c.swap << c.kind;
  }
}

TEST(GamePadIcon, SettingsComeFromTheInstalledSource) {
  EXPECT_EQ(GameGetPadIconSettings().confirm_cancel_swap, 1);  // the game server's default
  GameSetPadIconSettingsSource([] { return GamePadIconSettings{2, 0, 1}; });
  EXPECT_EQ(GameGetPadIconSettings().pad_help_type, 2);
  GameSetPadIconSettingsSource(nullptr);
  EXPECT_EQ(GameGetPadIconSettings().pad_help_type, 0);
}

}  // namespace
