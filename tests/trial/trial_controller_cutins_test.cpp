// The trial controller's cut-ins over a recording flash: the start cut-ins
// by type and language, the refutation's crack and break by variant, the
// shown part done from its fourth query once its animation has ended, and a
// package that can never load ending the wait with the story's error line.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "trial/trial_controller.h"

namespace {

class RecordingFlash final : public TrialCutinFlash {
 public:
  int32_t Load(const char* path) override {
    if (refused == path) return -1;
    paths.push_back(path);
    return int32_t(paths.size()) - 1;
  }
  bool IsLoaded(int32_t slot) override { return loaded && !IsFailed(slot); }
  bool IsFailed(int32_t slot) override { return slot < 0 || paths[size_t(slot)] == failing; }
  void Play(int32_t slot, const char* label, int32_t priority) override {
    plays.push_back(paths[size_t(slot)] + " " + label + " " + std::to_string(priority));
  }
  bool IsPlayEnd(int32_t /*slot*/) override { return ended; }
  void Release(int32_t slot) override { releases.push_back(paths[size_t(slot)]); }
  int32_t TextLanguage() override { return language; }
  void FailStory(const char* text) override { failures.push_back(text); }

  std::vector<std::string> paths, plays, releases, failures;
  std::string failing, refused;
  bool loaded = false, ended = false;
  int32_t language = 1;
};

class TrialControllerCutinsTest : public ::testing::Test {
 protected:
  void SetUp() override { controller_.SetCutinFlash(flash_); }
  RecordingFlash flash_;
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
    flash_ = RecordingFlash{};
    flash_.language = c.language;
    controller_.StartCutinCommand(c.first_type);
    ASSERT_EQ(flash_.paths, std::vector<std::string>{c.path});
    EXPECT_EQ(controller_.IsStartCutinState(0), 0) << "still loading";
    flash_.loaded = true;
    EXPECT_EQ(controller_.IsStartCutinState(0), 1);
    controller_.StartCutinCommand(c.first_type + 1);
    EXPECT_EQ(flash_.plays, std::vector<std::string>{std::string(c.path) + " " + c.label + " 5000"});
    EXPECT_EQ(controller_.IsStartCutinState(1), 0);
    flash_.ended = true;
    EXPECT_EQ(controller_.IsStartCutinState(1), 1);
    controller_.StartCutinCommand(c.first_type + 2);
    EXPECT_EQ(flash_.releases, std::vector<std::string>{c.path});
    EXPECT_EQ(controller_.GetStartCutinSlot(c.first_type / 3), -1);
    EXPECT_EQ(controller_.IsStartCutinState(2), 0);
  }
  controller_.StartCutinCommand(15);
  controller_.StartCutinCommand(-1);
  EXPECT_EQ(flash_.paths.size(), 1u) << "types outside 0-14 change nothing";
  EXPECT_TRUE(flash_.failures.empty());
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
    flash_ = RecordingFlash{};
    controller_.cutin_kind = c.kind;
    controller_.SetCutinCommand(c.variant, 0);
    EXPECT_EQ(flash_.paths, (std::vector<std::string>{c.crack, c.brk}));
    EXPECT_EQ(controller_.IsCutinReady(), 0);
    flash_.loaded = true;
    EXPECT_EQ(controller_.IsCutinReady(), 1);
    controller_.SetCutinCommand(c.variant, 1);
    EXPECT_EQ(controller_.IsCutinDone(), 1) << "nothing shown yet";
    controller_.SetCutinCommand(c.variant, 3);
    flash_.ended = true;
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(controller_.IsCutinDone(), 0) << "query " << i;
    EXPECT_EQ(controller_.IsCutinDone(), 1);
    controller_.SetCutinCommand(c.variant, 5);
    controller_.SetCutinCommand(c.variant, 7);
    EXPECT_EQ(flash_.plays[0], std::string(c.crack) + " fl_in 100200");
    EXPECT_EQ(flash_.plays.back(), std::string(c.brk) + " fl_in " + std::to_string(c.break_priority));
    EXPECT_EQ(flash_.releases, (std::vector<std::string>{c.crack, c.brk}));
  }
  EXPECT_TRUE(flash_.failures.empty());
}

// A cut-in that can never load must not hold the trial: the wait ends and
// the story ends with one error line.
TEST_F(TrialControllerCutinsTest, APackageThatCannotLoadEndsTheWaitAndTheStory) {
  flash_.failing = "flash/event/t_timeup_JP.ktc";
  controller_.StartCutinCommand(12);
  EXPECT_EQ(controller_.IsStartCutinState(0), 1);
  EXPECT_EQ(controller_.IsStartCutinState(1), 1);
  ASSERT_EQ(flash_.failures.size(), 1u);
  EXPECT_NE(flash_.failures[0].find("start"), std::string::npos);

  TrialController second;
  RecordingFlash flash;
  second.SetCutinFlash(flash);
  flash.refused = "flash/event/t_vekto_crack.ktc";
  second.SetCutinCommand(0, 0);
  EXPECT_EQ(second.IsCutinReady(), 0) << "the break still loads";
  flash.loaded = true;
  EXPECT_EQ(second.IsCutinReady(), 1);
  second.SetCutinCommand(0, 3);
  EXPECT_EQ(second.IsCutinDone(), 1);
  EXPECT_EQ(flash.failures.size(), 1u) << "reported once";
}

}  // namespace
