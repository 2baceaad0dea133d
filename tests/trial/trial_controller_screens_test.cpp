// The trial controller's spot selection and vote phases: the spot the
// player chose (or the time-out) as the story's branch, the retry and the
// end; the vote screen made, its two pages opened with their placements, the
// branch after the vote by chapter and time-out, and the screen's deletion.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/log_capture.h"
#include "support/recording_flash_slots.h"
#include "trial/spot_select.h"
#include "trial/spot_select_world.h"
#include "trial/trial_controller.h"
#include "trial/trial_vote_link.h"

namespace {

// Packages load at once; the mask is spot 3 everywhere.
class AllRedWorld : public SpotSelectWorld {
 public:
  SpotSelectInput ReadInput() override {
    SpotSelectInput keys = next;
    next = {};
    return keys;
  }
  void RequestPackage(const char*) override {}
  bool IsPackageLoaded(const char*) override { return true; }
  const uint8_t* GetTexels(const char*, uint32_t* width, uint32_t* height) override {
    *width = spot_mask::kWidth;
    *height = spot_mask::kHeight;
    return mask.data();
  }
  SpotSelectInput next;
  std::vector<uint8_t> mask = [] {
    std::vector<uint8_t> m(size_t{spot_mask::kWidth} * spot_mask::kHeight * 4, 0);
    for (size_t i = 0; i < m.size(); i += 4) m[i] = 255;
    return m;
  }();
};

class ScreenStory final : public TrialPhaseStory {
 public:
  void FadeOut(float speed) override { fades.push_back(speed); }
  bool IsFadeIdle() override { return fade_frames-- <= 0; }
  int32_t GetChapter() override { return chapter; }
  std::vector<float> fades;
  int32_t fade_frames = 2;
  int32_t chapter = 1;
};

class FakeVote final : public TrialVoteLink {
 public:
  void Construct() override { log.push_back("construct"); }
  void Destroy() override { log.push_back("destroy"); }
  void RequestResources() override { log.push_back("resources"); }
  bool AreResourcesReady() override { return ready_after-- <= 0; }
  void Open(int32_t kind, int32_t, const char* label, int32_t allow) override {
    log.push_back("open " + std::to_string(kind) + " " + label + " " + std::to_string(allow));
    done_after = 3;
  }
  void Update() override { ++updates; }
  bool IsDone(int32_t) override { return done_after-- <= 0; }
  bool IsTimeUp(int32_t) override { return time_up; }
  void SetPriorityBase(int32_t kind, int32_t base) override {
    log.push_back("priority " + std::to_string(kind) + " " + std::to_string(base));
  }
  void SetVisible(int32_t kind, int32_t visible) override {
    log.push_back("visible " + std::to_string(kind) + " " + std::to_string(visible));
  }
  void SetVoteFlag(int32_t on) override { log.push_back("flag " + std::to_string(on)); }
  const char* GetScriptName() override { return script.c_str(); }
  std::vector<std::string> log;
  int32_t ready_after = 2, done_after = 0, updates = 0;
  bool time_up = false;
  std::string script = "c01_100_00";
};

class ScreenPhasesTest : public ::testing::Test {
 protected:
  ScreenPhasesTest() : spot(flash, world) {
    trial.SetPhaseStory(story);
    trial.SetSpotSelect(spot);
    trial.SetVoteLink(vote);
    trial.SetName("CHAPTER1_VOTE");
  }
  // Frames until the phase's work ends (the pick), at most `frames`.
  std::string RunToPick(int frames = 300) {
    TrialController::WorkEnd end;
    for (int i = 0; i < frames; ++i) {
      trial.Frame();
      spot.Update();  // the trial manager steps it with the courtroom
      if (trial.TakeWorkEnd(&end)) return std::string("pick ") + end.pick;
    }
    return "none";
  }
  RecordingFlashSlots flash;
  AllRedWorld world;
  ScreenStory story;
  FakeVote vote;
  SpotSelectController spot;
  TrialController trial;
};

TEST_F(ScreenPhasesTest, TheChosenSpotIsTheBranchAndTheStoryRetriesOrEndsIt) {
  trial.spot = {4, 10};
  trial.question_text = u"Where?";
  trial.request = TrialController::kRequestSpot;
  trial.Frame();
  EXPECT_EQ(trial.phase, 56);
  EXPECT_EQ(spot.GetState(), SpotSelectController::kOpening);
  // Not a frame of the selection's 600 goes while it opens.
  for (int i = 0; i < 50 && spot.GetState() != SpotSelectController::kSelecting; ++i) {
    trial.Frame();
    spot.Update();
  }
  EXPECT_EQ(spot.GetRemainingTime(), 600.0f);
  world.next.decide = 1;
  EXPECT_EQ(RunToPick(), "pick 3");
  EXPECT_EQ(trial.phase, 57);
  EXPECT_TRUE(trial.IsWorking() == false);
  // The story's "SpotRestart" (58): the selection again, a branch again.
  trial.phase = 58;
  trial.Frame();
  EXPECT_EQ(trial.phase, 56);
  EXPECT_EQ(RunToPick(1000), "pick ChkTimeOut");
  // "SpotEnd" (59): back to idle.
  trial.phase = 59;
  trial.Frame();
  EXPECT_EQ(trial.phase, 1);
}

TEST_F(ScreenPhasesTest, TheVoteScreenLivesFromRequestTwentyToTheTally) {
  trial.request = TrialController::kRequestVote;
  EXPECT_EQ(RunToPick(), "pick ");  // made, and the story goes on to its vote command
  EXPECT_TRUE(trial.HasVoteScreen());
  EXPECT_EQ(trial.phase, 84);
  trial.phase = 85;  // vote command 1
  EXPECT_EQ(RunToPick(), "pick 0");
  EXPECT_EQ(trial.phase, 84);  // kept for the tally
  EXPECT_EQ(trial.GetVotePage().priority_base, 100000);
  EXPECT_FLOAT_EQ(trial.GetVotePage().rotation[1], 191.0f);
  trial.phase = 1;
  trial.Frame();
  EXPECT_EQ(trial.phase, 84);  // idle hands the frames to the screen while it exists
  trial.phase = 88;  // vote command 2
  EXPECT_EQ(RunToPick(), "pick ");
  EXPECT_FALSE(trial.HasVoteScreen());
  EXPECT_EQ(trial.phase, 1);
  EXPECT_EQ(vote.log, (std::vector<std::string>{"flag 1", "construct", "resources", "open 0 CHAPTER1_VOTE -1",
                                                 "priority 0 100000", "flag 0", "open 1 CHAPTER1_VOTE 0",
                                                 "priority 1 100000", "destroy"}));
  EXPECT_FLOAT_EQ(trial.GetVotePage().scale[0], 0.1532f);
}

// The screen's making and closing only let the story go on: the one line
// about the vote is its result.
TEST_F(ScreenPhasesTest, AVoteReportsOneBranchLine) {
  const std::string out = q7test::CaptureLog(KtLogLevel::kInfo, [&] {
    trial.request = TrialController::kRequestVote;
    EXPECT_EQ(RunToPick(), "pick ");
    trial.phase = 85;
    EXPECT_EQ(RunToPick(), "pick 0");
    trial.phase = 88;
    EXPECT_EQ(RunToPick(), "pick ");
  });
  size_t lines = 0;
  for (size_t at = out.find("trial: vote ->"); at != std::string::npos; at = out.find("trial: vote ->", at + 1)) ++lines;
  EXPECT_EQ(lines, 1u) << out;
  EXPECT_NE(out.find("trial: vote -> 0"), std::string::npos) << out;
}

TEST_F(ScreenPhasesTest, AfterTheVoteTheScreenStaysExactlyWhenTimeUpMatchesTheLastChapter) {
  struct Case {
    int32_t chapter;
    bool time_up;
    std::string script;
    std::string pick;
    bool kept;
    size_t fades;
  };
  const Case cases[] = {
      {1, false, "c01_100_00", "pick 0", true, 0},        {1, true, "c01_100_00", "pick ChkTimeOut", false, 1},
      {6, true, "c06_100_00", "pick ChkTimeOut", true, 0}, {6, false, "c06_100_00", "pick 0", false, 1},
      {5, false, "c05_229_00", "pick 0", false, 0},
  };
  for (const Case& c : cases) {
    story.chapter = c.chapter;
    story.fades.clear();
    story.fade_frames = 2;
    vote.time_up = c.time_up;
    vote.script = c.script;
    trial.request = TrialController::kRequestVote;
    ASSERT_EQ(RunToPick(), "pick ");
    trial.phase = 85;
    EXPECT_EQ(RunToPick(), c.pick) << c.chapter << " " << c.time_up;
    EXPECT_EQ(trial.HasVoteScreen(), c.kept) << c.chapter << " " << c.time_up;
    EXPECT_EQ(story.fades.size(), c.fades) << c.chapter << " " << c.time_up;
    trial.Release();
  }
}

}  // namespace
