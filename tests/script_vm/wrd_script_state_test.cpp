// The story record's flags, as struct fields and as the save image's bytes,
// and the reset of the unsaved block beside it.
#include "script_vm/wrd_script_state.h"

#include <gtest/gtest.h>

#include <cstring>

#include "script_vm/wrd_runtime_state.h"

namespace {

TEST(WrdScriptState, FlagsAreBitsOfWords) {
  WrdScriptState state{};
  state.SetFlag(33, true);
  EXPECT_EQ(state.flags[1], 2u);  // flag 33: bit 1 of the second word
  EXPECT_TRUE(state.GetFlag(33));
  EXPECT_FALSE(state.GetFlag(32));
  state.SetFlag(511, true);
  EXPECT_EQ(state.flags[15], 0x80000000u);
  state.SetFlag(33, false);
  EXPECT_EQ(state.flags[1], 0u);
  // Outside 0-511 nothing is read or written.
  state.SetFlag(512, true);
  state.SetFlag(-1, true);
  EXPECT_FALSE(state.GetFlag(512));
  EXPECT_EQ(state.GetWork(134), 0);

  // The byte view of a record reads the same bits.
  uint8_t record[sizeof(WrdScriptState)];
  WrdStoreStateBytes(state, record);
  EXPECT_TRUE(WrdRecordGetFlag(record, 511));
  WrdRecordSetFlag(record, 40, true);
  WrdLoadState(record, &state);
  EXPECT_TRUE(state.GetFlag(40));
}

TEST(WrdRuntimeState, ResetFillsSpecialWorksAndHandles) {
  WrdRuntimeState runtime;
  std::memset(&runtime, 0x33, sizeof(runtime));
  WrdResetRuntimeState(&runtime, WrdRuntimeDefaults{3, 2, 1, 1});
  const int16_t kExpected[10] = {0, 5, 3, 2, 1, 0, 0, 0, 1, 0};
  for (int32_t i = 0; i < 10; ++i) EXPECT_EQ(runtime.special_work[i], kExpected[i]) << i;
  EXPECT_EQ(runtime.event_flash_handle[9], -1);
  EXPECT_EQ(runtime.chara_model[31][0], -1);
  EXPECT_EQ(runtime.chara_effect_handle[2], -1);
  EXPECT_EQ(runtime.screen_effect[0].in_frames, 0);
}

}  // namespace
