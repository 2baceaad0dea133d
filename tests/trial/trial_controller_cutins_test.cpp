// The trial controller's cut-ins over a recording flash: the start cut-ins
// by type and language, the refutation's crack and break by variant, the
// shown part done from its fourth query once its animation has ended, and a
// package that can never load ending the wait with the story's error line.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "support/recording_flash_slots.h"
#include "trial/trial_controller.h"

namespace {

class CutinStoryRecorder final : public TrialCutinStory {
 public:
  int32_t TextLanguage() override { return language; }
  void FailStory(const char* text) override { failures.push_back(text); }
  std::vector<std::string> failures;
  int32_t language = 1;
};

// Loads take slots 0, 1, ... and stay loading, and labels keep playing,
// until the test lets them.
void RestartCutinSlots(RecordingFlashSlots& flash) {
  flash.ClearCalls();
  flash.next_slot = 0;
  flash.pending = flash.playing = {0, 1, 2, 3};
  flash.failed.clear();
  flash.refused_paths.clear();
}
void LoadCutins(RecordingFlashSlots& flash) { flash.pending.clear(); }
void EndCutins(RecordingFlashSlots& flash) { flash.playing.clear(); }

// The paths given a slot, in slot order.
std::vector<std::string> CutinPaths(const RecordingFlashSlots& flash) {
  std::vector<std::string> paths;
  for (const std::string& line : flash.Calls()) {
    if (line.rfind("Load ", 0) != 0) continue;
    const std::string path = line.substr(5, line.find(' ', 5) - 5);
    if (flash.refused_paths.count(path) == 0) paths.push_back(path);
  }
  return paths;
}

// Each play as "path label priority" (a play sets the priority, then goes to the label).
std::vector<std::string> CutinPlays(const RecordingFlashSlots& flash) {
  const std::vector<std::string> paths = CutinPaths(flash);
  std::map<int32_t, int32_t> priorities;
  std::vector<std::string> plays;
  for (const std::string& line : flash.Calls()) {
    int32_t slot = 0, value = 0, play = 0;
    char label[32];
    if (std::sscanf(line.c_str(), "SetPriority %d %d", &slot, &value) == 2) priorities[slot] = value;
    if (std::sscanf(line.c_str(), "GotoLabelName %d %31s %d", &slot, label, &play) == 3 && play == 1)
      plays.push_back(paths.at(size_t(slot)) + " " + label + " " + std::to_string(priorities[slot]));
  }
  return plays;
}

std::vector<std::string> CutinReleases(const RecordingFlashSlots& flash) {
  const std::vector<std::string> paths = CutinPaths(flash);
  std::vector<std::string> releases;
  for (const std::string& line : flash.Calls()) {
    int32_t slot = 0;
    if (std::sscanf(line.c_str(), "Release %d", &slot) == 1) releases.push_back(paths.at(size_t(slot)));
  }
  return releases;
}

class TrialControllerCutinsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RestartCutinSlots(flash_);
    controller_.SetFlash(flash_);
    controller_.SetCutinStory(story_);
  }
  RecordingFlashSlots flash_;
  CutinStoryRecorder story_;
  TrialController controller_;
};

TEST_F(TrialControllerCutinsTest, StartCutinsLoadPlayAndReleaseByType) {
  struct Case {
    int32_t first_type, language;
    const char* path;
    const char* label;
  };
  const Case cases[] = {
      {0, 1, "flash/event/t_nonstop_start_JP.ktc", "fl_in"},
      {3, 0, "flash/event/t_panic_start_OTHER.ktc", "fl_in"},
      {6, 2, "flash/event/t_hanron_start_US.ktc", "fl_in_lang"},
      {6, 4, "flash/event/t_hanron_start_CN.ktc", "fl_in"},
      {9, 3, "flash/event/kokovekto_start_FR.ktc", "fl_in"},
      {12, 6, "flash/event/t_timeup_KR.ktc", "fl_in"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    RestartCutinSlots(flash_);
    story_.language = c.language;
    controller_.StartCutinCommand(c.first_type);
    ASSERT_EQ(CutinPaths(flash_), std::vector<std::string>{c.path});
    EXPECT_EQ(controller_.IsStartCutinState(0), 0) << "still loading";
    LoadCutins(flash_);
    EXPECT_EQ(controller_.IsStartCutinState(0), 1);
    controller_.StartCutinCommand(c.first_type + 1);
    EXPECT_EQ(CutinPlays(flash_), std::vector<std::string>{std::string(c.path) + " " + c.label + " 5000"});
    EXPECT_EQ(controller_.IsStartCutinState(1), 0);
    EndCutins(flash_);
    EXPECT_EQ(controller_.IsStartCutinState(1), 1);
    controller_.StartCutinCommand(c.first_type + 2);
    EXPECT_EQ(CutinReleases(flash_), std::vector<std::string>{c.path});
    EXPECT_EQ(controller_.GetStartCutinSlot(c.first_type / 3), -1);
    EXPECT_EQ(controller_.IsStartCutinState(2), 0);
  }
  controller_.StartCutinCommand(15);
  controller_.StartCutinCommand(-1);
  EXPECT_EQ(CutinPaths(flash_).size(), 1u) << "types outside 0-14 change nothing";
  EXPECT_TRUE(story_.failures.empty());
}

TEST_F(TrialControllerCutinsTest, RefutationPartsFollowTheVariant) {
  struct Case {
    int32_t kind, variant;
    const char* crack;
    const char* brk;
    int32_t break_priority;
  };
  const Case cases[] = {
      {0, 0, "flash/event/t_vekto_crack.ktc", "flash/event/t_vekto_break_JP.ktc", 100060},
      {1, 1, "flash/event/t_vekto_panic_crack_01.ktc", "flash/event/t_vekto_panic_break_JP.ktc", 100060},
      {2, 0, "flash/event/t_vekto_hanron_crack.ktc", "flash/event/t_vekto_break_JP.ktc", 100060},
      {0, 3, "flash/event/t_vekto_sansei_crack.ktc", "flash/event/t_vekto_sansei_break_JP.ktc", 100060},
      {1, 4, "flash/event/t_vekto_uso_enogu.ktc", "flash/event/t_vekto_uso_break_JP.ktc", 100300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.crack);
    RestartCutinSlots(flash_);
    controller_.cutin_kind = c.kind;
    controller_.SetCutinCommand(c.variant, 0);
    EXPECT_EQ(CutinPaths(flash_), (std::vector<std::string>{c.crack, c.brk}));
    EXPECT_EQ(controller_.IsCutinReady(), 0);
    LoadCutins(flash_);
    EXPECT_EQ(controller_.IsCutinReady(), 1);
    controller_.SetCutinCommand(c.variant, 1);
    EXPECT_EQ(controller_.IsCutinDone(), 1) << "nothing shown yet";
    controller_.SetCutinCommand(c.variant, 3);
    EndCutins(flash_);
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(controller_.IsCutinDone(), 0) << "query " << i;
    EXPECT_EQ(controller_.IsCutinDone(), 1);
    controller_.SetCutinCommand(c.variant, 5);
    controller_.SetCutinCommand(c.variant, 7);
    EXPECT_EQ(CutinPlays(flash_)[0], std::string(c.crack) + " fl_in 100200");
    EXPECT_EQ(CutinPlays(flash_).back(), std::string(c.brk) + " fl_in " + std::to_string(c.break_priority));
    EXPECT_EQ(CutinReleases(flash_), (std::vector<std::string>{c.crack, c.brk}));
  }
  EXPECT_TRUE(story_.failures.empty());
}

// A cut-in that can never load must not hold the trial: the wait ends and
// the story ends with one error line.
TEST_F(TrialControllerCutinsTest, APackageThatCannotLoadEndsTheWaitAndTheStory) {
  flash_.failed.insert(0);  // "flash/event/t_timeup_JP.ktc"
  controller_.StartCutinCommand(12);
  EXPECT_EQ(controller_.IsStartCutinState(0), 1);
  EXPECT_EQ(controller_.IsStartCutinState(1), 1);
  ASSERT_EQ(story_.failures.size(), 1u);
  EXPECT_NE(story_.failures[0].find("start"), std::string::npos);

  TrialController second;
  RecordingFlashSlots flash;
  CutinStoryRecorder story;
  RestartCutinSlots(flash);
  second.SetFlash(flash);
  second.SetCutinStory(story);
  flash.refused_paths.insert("flash/event/t_vekto_crack.ktc");
  second.SetCutinCommand(0, 0);
  EXPECT_EQ(second.IsCutinReady(), 0) << "the break still loads";
  LoadCutins(flash);
  EXPECT_EQ(second.IsCutinReady(), 1);
  second.SetCutinCommand(0, 3);
  EXPECT_EQ(second.IsCutinDone(), 1);
  EXPECT_EQ(story.failures.size(), 1u) << "reported once";
}

}  // namespace
