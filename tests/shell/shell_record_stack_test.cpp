// The shell's record stack: 32 owned records, last in first out, and a full
// or empty stack that refuses instead of writing past its array.
#include "shell/shell_record_stack.h"

#include <gtest/gtest.h>

namespace {

TEST(ShellRecordStackTest, StartsEmptyWithThirtyTwoOwnedRecords) {
  ShellRecordStack stack;
  EXPECT_EQ(stack.GetCapacityWord(), 65u);
  EXPECT_EQ(stack.GetDepth(), 0u);
  ASSERT_NE(ShellRecordStack::GetInstance(), nullptr);
  EXPECT_EQ(ShellRecordStack::GetInstance(), ShellRecordStack::GetInstance());
}

TEST(ShellRecordStackTest, PopsInReverseAndRefusesPastItsEnds) {
  ShellRecordStack stack;
  uint64_t record = 0xDEAD;
  EXPECT_FALSE(stack.Pop(&record));
  EXPECT_FALSE(stack.Peek(&record));
  EXPECT_EQ(record, 0xDEADu);
  for (uint64_t i = 0; i < ShellRecordStack::kCapacity; ++i) ASSERT_TRUE(stack.Push(0x100000000ull + i)) << i;
  EXPECT_FALSE(stack.Push(99));
  EXPECT_EQ(stack.GetDepth(), 32u);
  ASSERT_TRUE(stack.Peek(&record, 31));
  EXPECT_EQ(record, 0x100000000ull);
  EXPECT_FALSE(stack.Peek(&record, 32));
  for (uint64_t i = ShellRecordStack::kCapacity; i-- > 0;) {
    ASSERT_TRUE(stack.Pop(&record));
    EXPECT_EQ(record, 0x100000000ull + i);
  }
  EXPECT_EQ(stack.GetDepth(), 0u);
  EXPECT_FALSE(stack.Pop(nullptr));
}

}  // namespace
