// The second story line's menu: the cursor wraps over new game, continue and
// back, decide answers the cursor's entry and cancel goes back; the pad and
// the keys reach it through PadInputManager; its panel shows the entries and
// goes with ReleaseFlash. The screen behind it is ready without a flash
// manager, and a package that never comes ends its wait after the time-out.
#include <gtest/gtest.h>

#include <string>

#include "flash/game_flash_manager.h"
#include "kernel/thread.h"
#include "kernel/window_command_poster.h"
#include "media/pad.h"
#include "media/pad_input_manager.h"
#include "menus/vodeza_mode_screen.h"
#include "menus/vodeza_top_menu.h"
#include "menus/vodeza_top_menu_panel.h"
#include "shell/render_command_queue.h"
#include "support/holding_poster.h"

namespace {

VodezaMenuInput In(char key) {
  VodezaMenuInput input;
  input.up = key == 'u';
  input.down = key == 'd';
  input.decide = key == 'D';
  input.cancel = key == 'C';
  return input;
}

TEST(VodezaTopMenu, MovesWrapsAndAnswersTheChosenEntry) {
  struct Case {
    const char* keys;
    int32_t result;  // of the last key; the others answer kNone
    int32_t cursor;
  };
  const Case cases[] = {
      {"D", VodezaTopMenu::kNewGame, 0},    {"dD", VodezaTopMenu::kContinue, 1}, {"ddD", VodezaTopMenu::kBack, 2},
      {"dddD", VodezaTopMenu::kNewGame, 0}, {"uD", VodezaTopMenu::kBack, 2},     {"dC", VodezaTopMenu::kBack, 1},
      {"udu", VodezaTopMenu::kNone, 2},     {".", VodezaTopMenu::kNone, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    VodezaTopMenu menu;
    EXPECT_EQ(menu.Step(In('D')), VodezaTopMenu::kNone);  // not started yet
    menu.Start();
    int32_t result = VodezaTopMenu::kNone;
    for (const char* k = c.keys; *k != '\0'; ++k) {
      EXPECT_EQ(result, VodezaTopMenu::kNone);
      result = menu.Step(In(*k));
    }
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(menu.cursor(), c.cursor);
    menu.ReleaseFlash();
  }
}

TEST(VodezaTopMenu, ReadsThePadAndTheKeysThroughTheInputManager) {
  PadInputManager* input = PadInputManager::Create();
  KtPad pad(0);
  input->SetPad(&pad);
  struct Case {
    uint32_t trigger;
    char expected;
  };
  const Case cases[] = {{0x1, 'u'}, {0x1000, 'u'}, {0x2, 'd'}, {0x2000, 'd'}, {0x20, 'D'}, {0x40, 'C'}, {0x10, '.'}};
  for (const Case& c : cases) {
    pad.SetButtons(c.trigger, c.trigger);
    const VodezaMenuInput in = ReadVodezaMenuInput(input);
    const VodezaMenuInput want = In(c.expected);
    EXPECT_EQ(in.up, want.up) << c.trigger;
    EXPECT_EQ(in.down, want.down) << c.trigger;
    EXPECT_EQ(in.decide, want.decide) << c.trigger;
    EXPECT_EQ(in.cancel, want.cancel) << c.trigger;
  }
  pad.SetButtons(0x20, 0);  // held from before: no press
  EXPECT_FALSE(ReadVodezaMenuInput(input).decide);
  input->SetPad(nullptr);
  EXPECT_FALSE(ReadVodezaMenuInput(nullptr).decide);
}

TEST(VodezaTopMenu, ItsPanelShowsTheEntriesUntilReleased) {
  RenderCommandQueue::Instance().SetWindowThreadId(KtGetCurrentThreadId());
  {
    VodezaTopMenu menu;
    EXPECT_EQ(GetVodezaTopMenuPanel(), nullptr);
    menu.Start();
    const VodezaTopMenuPanel* panel = GetVodezaTopMenuPanel();
    ASSERT_NE(panel, nullptr);
    menu.Step(In('d'));
    const auto lines = panel->Lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_STREQ(lines[0].text, "New game");
    EXPECT_STREQ(lines[1].text, "Continue");
    EXPECT_STREQ(lines[2].text, "Back to the title");
    EXPECT_EQ(lines[1].color, 0xffffffffu);
    EXPECT_NE(lines[0].color, 0xffffffffu);
    // Freed with the menu still answering: the panel goes at once.
  }
  EXPECT_EQ(GetVodezaTopMenuPanel(), nullptr);
  RenderCommandQueue::Instance().SetWindowThreadId(0);
}

TEST(VodezaModeScreen, IsReadyWithoutFlashAndAfterAPackageThatNeverComes) {
  {
    VodezaModeScreen screen;
    EXPECT_FALSE(screen.IsReady());
    screen.Start();
    EXPECT_TRUE(screen.IsReady());
    EXPECT_TRUE(screen.IsWithoutFlash());
  }
  q7test::HoldingPoster poster;  // the load is never run
  KtSetWindowCommandPoster(&poster);
  GameFlashManager::Create();
  {
    VodezaModeScreen screen;
    screen.Start();
    EXPECT_FALSE(screen.IsWithoutFlash());
    int32_t frames = 0;
    while (!screen.IsReady() && frames < 2 * VodezaModeScreen::kLoadTimeout) {
      screen.Update();
      ++frames;
    }
    EXPECT_EQ(frames, VodezaModeScreen::kLoadTimeout);
    EXPECT_TRUE(screen.IsWithoutFlash());
  }
  GameFlashManager::Destroy();
  KtSetWindowCommandPoster(nullptr);
}

}  // namespace
