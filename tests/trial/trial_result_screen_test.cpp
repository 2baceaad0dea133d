// The trial result screen's run: loading, count-ups, the list's paging and
// the two ways out, with every host call recorded; and its runner.
#include "trial/trial_result_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "save/save_data.h"
#include "support/recording_flash_slots.h"
#include "trial/trial_result.h"
#include "trial/trial_result_host.h"

// Named so that the file can share a chunk with the folder's other test files.
namespace trial_result_screen_test {

namespace {

// Sounds, the fade and the guide are recorded; packages load at once.
class RecordingHost : public TrialResultHost {
 public:
  void PlaySe(const char* cue) override { sounds.push_back(cue); }
  void StopAllSe() override { sounds.push_back("stop"); }
  void StartFade(int32_t direction, float) override { fades.push_back(direction); }
  int32_t GetPackageState(const char*) override { return kReady; }
  void ShowGuide(int32_t type) override { guide = type; }

  int32_t guide = -1;
  std::vector<std::string> sounds;
  std::vector<int32_t> fades;
};

// The result screen's flash slots: 10-16 in load order, loaded at once.
class ResultScreenSlots : public RecordingFlashSlots {
 public:
  ResultScreenSlots() { next_slot = 10; }
  std::vector<std::string> LoadedPaths() const {
    std::vector<std::string> paths;
    for (const std::string& line : Calls())
      if (line.rfind("Load ", 0) == 0) paths.push_back(line.substr(5, line.find(' ', 5) - 5));
    return paths;
  }
  // The last label played, as "slot label".
  std::string LastLabel() const {
    const std::string line = LastCall("GotoLabelName ");
    return line.substr(0, line.rfind(' '));
  }
  bool Visible(int32_t slot, const std::string& part) const {
    return LastCall("SetChildVisible " + std::to_string(slot) + " " + part + " ") == "1";
  }
  // The texture list entry the part shows (0 when never set).
  int32_t Texture(int32_t slot, const std::string& part) const {
    const std::string source_and_item =
        LastCall("SetChildTextureItem " + std::to_string(slot) + " " + part + " ", "0 0");
    return std::stoi(source_and_item.substr(source_and_item.find(' ') + 1));
  }
};

TrialResultBlock ResultRecord(int32_t phases, int32_t points) {
  TrialResultBlock block{};
  for (TrialPhaseRecord& phase : block.phases) phase.kind = TrialPhaseRecord::kNoPhase;
  for (int32_t i = 0; i < phases; ++i) {
    block.phases[i].kind = static_cast<uint8_t>(i % 9);
    block.phases[i].points = points;
    block.phases[i].first_difficulty = 1;
    block.phases[i].second_difficulty = 1;
  }
  return block;
}

TrialResultRules ResultRules() {
  TrialResultRules rules;
  rules.medal_divisor = 100;
  rules.has_rank_table = true;
  for (TrialResultRankRow& row : rules.phases) row = {true, 1500, 1000, 0};
  rules.total = {true, 3000, 2000, 0};
  rules.financing = true;
  rules.financing_change = 2;
  return rules;
}

bool ResultPlayed(const ResultScreenSlots& flash, const std::string& label) {
  return flash.HasCall("GotoLabelName " + label + " 0");
}

// Steps until the state is reached (at most `limit` frames); the frames taken.
int32_t RunTo(TrialResultScreen& screen, int32_t state, int32_t limit = 1000) {
  for (int32_t n = 0; n < limit; ++n) {
    if (screen.GetState() == state) return n;
    screen.Update({});
  }
  return -1;
}

TrialResultInput Press(bool TrialResultInput::*button) {
  TrialResultInput input;
  input.*button = true;
  return input;
}

TEST(TrialResultScreenTest, TheLiveViewCountsUpScoresTotalAndMedalsThenLeavesOnDecide) {
  RecordingHost host;
  ResultScreenSlots flash;
  TrialResultBlock running = ResultRecord(3, 1000);
  TrialResultBlock best = ResultRecord(0, 0);
  TrialResultScreen screen(host, flash);
  screen.Start(false, 2, ResultRules(), &running, &best, 0);
  EXPECT_EQ(screen.GetChapterIndex(), 1);
  ASSERT_GE(RunTo(screen, 4), 0);
  EXPECT_STREQ(screen.GetBackgroundPackage(), "flash/trial/program/t_resultt_bg_img/t_resultt_bg_001_DXT1.ktc");
  const std::vector<std::string> loaded = flash.LoadedPaths();
  ASSERT_EQ(loaded.size(), 7u);
  EXPECT_EQ(loaded[1], "flash/trial/t_resultt_img_US.ktc");
  EXPECT_EQ(loaded[3], "flash/trial/t_resultt_list_scroll.ktc");

  ASSERT_GE(RunTo(screen, 7), 0);
  EXPECT_TRUE(ResultPlayed(flash, "11 fl_in"));  // the image's live label
  EXPECT_EQ(host.fades, std::vector<int32_t>{0});
  for (int32_t n = 0; n < 91; ++n) screen.Update({});
  EXPECT_EQ(screen.GetShownScore(0), 500);  // frame 90: half way
  EXPECT_EQ(RunTo(screen, 8), 90);          // frames 0 to 180
  EXPECT_EQ(screen.GetShownScore(2), 1000);
  ASSERT_GE(RunTo(screen, 10), 0);
  EXPECT_EQ(screen.GetShownTotal(), 3000);
  ASSERT_GE(RunTo(screen, 16), 0);
  EXPECT_EQ(screen.GetShownMedals(), 60);  // 30 counted, then the financing bonus of 30
  EXPECT_EQ(host.sounds, (std::vector<std::string>{"Q7_SE_321", "stop", "Q7_SE_321", "stop", "Q7_SE_320", "Q7_SE_322",
                                                   "stop", "Q7_SE_052", "Q7_SE_322", "stop"}));
  EXPECT_EQ(host.guide, 16);
  EXPECT_EQ(flash.Texture(11, "p_img_num_medal_000"), 29);      // the digit 0
  EXPECT_EQ(flash.Texture(11, "p_img_num_medal_001"), 29 - 6);  // the digit 6
  EXPECT_FALSE(flash.Visible(11, "p_img_num_medal_002"));
  EXPECT_TRUE(flash.Visible(11, "p_img_skill_tx"));
  EXPECT_EQ(running.medals, 60);
  EXPECT_EQ(best.total_points, 3000);  // kept as the chapter's best

  screen.Update(Press(&TrialResultInput::cancel));
  EXPECT_EQ(screen.GetState(), 16);  // the live view leaves on decide only
  screen.Update(Press(&TrialResultInput::decide));
  EXPECT_EQ(screen.GetState(), 17);
  EXPECT_EQ(host.fades.back(), 1);
  EXPECT_EQ(host.sounds.back(), "Q7_SE_001");
  EXPECT_FALSE(screen.Update({}));  // the fade has ended: every slot stops
  EXPECT_TRUE(screen.Update({}));   // the guide is gone: everything released
  EXPECT_EQ(screen.GetState(), TrialResultScreen::kEndState);
  EXPECT_EQ(flash.CountCalls("Release "), 7);
}

// The first frame the screen draws: packages that are there at once give it
// on the fourth step, every slot coming in on that step with its parts
// set (the case picture and the total's digits) and the fade in started.
TEST(TrialResultScreenTest, TheFirstDrawnFrameComesWithTheLoadsAndHasItsParts) {
  RecordingHost host;
  ResultScreenSlots flash;
  TrialResultBlock running = ResultRecord(1, 1000);
  TrialResultBlock best = ResultRecord(0, 0);
  TrialResultScreen screen(host, flash);
  screen.Start(false, 1, ResultRules(), &running, &best, 0);
  int32_t steps = 0;
  while (!ResultPlayed(flash, "10 fl_in") && steps < 100) {
    screen.Update({});
    ++steps;
  }
  EXPECT_EQ(steps, 4);
  for (const char* label : {"10 fl_in", "11 fl_in", "12 fl_in", "13 fl_in", "14 fl_in", "15 fl_in", "16 fl_in"}) {
    EXPECT_TRUE(ResultPlayed(flash, label)) << label;
  }
  EXPECT_EQ(host.fades, std::vector<int32_t>{0});
  EXPECT_EQ(flash.Texture(11, "p_img_case_tx"), 41);          // chapter index 0
  EXPECT_EQ(flash.Texture(11, "p_img_num_results_000"), 29);  // the count-up starts at 0
}

TEST(TrialResultScreenTest, TheSavedViewSkipsTheCountUpsAndLeavesOnCancel) {
  RecordingHost host;
  ResultScreenSlots flash;
  TrialResultBlock best = ResultRecord(2, 2000);
  best.medals = 42;
  TrialResultScreen screen(host, flash);
  screen.Start(true, 9, ResultRules(), nullptr, &best, 0);
  EXPECT_EQ(screen.GetChapterIndex(), 0);  // outside 1-6
  ASSERT_GE(RunTo(screen, 16, 20), 0);
  EXPECT_TRUE(ResultPlayed(flash, "11 fl_in_02"));
  EXPECT_EQ(host.guide, 17);
  EXPECT_EQ(screen.GetShownScore(1), 3000 - 1000);  // final scores at once
  EXPECT_EQ(flash.Texture(11, "p_img_num_medal_000"), 29 - 2);
  EXPECT_EQ(flash.Texture(11, "p_img_num_medal_001"), 29 - 4);
  EXPECT_TRUE(host.sounds.empty());
  screen.Update(Press(&TrialResultInput::decide));
  EXPECT_EQ(screen.GetState(), 16);
  screen.Update(Press(&TrialResultInput::cancel));
  EXPECT_EQ(screen.GetState(), 17);
  EXPECT_EQ(host.sounds, std::vector<std::string>{"Q7_SE_004"});
}

TEST(TrialResultScreenTest, TheListPagesByEightAndWrapsAtBothEnds) {
  struct Step {
    bool TrialResultInput::*button;
    int32_t cursor, scroll;
  };
  const Step steps[] = {
      {&TrialResultInput::right, 0, 4},       // 12 phases: count - 8
      {&TrialResultInput::right, 7, 4},       // the last page: the last row
      {&TrialResultInput::down_fresh, 0, 0},  // past the end: the first row
      {&TrialResultInput::up_fresh, 7, 4},    // from the very top: the last row
      {&TrialResultInput::up, 6, 4},         {&TrialResultInput::left, 6, 0},
      {&TrialResultInput::left, 0, 0},  // the first page: the first row
      {&TrialResultInput::up, 0, 0},    // a repeat does not wrap
      {&TrialResultInput::down, 1, 0},
  };
  RecordingHost host;
  ResultScreenSlots flash;
  TrialResultBlock best = ResultRecord(12, 100);
  TrialResultScreen screen(host, flash);
  screen.Start(true, 1, ResultRules(), nullptr, &best, 0);
  ASSERT_GE(RunTo(screen, 16), 0);
  for (const Step& step : steps) {
    TrialResultInput input;
    input.*step.button = true;
    if (step.button == &TrialResultInput::down_fresh) input.down = true;
    if (step.button == &TrialResultInput::up_fresh) input.up = true;
    screen.Update(input);
    EXPECT_EQ(screen.GetCursor(), step.cursor);
    EXPECT_EQ(screen.GetScroll(), step.scroll);
  }
  EXPECT_EQ(flash.LastLabel(), "12 fl_select_001");
  EXPECT_TRUE(flash.Visible(13, "p_scroll_color"));
  screen.Update(Press(&TrialResultInput::details));
  EXPECT_TRUE(screen.AreDetailsShown());
  EXPECT_EQ(flash.LastLabel(), "11 fl_in_details");
}

TEST(TrialResultScreenTest, MissingPackagesLeaveTheScreenRunningWithoutPictures) {
  RecordingHost host;
  ResultScreenSlots flash;
  flash.refuse_loads = true;
  TrialResultBlock running = ResultRecord(1, 500);
  TrialResultScreen screen(host, flash);
  screen.Start(false, 1, ResultRules(), &running, nullptr, 0);
  ASSERT_GE(RunTo(screen, 16), 0);
  screen.Update(Press(&TrialResultInput::decide));
  ASSERT_GE(RunTo(screen, TrialResultScreen::kEndState, 5), 0);
  EXPECT_EQ(flash.CountCalls("Release "), 0);
}

TEST(TrialResultTest, TheRunnerStartsStepsAndClosesInTwoFrames) {
  TrialResultHost host;  // the base: nothing waits
  FlashSlots flash;      // no pictures
  TrialResult runner(host, flash);
  EXPECT_TRUE(runner.IsIdle());
  runner.Open(0, "Chapter1");
  EXPECT_STREQ(runner.GetChapter(), "Chapter1");
  EXPECT_EQ(runner.GetState(), 1);
  runner.Update({});
  EXPECT_EQ(runner.GetState(), 2);
  int32_t frames = 0;
  while (runner.GetState() == 2 && frames < 2000) {
    runner.Update(runner.GetScreen().GetState() == 16 ? Press(&TrialResultInput::decide) : TrialResultInput{});
    ++frames;
  }
  EXPECT_EQ(runner.GetState(), 3);
  runner.Update({});
  EXPECT_FALSE(runner.IsIdle());
  runner.Update({});
  EXPECT_TRUE(runner.IsIdle());
}

}  // namespace

}  // namespace trial_result_screen_test
