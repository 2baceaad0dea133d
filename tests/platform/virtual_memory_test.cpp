#include "platform/virtual_memory.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(VirtualMemory, ReserveCommitRelease) {
  constexpr size_t kSize = 8u << 20;
  void* base = platform::ReserveAddressSpace(kSize);
  ASSERT_NE(base, nullptr);
  // Committed in 1 MB steps, as the heaps do.
  for (size_t off = 0; off < kSize; off += 1u << 20)
    ASSERT_TRUE(platform::CommitAddressSpace(static_cast<char*>(base) + off, 1u << 20));
  std::memset(base, 0xA5, kSize);
  EXPECT_EQ(static_cast<unsigned char*>(base)[kSize - 1], 0xA5);
  platform::ReleaseAddressSpace(base, kSize);
}

TEST(VirtualMemory, CommitOfUnmappedRangeFails) {
  void* base = platform::ReserveAddressSpace(1u << 20);
  ASSERT_NE(base, nullptr);
  platform::ReleaseAddressSpace(base, 1u << 20);
  EXPECT_FALSE(platform::CommitAddressSpace(base, 1u << 20));
  EXPECT_NE(platform::LastMemoryError(), 0);
}

TEST(VirtualMemory, LargestFreeRegionIsLargeOnA64BitProcess) {
  // The heap table sizes "Main" from this; a 64-bit process has terabytes free.
  EXPECT_GT(platform::LargestFreeAddressRegion(), int64_t(5) << 30);
}
