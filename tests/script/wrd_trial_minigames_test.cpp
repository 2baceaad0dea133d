// The anagram's record in the trial: a won or skipped game's result lands in
// the save's phase record of the trial's current phase, whole (the rest of
// the record cleared); outside a trial nothing is written. The courtroom's
// characters and handbook around a minigame. Run in this process, its frames
// through a counting wait (no window thread): a game whose packages cannot
// load ends lost and ends the story with its line; the game not in this
// build ends as a skip without a frame.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "files/package_manager.h"
#include "save/save_data.h"
#include "shell/logic_frame_wait.h"
#include "support/log_capture.h"
#include "script/wrd_trial_minigames.h"
#include "trial/trial_controller.h"
#include "wrd_story_lines_fixture.h"

namespace {

using WrdAnagramRecordTest = q7test::WrdStoryLinesTest;

AnagramResult Won() {
  AnagramResult result;
  result.tenths = 125;
  result.initial_time = 1200;
  result.time_left = 749;
  result.first_difficulty = 2;
  result.second_difficulty = 1;
  return result;
}

TEST_F(WrdAnagramRecordTest, AWonGameFillsTheRecordOfTheTrialsCurrentPhase) {
  Begin(0, 2);
  const TrialController* trial = manager_->GetTrialController();
  ASSERT_NE(trial, nullptr);
  const int32_t phase = trial->GetClearedPhases();
  TrialPhaseRecord* record = SaveData::GetTrialPhaseResult(phase);
  ASSERT_NE(record, nullptr);
  record->route_flag = 7;
  record->reserved = 99;
  SaveData::GetTrialPhaseResult(phase + 1)->kind = TrialPhaseRecord::kNoPhase;

  WrdAnagramPhaseRecord(*manager_).WriteResult(Won());
  EXPECT_EQ(record->kind, 3);
  EXPECT_EQ(record->time_tenths, 125);
  EXPECT_EQ(record->value, 1200) << "the initial time in frames";
  EXPECT_EQ(record->time_frames, 749);
  EXPECT_EQ(record->first_difficulty, 2);
  EXPECT_EQ(record->second_difficulty, 1);
  EXPECT_EQ(record->route_flag, 0);
  EXPECT_EQ(record->reserved, 0);
  EXPECT_EQ(SaveData::GetTrialPhaseResult(phase + 1)->kind, TrialPhaseRecord::kNoPhase) << "the next phase untouched";
}

TEST_F(WrdAnagramRecordTest, OutsideATrialNothingIsWritten) {
  Begin(0, 1);
  ASSERT_EQ(manager_->GetTrialController(), nullptr);
  TrialPhaseRecord* record = SaveData::GetTrialPhaseResult(0);
  ASSERT_NE(record, nullptr);
  record->kind = TrialPhaseRecord::kNoPhase;
  WrdAnagramPhaseRecord(*manager_).WriteResult(Won());
  EXPECT_EQ(record->kind, TrialPhaseRecord::kNoPhase);
}

using WrdTrialMinigamesRunTest = q7test::WrdStoryLinesTest;

// The courtroom's characters and handbook leave with it for a minigame and
// come back with it (the slots' models are absent here: only the marks).
TEST_F(WrdTrialMinigamesRunTest, TheCharactersAndTheHandbookLeaveAndComeBackWithTheCourtroom) {
  Begin(0, 2);
  WrdRuntimeState* rt = manager_->GetRuntimeState();
  ASSERT_NE(rt, nullptr);
  const struct {
    int32_t slot, model, visible, fading;
    int32_t settled, hidden, shown;  // the mark after each call
  } slots[] = {
      {1, 5, 1, 0, 1, 0, 1},   // a shown model leaves and comes back
      {2, -1, 1, 0, 1, 1, 1},  // no model: its mark is not the courtroom's to change
      {3, 7, 0, 0, 0, 0, 1},   // a hidden model comes back shown too
      {4, 8, 1, 1, 0, 0, 1},   // a fade-out pending ends at once
      {5, -1, 0, 0, 0, 0, 0},
  };
  for (const auto& c : slots) {
    rt->chara_model[c.slot][1] = c.model;
    state_->chara_visible[c.slot] = c.visible;
    rt->chara_fading_out[c.slot] = c.fading;
  }
  WrdTrialMinigames games(*manager_);
  games.SettleCharaSlots();
  for (const auto& c : slots) EXPECT_EQ(state_->chara_visible[c.slot], c.settled) << "settled, slot " << c.slot;
  EXPECT_EQ(rt->chara_fading_out[4], 0);
  games.HideCharacters();
  for (const auto& c : slots) EXPECT_EQ(state_->chara_visible[c.slot], c.hidden) << "hidden, slot " << c.slot;
  games.ShowCharacters();
  for (const auto& c : slots) EXPECT_EQ(state_->chara_visible[c.slot], c.shown) << "shown, slot " << c.slot;

  manager_->Scene().EnsureMenus();
  ASSERT_NE(manager_->GetTechouMenu(), nullptr);
  games.ReleaseMenuScreens();
  EXPECT_EQ(manager_->GetTechouMenu(), nullptr);
  games.CreateMenuScreens();
  EXPECT_NE(manager_->GetTechouMenu(), nullptr);
}

// A frame. No file can be read in this process, so the requests never load:
// from the third frame on the wait drops every one of them, which the games
// take as packages that cannot be had. (A release only marks its record, so
// the records stay in place: each is visited by its index, not as the first.)
class CountingFrameWait final : public LogicFrameWait {
 public:
  void WaitNextFrame() override {
    ++frames;
    PackageManager* packages = PackageManager::GetInstance();
    if (frames < 3 || packages == nullptr) return;
    for (int32_t i = packages->GetRecordCount() - 1; i >= 0; --i) {
      const char* name = packages->GetRecordName(i);
      if (name != nullptr && packages->IsRequested(name)) packages->Release(name);
    }
  }
  int32_t frames = 0;
};

TEST_F(WrdTrialMinigamesRunTest, AGameWithoutItsPackagesEndsLostAndEndsTheStoryWithItsLine) {
  Begin(0, 2);
  const struct {
    TrialMinigameLink::Game game;
    const char* stage;
    const char* failure;  // how the story's failure line begins
  } cases[] = {
      {TrialMinigameLink::kAnagram, "stage000", "the anagram cannot run: "},
      {TrialMinigameLink::kPictureDig, "dig000", "the picture dig cannot run: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.failure);
    manager_->Story().ClearPendingStoryFailure();
    TrialPhaseRecord* record = SaveData::GetTrialPhaseResult(manager_->GetTrialController()->GetClearedPhases());
    ASSERT_NE(record, nullptr);
    record->kind = TrialPhaseRecord::kNoPhase;
    CountingFrameWait wait;
    WrdTrialMinigames games(*manager_, wait);
    games.SetStage(c.game, c.stage);
    games.SetMascotItem(c.game, 1);
    q7test::CaptureLog(KtLogLevel::kError, [&] { games.Run(c.game); });
    EXPECT_GT(wait.frames, 0) << "its frames went through the wait passed in";
    EXPECT_LT(wait.frames, 60 * 60) << "a package that cannot load ends the game, not a wait";
    EXPECT_EQ(games.GetResult(c.game), 1) << "lost";
    EXPECT_EQ(games.WasMascotCaught(c.game), 0);
    EXPECT_EQ(std::strncmp(manager_->GetPendingStoryFailure(), c.failure, std::strlen(c.failure)), 0)
        << manager_->GetPendingStoryFailure();
    EXPECT_EQ(record->kind, TrialPhaseRecord::kNoPhase) << "no record of a game that did not run";
  }
}

TEST_F(WrdTrialMinigamesRunTest, TheGameNotInThisBuildEndsAsASkipWithoutAFrame) {
  Begin(0, 2);
  for (TrialMinigameLink::Game game : {TrialMinigameLink::kBrainDrive}) {
    manager_->Story().ClearPendingStoryFailure();
    CountingFrameWait wait;
    WrdTrialMinigames games(*manager_, wait);
    const std::string log = q7test::CaptureLog(KtLogLevel::kWarning, [&] { games.Run(game); });
    EXPECT_NE(log.find("ends as a skip"), std::string::npos) << log;
    EXPECT_EQ(wait.frames, 0);
    EXPECT_EQ(games.GetResult(game), 0);
    EXPECT_STREQ(manager_->GetPendingStoryFailure(), "");
  }
}

}  // namespace
