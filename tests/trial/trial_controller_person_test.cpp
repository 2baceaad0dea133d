// The trial controller's person selection (states 60-61): request 8 starts
// the trial manager's selection with the question record the story stored
// (mode flag, first and answer character, seconds, question), and the
// chosen character's id, or "ChkTimeOut", is the story's branch; the debate
// HUD is loaded around it and the menus are given back at its end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "postprocess/fade_screen_manager.h"
#include "saiban_test_tables.h"
#include "support/recording_flash_slots.h"
#include "trial/person_select_world.h"
#include "trial/saiban_camera_director.h"
#include "trial/saiban_court_world.h"
#include "trial/saiban_data_tables.h"
#include "trial/saiban_dof_request.h"
#include "trial/saiban_person_select.h"
#include "trial/trial_controller.h"
#include "trial/trial_cutin_story.h"
#include "trial/trial_hud_link.h"
#include "trial/trial_sound_calls.h"

namespace trial_controller_person_test {

namespace {

// Seat s holds character 100 + s; keys as the test sets them.
class SeatsWorld final : public PersonSelectWorld {
 public:
  PersonSelectInput ReadInput() override {
    PersonSelectInput keys = next;
    next = {};
    return keys;
  }
  PersonSelectSeat GetSeat(int32_t seat) override {
    PersonSelectSeat out;
    if (seat >= 0 && seat < 16) out.character = 100 + seat;
    return out;
  }
  int32_t FindSeatOfCharacter(int32_t character) override {
    const int32_t seat = character - 100;
    return seat >= 0 && seat < 16 ? seat : -1;
  }
  PersonSelectInput next;
};

class RecordingHud final : public TrialHudLink {
 public:
  int32_t DebateControl(int32_t command) override {
    calls.push_back("debate " + std::to_string(command));
    return 1;
  }
  std::vector<std::string> calls;
};

class PermissionStory final : public TrialPhaseStory {
 public:
  void AllowHandbookAndPause(int32_t allowed) override { calls.push_back("menus " + std::to_string(allowed)); }
  void SetHelpAllowed(int32_t allowed) override { calls.push_back("help " + std::to_string(allowed)); }
  std::vector<std::string> calls;
};

class PersonPhasesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    files_.camera = q7test::CameraTable({{.id = 1078}, {.id = 1079}, {.id = 1080}});
    tables_.Load(files_.Images());
    director_.SetEnabled(1);
    select_.SetLinks(hud_, trial_);
    trial_.SetFlash(flash_);  // the time-up cut-in plays on it
    trial_.SetCutinStory(cutin_story_);
    trial_.SetHudLink(hud_);
    trial_.SetPhaseStory(story_);
    trial_.SetPersonSelect(select_);
  }
  void TearDown() override { select_.ReleaseLinks(hud_); }
  void Ask(int32_t first, int32_t answer, int32_t seconds) {
    trial_.mode = 5;
    trial_.question = {1, first, answer, seconds};
    trial_.question_text = u"Who carried the lantern?";
    trial_.request = TrialController::kRequestPerson;
  }
  // One frame as the game runs it: the controller, then the courtroom's parts.
  void Frame() {
    trial_.Frame();
    select_.Update();
  }
  // Frames until the phase's work ends (the branch), at most `frames`.
  std::string RunToPick(int32_t frames) {
    TrialController::WorkEnd end;
    for (int32_t i = 0; i < frames; ++i) {
      Frame();
      if (trial_.TakeWorkEnd(&end)) return std::string("pick ") + end.pick;
    }
    return "none";
  }
  bool FramesUntilChoosing() {
    for (int32_t i = 0; i < 50; ++i) {
      if (select_.GetState() == SaibanPersonSelect::kChoosing) return true;
      Frame();
    }
    return false;
  }

  q7test::CourtTables files_;
  SaibanDataTables tables_;
  SaibanDofRequest dof_;
  SaibanCourtWorld court_;
  SaibanCameraDirector director_{tables_, dof_, court_};
  RecordingFlashSlots flash_;
  SeatsWorld world_;
  TrialSoundCalls sound_;
  RecordingHud hud_;
  PermissionStory story_;
  TrialCutinStory cutin_story_;
  TrialController trial_;
  SaibanPersonSelect select_{flash_, world_, sound_, director_};
};

TEST_F(PersonPhasesTest, TheChosenCharacterIsTheBranchWhetherRightOrWrong) {
  struct Case {
    const char* name;
    int32_t presses_right;  // from the first character's seat
    const char* pick;
  };
  const Case cases[] = {{"the answer", 2, "pick 104"}, {"another person", 1, "pick 103"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    hud_.calls.clear();
    story_.calls.clear();
    Ask(102, 104, 30);
    Frame();
    EXPECT_EQ(trial_.phase, 61);
    EXPECT_EQ(trial_.request, 0);
    // Started with the stored record: the cursor on the first character, the time in frames.
    EXPECT_EQ(select_.GetCursor(), 2);
    EXPECT_EQ(select_.GetAnswer(), 4);
    EXPECT_EQ(select_.GetTimeLeft(), 1800.0f);
    ASSERT_TRUE(FramesUntilChoosing());
    EXPECT_TRUE(trial_.IsWorking());
    for (int32_t i = 0; i < c.presses_right; ++i) {
      world_.next.right = 1;
      Frame();
    }
    world_.next.decide = 1;
    EXPECT_EQ(RunToPick(1000), c.pick);
    EXPECT_EQ(trial_.phase, 1);
    EXPECT_FALSE(trial_.IsWorking());
    EXPECT_EQ(hud_.calls, (std::vector<std::string>{"debate 0", "debate 1"}));
    EXPECT_EQ(story_.calls, (std::vector<std::string>{"menus 0", "help 0", "menus 1", "help 1"}));
  }
}

TEST_F(PersonPhasesTest, TheTimeRunningOutIsTheTimeOutBranch) {
  Ask(102, 104, 1);
  Frame();
  ASSERT_TRUE(FramesUntilChoosing());
  // Not a branch before the second has run out.
  TrialController::WorkEnd end;
  for (int32_t i = 0; i < 59; ++i) {
    Frame();
    ASSERT_FALSE(trial_.TakeWorkEnd(&end)) << i;
  }
  EXPECT_EQ(RunToPick(200), "pick ChkTimeOut");
  EXPECT_EQ(select_.GetState(), SaibanPersonSelect::kTimedOut);
  EXPECT_EQ(trial_.phase, 1);
  EXPECT_EQ(hud_.calls.back(), "debate 1");
}

// The game's world seats a character whose model names no stand (the
// sample's courtroom places none) at its ring position of the seat table in
// use; positions outside the sixteen seats, and a world without the table,
// seat nobody.
TEST(GamePersonSelectWorldTest, ACharacterWithoutAStandSitsAtItsRingPosition) {
  const std::vector<int32_t> ids = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 20, 21, 22, 23, 24, 25};
  std::vector<std::string> row = {"0"};
  for (int32_t c : ids) row.push_back(std::to_string(c <= 15 ? (c + 3) % 16 : 16 + c));
  row.push_back("0");
  q7test::CourtTables files;
  files.position = q7test::SeatTable("s16", ids, {row}, "\t定数:s32");
  SaibanDataTables tables;
  tables.Load(files.Images());
  FadeScreenManager fade;
  GamePersonSelectWorld world(nullptr, nullptr, nullptr, fade, &tables);
  EXPECT_EQ(world.FindSeatOfCharacter(7), 10);
  EXPECT_EQ(world.GetSeat(10).character, 7);
  EXPECT_EQ(world.FindSeatOfCharacter(15), 2);
  EXPECT_EQ(world.GetSeat(2).character, 15);
  EXPECT_EQ(world.FindSeatOfCharacter(20), -1);
  EXPECT_EQ(world.GetSeat(16).character, -1);
  GamePersonSelectWorld bare(nullptr, nullptr, nullptr, fade);
  EXPECT_EQ(bare.FindSeatOfCharacter(7), -1);
  EXPECT_EQ(bare.GetSeat(10).character, -1);
}

}  // namespace

}  // namespace trial_controller_person_test
