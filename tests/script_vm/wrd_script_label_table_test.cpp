#include "script_vm/wrd_script_label_table.h"

#include <gtest/gtest.h>

namespace {

TEST(WrdLabelTableFiles, NameEachKind) {
  EXPECT_STREQ(WrdLabelTableFileName(0), "bg_label.dat");
  EXPECT_STREQ(WrdLabelTableFileName(14), "spw_label.dat");
  EXPECT_STREQ(WrdLabelTableFileName(17), "sound_param_label.dat");
  EXPECT_STREQ(WrdLabelTableFileName(18), "voice_label.dat");
  EXPECT_EQ(WrdLabelTableFileName(19), nullptr);
  EXPECT_EQ(WrdLabelTableFileName(-1), nullptr);
}

}  // namespace
