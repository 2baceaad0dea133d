// The date mode's mode loop over recorded flash calls: the window loads
// before the title starts, each answer sets the next mode and the story's
// start name, and a window that cannot load goes back to the title.
#include "app/vodeza_title_run.h"

#include <gtest/gtest.h>

#include "menus/vodeza_title_screen.h"
#include "menus/vodeza_window.h"
#include "shell/mode_dispatcher.h"
#include "support/recording_flash_slots.h"

namespace {

struct TitleRunCase {
  const char* keys;  // one frame per letter: k decide, c cancel, d down, '.' nothing
  int32_t mode;
  const char* start_name;
};

VodezaInput TitleRunKey(char c) {
  VodezaInput in;
  in.decide = c == 'k';
  in.cancel = c == 'c';
  in.down = in.down_repeat = c == 'd';
  in.any_key = c != '.';
  return in;
}

TEST(VodezaTitleRun, EachAnswerSetsTheNextMode) {
  const TitleRunCase cases[] = {
      {"k", kGameModeStory, "vodeza/vodeza_top"},
      {"c", kGameModeTitle, ""},
      {"dk", kGameModeTitle, ""},
  };
  for (const TitleRunCase& c : cases) {
    SCOPED_TRACE(c.keys);
    ResetModeDispatcherForTest();
    SetGameMode(kGameModeVodeza);
    RecordingFlashSlots flash;
    VodezaTitleHost host;
    VodezaWindow window(flash, host);
    VodezaTitleScreen title(flash, host, window);
    VodezaTitleRun run(window, title);
    run.Start();
    EXPECT_TRUE(flash.HasCall("Load flash/vodeza/vodeza_window.ktc 9 -1"));
    bool done = false;
    for (int i = 0; i < 8 && !done; ++i) done = run.Step(VodezaInput{});
    ASSERT_FALSE(done);
    ASSERT_EQ(run.state(), 1);
    for (const char* k = c.keys; *k != '\0' && !done; ++k) done = run.Step(TitleRunKey(*k));
    for (int i = 0; i < 8 && !done; ++i) done = run.Step(VodezaInput{});
    EXPECT_TRUE(done);
    EXPECT_EQ(GetGameMode(), c.mode);
    EXPECT_STREQ(GetStoryStartName(), c.start_name);
    if (c.mode == kGameModeTitle) {
      int32_t group = -1, item = -1;
      GetTitleMenuCursor(&group, &item);
      EXPECT_EQ(group, 1);
      EXPECT_EQ(item, kGameModeVodeza);
    }
  }
}

TEST(VodezaTitleRun, AWindowThatCannotLoadGoesBackToTheTitle) {
  ResetModeDispatcherForTest();
  SetGameMode(kGameModeVodeza);
  RecordingFlashSlots flash;
  flash.refuse_loads = true;
  VodezaTitleHost host;
  VodezaWindow window(flash, host);
  VodezaTitleScreen title(flash, host, window);
  VodezaTitleRun run(window, title);
  run.Start();
  EXPECT_TRUE(run.Step(VodezaInput{}));
  EXPECT_EQ(GetGameMode(), kGameModeTitle);
}

}  // namespace
