// The reference array of a resource step: it grows only when asked for more
// than it holds, moves its references without changing any capsule's count,
// takes its blocks from its allocator, and stays as it was when a block
// cannot be had.
#include <gtest/gtest.h>

#include <vector>

#include "gx_file_test_support.h"
#include "resource/gx_file_capsule.h"

namespace {

using GX::ResCap;
using GX::ResCapList;

class RefusingAllocator : public GX::GxAllocator {
 public:
  void* Alloc(uint64_t, int32_t) override { return nullptr; }
  void* Alloc16(uint64_t) override { return nullptr; }
  void Free(void*) override {}
  int32_t GetHeapIndex() override { return 0; }
};

class GxResCapListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int i = 0; i < 3; ++i) {
      capsules_.push_back(new ResCap(uint32_t(100 + i)));
      capsules_.back()->AddRef();  // the test's own reference
    }
  }
  void TearDown() override {
    for (ResCap* capsule : capsules_) capsule->Release();
  }
  std::vector<ResCap*> capsules_;
};

TEST_F(GxResCapListTest, GrowsOnlyPastItsCapacityAndKeepsReferences) {
  gxtest::CountingAllocator allocator;
  {
    ResCapList list(&allocator);
    for (ResCap* capsule : capsules_) ASSERT_EQ(list.Add(capsule), 1);
    EXPECT_EQ(list.GetCapacity(), 16);
    EXPECT_EQ(allocator.allocs, 1);

    EXPECT_EQ(list.Reserve(8), 1);  // smaller: nothing happens
    EXPECT_EQ(list.Reserve(16), 1);
    EXPECT_EQ(list.GetCapacity(), 16);
    EXPECT_EQ(allocator.allocs, 1);

    ASSERT_EQ(list.Reserve(32), 1);
    EXPECT_EQ(list.GetCapacity(), 32);
    EXPECT_EQ(allocator.allocs, 2);
    EXPECT_EQ(allocator.frees, 1);
    ASSERT_EQ(list.GetCount(), 3);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(list.Get(i), capsules_[size_t(i)]) << i;
      EXPECT_EQ(capsules_[size_t(i)]->GetReferenceCount(), 2) << i;  // the test's and the list's
    }
    EXPECT_EQ(list.Get(3), nullptr);
  }
  EXPECT_EQ(allocator.frees, 2);
  for (ResCap* capsule : capsules_) EXPECT_EQ(capsule->GetReferenceCount(), 1);
}

TEST_F(GxResCapListTest, AddDoublesTheCapacityWhenFull) {
  gxtest::CountingAllocator allocator;
  ResCapList list(&allocator);
  for (int i = 0; i < 17; ++i) ASSERT_EQ(list.Add(capsules_[size_t(i % 3)]), 1) << i;
  EXPECT_EQ(list.GetCapacity(), 32);
  EXPECT_EQ(list.GetCount(), 17);
  EXPECT_EQ(capsules_[0]->GetReferenceCount(), 1 + 6);
}

TEST_F(GxResCapListTest, AListWithoutMemoryStaysAsItWas) {
  RefusingAllocator refusing;
  ResCapList list(&refusing);
  EXPECT_EQ(list.Add(capsules_[0]), 0);
  EXPECT_EQ(list.Reserve(4), 0);
  EXPECT_EQ(list.GetCount(), 0);
  EXPECT_EQ(list.GetCapacity(), 0);
  EXPECT_EQ(capsules_[0]->GetReferenceCount(), 1);
  EXPECT_NE(ResCapList().GetAllocator(), nullptr);  // the "Kernel" heap's by default
}

}  // namespace
