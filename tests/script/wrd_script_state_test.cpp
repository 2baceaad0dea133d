#include "script_vm/wrd_script_state.h"

#include <gtest/gtest.h>

#include <cstring>

#include "save/save_accessors.h"
#include "script/wrd_script_manager.h"
#include "script/wrd_state_reset.h"
#include "script_vm/wrd_runtime_state.h"
#include "wrd_test_fixture.h"

namespace {

using q7test::WrdManagerTest;

// A state with every byte set, so that a reset must clear what it does not keep.
WrdScriptState DirtyState(int32_t number) {
  WrdScriptState state;
  std::memset(&state, 0x5A, sizeof(state));
  state.state_number = number;
  for (uint32_t& word : state.flags) word = 0xFFFFFFFFu;
  for (int16_t& work : state.work) work = 77;
  return state;
}

TEST(WrdScriptState, ResetKinds) {
  struct Case {
    const char* what;
    int32_t flag;
    bool kept_by_kind1;
  };
  const Case kFlags[] = {
      {"flag word 1, first", 32, true}, {"flag word 1, last", 63, true}, {"minigame 1", 75, true},
      {"minigame 2", 76, true},         {"shared 198", 198, true},       {"shared 199", 199, true},
      {"flag 0", 0, false},             {"flag 31", 31, false},          {"flag 64", 64, false},
      {"flag 77", 77, false},           {"flag 197", 197, false},        {"flag 200", 200, false},
  };
  for (int32_t kind : {0, 1}) {
    SCOPED_TRACE(kind);
    WrdScriptState state = DirtyState(1);
    WrdResetState(&state, kind);
    EXPECT_EQ(state.state_number, 1);
    for (const Case& c : kFlags) EXPECT_EQ(state.GetFlag(c.flag), kind == 1 && c.kept_by_kind1) << c.what;
    EXPECT_TRUE(state.GetFlag(143));
    EXPECT_TRUE(state.GetFlag(159));
    EXPECT_EQ(state.GetWork(25), kind == 1 ? 77 : 0);
    EXPECT_EQ(state.GetWork(24), 0);
    EXPECT_EQ(state.GetWork(8), 100);
    EXPECT_EQ(state.GetWork(11), 15);
    EXPECT_EQ(state.shared_block[0], kind == 1 ? 0x5A : 0);
    EXPECT_EQ(state.shared_block[63], kind == 1 ? 0x5A : 0);
    EXPECT_EQ(state.second_line_in_progress, 0);
    EXPECT_EQ(state.chara_id[31], -1);
    EXPECT_EQ(state.chara_anim[0][1], -1);
    EXPECT_EQ(state.screen_effect_id[5], -1);
    EXPECT_EQ(state.walking_chara[3], -1);
    EXPECT_EQ(state.mode_values[0], -1);
    EXPECT_EQ(state.reaction_row[15], 15);
    EXPECT_EQ(state.stage_visible, 1);
    EXPECT_EQ(state.bgm_id, -1);
    EXPECT_EQ(state.map_id, -1);
    EXPECT_EQ(state.pc[0], 0);
    EXPECT_EQ(state.format_version, 6);
    EXPECT_EQ(state.folder_number, 6);
  }

  // Kind 2 only stamps the version and marks the state for resuming; a
  // negative kind only stamps the version.
  for (int32_t kind : {2, -1}) {
    SCOPED_TRACE(kind);
    WrdScriptState state = DirtyState(0);
    WrdScriptState expected = state;
    expected.format_version = 6;
    if (kind == 2) expected.resume_marker = 1;
    WrdResetState(&state, kind);
    EXPECT_EQ(std::memcmp(&state, &expected, sizeof(state)), 0);
  }
}

// ---------------------------------------------------------------- runs and StoreState

TEST_F(WrdManagerTest, RunStartsFromTheRecordAndStoresBack) {
  uint8_t* main = SaveData::GetScriptState(0);
  WrdRecordSetFlag(main, 81, true);
  WrdRecordSetFlag(main, 300, true);
  const uint16_t pc = 0x123;
  std::memcpy(main + offsetof(WrdScriptState, pc) + 2, &pc, sizeof(pc));

  ASSERT_TRUE(manager_->BeginRun(2, 0));  // resume
  WrdScriptState* state = manager_->GetWorkingState();
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(manager_->GetSavedSlot(), main);
  EXPECT_EQ(state->resume_marker, 1);
  EXPECT_TRUE(state->GetFlag(300));
  EXPECT_EQ(state->pc[1], 0x123);
  EXPECT_EQ(manager_->GetRuntimeState()->special_work[2], kTextLanguageUs);

  // The run changes its copy only.
  state->SetFlag(90, true);
  state->SetFlag(199, true);
  state->shared_block[5] = 9;
  state->depth = 1;
  state->external_wait = 4;
  state->format_version = 3;
  EXPECT_FALSE(WrdRecordGetFlag(main, 90));

  // Record 1 already has flag 95; storing adds 81, 90 and 199 to it.
  WrdRecordSetFlag(SaveData::GetScriptState(1), 95, true);
  ASSERT_TRUE(manager_->StoreState(1));
  const WrdScriptState saved = Record(0);
  EXPECT_TRUE(saved.GetFlag(90));
  EXPECT_TRUE(saved.GetFlag(300));
  EXPECT_EQ(saved.pc[1], 0);  // kind 1: the current depth starts again
  EXPECT_EQ(saved.external_wait, 0);
  EXPECT_EQ(saved.format_version, 6);
  EXPECT_EQ(state->pc[1], 0x123);  // the working copy keeps running
  const WrdScriptState other = Record(1);
  for (int32_t n : {81, 90, 95, 199}) EXPECT_TRUE(other.GetFlag(n)) << n;
  EXPECT_FALSE(other.GetFlag(300));
  EXPECT_EQ(other.shared_block[5], 9);
  EXPECT_EQ(other.state_number, 1);

  // Kind 0 keeps the program counter.
  ASSERT_TRUE(manager_->StoreState(0));
  EXPECT_EQ(Record(0).pc[1], 0x123);
}

TEST_F(WrdManagerTest, SecondLineStoreMarksItInProgressOnAChapterEnd) {
  ASSERT_TRUE(manager_->BeginRun(1, 1));
  manager_->GetWorkingState()->SetFlag(85, true);
  ASSERT_TRUE(manager_->StoreState(0));
  EXPECT_EQ(Record(1).second_line_in_progress, 0);
  EXPECT_TRUE(Record(0).GetFlag(85));
  ASSERT_TRUE(manager_->StoreState(2));
  EXPECT_EQ(Record(1).second_line_in_progress, 1);
}

TEST_F(WrdManagerTest, TemporaryRunIsNeverStored) {
  uint8_t* main = SaveData::GetScriptState(0);
  for (int32_t n : {75, 199, 84, 120}) WrdRecordSetFlag(main, n, true);
  uint8_t before[2][SaveImage::kScriptStateSize];
  for (int32_t n = 0; n < 2; ++n) std::memcpy(before[n], SaveData::GetScriptState(n), sizeof(before[n]));

  manager_->BeginTemporaryRun();
  WrdScriptState* state = manager_->GetWorkingState();
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(state->state_number, kWrdStateTemporary);
  EXPECT_EQ(state->GetWork(0), 10);
  for (int32_t n : {7, 75, 199, 84}) EXPECT_TRUE(state->GetFlag(n)) << n;
  EXPECT_FALSE(state->GetFlag(120));  // only the shared flags come over
  EXPECT_EQ(manager_->GetSavedSlot(), nullptr);

  state->SetFlag(86, true);
  EXPECT_FALSE(manager_->StoreState(0));
  EXPECT_FALSE(manager_->StoreState(2));
  for (int32_t n = 0; n < 2; ++n) {
    EXPECT_EQ(std::memcmp(before[n], SaveData::GetScriptState(n), sizeof(before[n])), 0) << n;
  }

  manager_->EndRun();
  EXPECT_FALSE(manager_->HasRun());
  EXPECT_FALSE(manager_->StoreState(0));
}

TEST_F(WrdManagerTest, BeginRunRefusesAMissingRecord) {
  EXPECT_FALSE(manager_->BeginRun(1, 2));
  EXPECT_FALSE(manager_->HasRun());
}

TEST_F(WrdManagerTest, ResetRestoresDefaultsAndMayKeepStepStarted) {
  manager_->Story().step_started = 1;
  manager_->Story().speed_factor = 16.0f;
  manager_->Story().requested_mode_resident = 3;
  manager_->SetHandbookAllowed(0);
  manager_->RequestFade(1, 2, 30.0f, 5);
  manager_->Reset(1);
  EXPECT_EQ(manager_->Story().step_started, 1);
  EXPECT_EQ(manager_->Story().speed_factor, 1.0f);
  EXPECT_EQ(manager_->Story().requested_mode_resident, -1);
  EXPECT_EQ(manager_->GetFadeRequest().requested, 0);
  EXPECT_EQ(manager_->GetFadeRequest().speed, 60.0f);
  manager_->Reset(0);
  EXPECT_EQ(manager_->Story().step_started, 0);
}

}  // namespace
