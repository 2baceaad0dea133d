#include "shell/mode_dispatcher.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/fake_mode_dispatcher_service.h"

namespace {

// Each runner records its mode and then takes the next mode from a script.
std::vector<int32_t> g_ran;
std::vector<int32_t> g_next;
size_t g_step = 0;

void Runner(int32_t mode) {
  g_ran.push_back(mode);
  SetGameMode(g_step < g_next.size() ? g_next[g_step++] : kGameModeStory);
}

class ModeDispatcherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetModeDispatcherForTest();
    g_ran.clear();
    g_next.clear();
    g_step = 0;
    modes_.RunAll(&Runner);
    SetModeDispatcherService(&modes_);
  }
  void TearDown() override { ResetModeDispatcherForTest(); }

  FakeModeDispatcherService modes_;
};

TEST_F(ModeDispatcherTest, RunsModesInTurnUntilTheStory) {
  struct Case {
    const char* name;
    int32_t start;
    std::vector<int32_t> next;
    std::vector<int32_t> ran;
  };
  const Case cases[] = {
      {"logo to title to story", kGameModeLogo, {kGameModeTitle, kGameModeStory}, {0, 1}},
      {"extras to a gallery and back", kGameModeTitle, {2, 8, 2, 1, -1}, {1, 2, 8, 2, 1}},
      {"a mode of 19 runs the title", 19, {kGameModeStory}, {1}},
      {"a negative mode other than -1 runs the title", -7, {kGameModeStory}, {1}},
      {"a runner that picks 40 leads to the title", kGameModeLogo, {40, kGameModeStory}, {0, 1}},
      {"novel test returns to the debug main menu", kGameModeNovel, {kGameModeDebugMain, -1}, {6, 16}},
      {"the story start returns at once", kGameModeStory, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_ran.clear();
    g_step = 0;
    g_next = c.next;
    SetGameMode(c.start);
    RunGameMode();
    EXPECT_EQ(g_ran, c.ran);
    EXPECT_EQ(GetGameMode(), kGameModeStory);
  }
}

TEST_F(ModeDispatcherTest, ResetsViewsOncePerCallAndFadesBeforeTheDebugMenus) {
  g_next = {kGameModeDebugMain, kGameModeSeChecker, kGameModeDebugTitle, kGameModeStory};
  SetGameMode(kGameModeTitle);
  RunGameMode();
  EXPECT_EQ(modes_.resets, 1);       // the views are reset when the dispatcher is entered, also for the story
  EXPECT_EQ(modes_.debug_fades, 2);  // before 16 and 15, not before 1 or 17
  SetGameMode(kGameModeStory);
  RunGameMode();
  EXPECT_EQ(modes_.resets, 2);
}

TEST_F(ModeDispatcherTest, AModeWithoutRunnerGoesToTheTitleAndNeverSpins) {
  modes_.runners[kGameModeExtraCasino] = nullptr;
  g_next = {kGameModeStory};
  SetGameMode(kGameModeExtraCasino);
  RunGameMode();
  EXPECT_EQ(g_ran, std::vector<int32_t>{kGameModeTitle});

  // Without a title either, the dispatcher hands over to the story.
  modes_.runners[kGameModeTitle] = nullptr;
  g_ran.clear();
  SetGameMode(kGameModeExtraCasino);
  RunGameMode();
  EXPECT_TRUE(g_ran.empty());
  EXPECT_EQ(GetGameMode(), kGameModeStory);
}

TEST_F(ModeDispatcherTest, QuittingEndsTheDispatcherAfterTheRunningMode) {
  static bool quitting = false;
  quitting = false;
  modes_.runners[kGameModeTitle] = [] {
    g_ran.push_back(kGameModeTitle);
    quitting = true;  // the window went away while the title ran
  };
  modes_.stopping = [] { return quitting; };
  SetGameMode(kGameModeLogo);
  g_next = {kGameModeTitle};
  RunGameMode();
  EXPECT_EQ(g_ran, (std::vector<int32_t>{kGameModeLogo, kGameModeTitle}));
  EXPECT_EQ(GetGameMode(), kGameModeTitle);  // left as it was
}

TEST_F(ModeDispatcherTest, StoryStartNameKeeps127BytesAndClears) {
  SetStoryStartScript("vodeza/vodeza_top");
  EXPECT_STREQ(GetStoryStartName(), "vodeza/vodeza_top");
  const std::string long_name(300, 'x');
  SetStoryStartScript(long_name.c_str());
  EXPECT_EQ(std::strlen(GetStoryStartName()), kStoryStartNameSize - 1);
  ClearStoryStartName();
  EXPECT_STREQ(GetStoryStartName(), "");
  SetStoryStartScript(nullptr);
  EXPECT_STREQ(GetStoryStartName(), "");
}

TEST_F(ModeDispatcherTest, ModeNamesCoverEveryRunner) {
  EXPECT_STREQ(GameModeName(kGameModeStory), "story");
  EXPECT_STREQ(GameModeName(kGameModeLogo), "logo");
  EXPECT_STREQ(GameModeName(kGameModeVoiceChecker), "voice checker");
  EXPECT_STREQ(GameModeName(19), "unknown");
  EXPECT_STREQ(GameModeName(-2), "unknown");
}

}  // namespace

TEST_F(ModeDispatcherTest, WithoutAServiceNoModeRunsAndTheStartUpSaysSo) {
  SetModeDispatcherService(nullptr);
  EXPECT_EQ(LogMissingModeDispatcherService(), 1);
  SetGameMode(kGameModeLogo);
  RunGameMode();
  EXPECT_TRUE(g_ran.empty());
  EXPECT_EQ(GetGameMode(), kGameModeStory);
  SetModeDispatcherService(&modes_);
  EXPECT_EQ(LogMissingModeDispatcherService(), 0);
}
