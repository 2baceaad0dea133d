// The anagram's record in the trial: a won or skipped game's result lands in
// the save's phase record of the trial's current phase, whole (the rest of
// the record cleared); outside a trial nothing is written.
#include <gtest/gtest.h>

#include "save/save_data.h"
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

}  // namespace
