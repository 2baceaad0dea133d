// The facade's scrum calls over a host that plays the debate: closed without
// data (idle, settled, nothing played), held while its players load, the
// wheel opened for each claim the debate presents, and each confirmed
// answer handed to the debate and shown as it judged it (found, found
// again, wrong); a player that can never load is left out and reported failed.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "support/recording_flash_slots.h"
#include "trial_hud/trial_hud.h"
#include "trial_hud_fake_story.h"

namespace {

// Three pairs whose answers start at wheel places 1, 2 and 0; the debate
// presents claim `step` and takes statement 2j + 1 as row j's answer.
class DebateScrumHost : public ScrumHudHost {
 public:
  int32_t step = -1;
  ScrumHudInput input;
  std::vector<std::pair<int32_t, int32_t>> answers;  // row, statement

  bool FillData(ScrumHudData* data) override {
    data->rows = 3;
    data->statements = 6;
    const int16_t places[3] = {1, 2, 0};
    for (int32_t j = 0; j < 3; ++j) {
      data->initial_positions[j] = places[j];
      data->progress[ScrumHudData::kWheel + places[j]] = 2 * j + 1;
    }
    return true;
  }
  void StepData(ScrumHudData* data) override { data->progress[ScrumHudData::kStep] = step; }
  int32_t AnswerGiven(int32_t row, int32_t statement) override {
    answers.emplace_back(row, statement);
    return statement == 2 * row + 1 ? 1 : 0;
  }
  ScrumHudInput ReadInput() const override { return input; }
  bool IsPackageLoaded(const char* /*name*/) const override { return true; }
};

class TrialHudScrumTest : public ::testing::Test {
 protected:
  void Frame(ScrumHudInput input = {}) {
    host_.input = input;
    hud_.Update();
    host_.input = {};
  }
  void Frames(int32_t n) {
    for (int32_t i = 0; i < n; ++i) Frame();
  }
  // Opens the screen, lays its rows out and presents claim 0.
  void Open() {
    hud_.SetScrumHost(host_);
    link_.ScrumCommand(0);
    // The players, then the pictures one a frame.
    for (int32_t i = 0; i < 100 && hud_.Scrum().GetState() != ScrumDebateHud::kRunning; ++i) Frame();
    ASSERT_EQ(hud_.Scrum().GetState(), ScrumDebateHud::kRunning);
    ASSERT_EQ(link_.IsSettled(), 1);
    link_.ScrumCommand(8);
    host_.step = 0;
    Frame();
  }
  // Confirms what is in focus once the confirm is allowed.
  void Confirm() {
    Frames(ScrumDebateHud::kConfirmFrames);
    Frame({true, false, false});
  }
  int32_t Answered(int32_t row) const { return hud_.GetScrumData().progress[ScrumHudData::kAnswered + row]; }
  bool Reported(const std::string& line) const {
    return std::find(story_.reports.begin(), story_.reports.end(), line) != story_.reports.end();
  }

  RecordingFlashSlots flash_;
  TrialHudFakeStory story_;
  DebateScrumHost host_;
  TrialHud hud_{flash_, story_};
  TrialHudLink& link_ = hud_;
};

TEST_F(TrialHudScrumTest, WithoutDataItStaysClosedAndHoldsNothingUp) {
  link_.ScrumCommand(0);  // the do-nothing host has no debate
  link_.ScrumCommand(3);
  for (int32_t i = 0; i < 5; ++i) hud_.Update();
  EXPECT_EQ(hud_.Scrum().GetState(), ScrumDebateHud::kOff);
  EXPECT_EQ(link_.IsScrumIdle(), 1);
  EXPECT_EQ(link_.IsSettled(), 1);
  EXPECT_EQ(link_.IsScrumFailed(), 0);
  EXPECT_EQ(flash_.CountCalls("Load flash/trial/t_scm"), 0);
}

TEST_F(TrialHudScrumTest, HeldWhileItsPlayersLoad) {
  hud_.SetScrumHost(host_);
  link_.ScrumCommand(0);
  Frames(2);  // open, then its players asked for
  flash_.pending.insert(hud_.Scrum().GetSlot(ScrumDebateHud::kTopicFrame));
  Frames(10);
  EXPECT_EQ(link_.IsSettled(), 0);
  EXPECT_EQ(link_.IsScrumIdle(), 0);
  flash_.pending.clear();
  Frames(60);
  EXPECT_EQ(link_.IsSettled(), 1);
  EXPECT_EQ(link_.IsScrumIdle(), 1);
  EXPECT_TRUE(flash_.HasCall("Load flash/trial/t_scm_topic_fl_US.ktc 6 -1"));
}

TEST_F(TrialHudScrumTest, EachAnswerGoesToTheDebateAndShowsItsJudgement) {
  Open();
  EXPECT_TRUE(Reported("scrum HUD: the wheel opens for row 0"));
  // Claim 0's answer is one place down: the wheel turned back brings it up.
  Frame({false, false, true});
  Frames(ScrumDebateHud::kWheelFrames);
  EXPECT_TRUE(Reported("scrum HUD: the wheel turned, statement 1 in focus"));
  Confirm();
  ASSERT_EQ(host_.answers.size(), 1u);
  EXPECT_EQ(host_.answers[0], std::make_pair(0, 1));
  EXPECT_EQ(Answered(0), 1);
  EXPECT_EQ(hud_.Scrum().GetAnsweredCount(), 1);
  // Found: the screen waits on its topic frame, then runs on.
  EXPECT_EQ(hud_.Scrum().GetState(), ScrumDebateHud::kAnswerRight);
  Frame();
  EXPECT_EQ(hud_.Scrum().GetState(), ScrumDebateHud::kRunning);
  // Locked until the next claim: Y again gives nothing.
  Confirm();
  EXPECT_EQ(host_.answers.size(), 1u);

  // Claim 1: the wheel turned on to claim 2's answer, a wrong one.
  host_.step = 2;
  Frame();
  EXPECT_TRUE(Reported("scrum HUD: the wheel opens for row 1"));
  Frame({false, true, false});
  Frames(ScrumDebateHud::kWheelFrames);
  Confirm();
  ASSERT_EQ(host_.answers.size(), 2u);
  EXPECT_EQ(host_.answers[1], std::make_pair(1, 5));
  EXPECT_EQ(Answered(1), 0);
  EXPECT_EQ(hud_.Scrum().GetState(), ScrumDebateHud::kAnswerWrong);
  EXPECT_EQ(hud_.Scrum().GetAnsweredCount(), 1);

  // The exchange again: claim 0's answer found before shows as found again.
  host_.step = -1;
  Frames(2);
  link_.ScrumCommand(8);
  host_.step = 0;
  Frame();
  Frame({false, false, true});
  Frames(ScrumDebateHud::kWheelFrames);
  Confirm();
  ASSERT_EQ(host_.answers.size(), 3u);
  EXPECT_EQ(host_.answers[2], std::make_pair(0, 1));
  EXPECT_EQ(hud_.Scrum().GetState(), ScrumDebateHud::kRunning);  // 13 leaves the screen running
  EXPECT_EQ(hud_.Scrum().GetAnsweredCount(), 1);
  EXPECT_EQ(Answered(0), 1);
}

TEST_F(TrialHudScrumTest, APlayerThatCannotLoadIsLeftOutAndReported) {
  flash_.refused_paths.insert("flash/trial/t_scm_chara_pl_r.ktc");
  Open();
  EXPECT_EQ(link_.IsScrumFailed(), 1);
  // Its copies go with it; the rest runs.
  EXPECT_EQ(hud_.Scrum().GetSlot(ScrumDebateHud::kRightPlate + 3), -1);
  EXPECT_NE(hud_.Scrum().GetSlot(ScrumDebateHud::kLeftPlate + 3), -1);
  EXPECT_EQ(link_.IsScrumIdle(), 1);
}

}  // namespace
