// Primitive buffers: owned blocks, foreign data, empty buffers, resets.
#include "graphics/primitive_buffer.h"

#include <gtest/gtest.h>

#include <cstring>

#include "kernel/heap.h"

namespace {

int32_t UsedBlocks() { return KtHeapUsedBlockCount(kKtHeapMain) + KtHeapUsedBlockCount(kKtHeapIoram); }

TEST(PrimitiveBuffer, OwnedBlocksAreFilledAndFreed) {
  const int32_t before = UsedBlocks();
  {
    KtPrimVertexBuffer vertices(20, 6);
    ASSERT_FALSE(vertices.IsEmpty());
    EXPECT_EQ(vertices.GetOwnedBlock(), vertices.GetData());
    EXPECT_EQ(reinterpret_cast<uintptr_t>(vertices.GetData()) % 16, 0u);
    EXPECT_EQ(vertices.GetSize(), 120u);
    EXPECT_EQ(vertices.GetFlag(), 0);
    // Every byte of every vertex is writable, and vertex i starts i strides in.
    for (uint32_t i = 0; i < 6; ++i) std::memset(vertices.GetVertex(i), int(i + 1), 20);
    EXPECT_EQ(static_cast<uint8_t*>(vertices.GetData())[5 * 20 + 19], 6);
    EXPECT_EQ(vertices.GetVertex(6), nullptr);

    KtPrimIndexBuffer indices(9);
    ASSERT_FALSE(indices.IsEmpty());
    for (uint16_t i = 0; i < 9; ++i) indices.GetData()[i] = uint16_t(8 - i);
    EXPECT_EQ(indices.GetData()[8], 0);
    EXPECT_EQ(indices.GetCount(), 9u);
    EXPECT_EQ(UsedBlocks(), before + 2);
  }
  EXPECT_EQ(UsedBlocks(), before);
}

TEST(PrimitiveBuffer, NothingToHoldLeavesThemEmpty) {
  const int32_t before = UsedBlocks();
  {
    KtPrimIndexBuffer none(0u);
    EXPECT_TRUE(none.IsEmpty());
    EXPECT_EQ(none.GetData(), nullptr);
    EXPECT_EQ(none.GetOwnedBlock(), nullptr);
    KtPrimVertexBuffer no_stride(0, 50);
    EXPECT_TRUE(no_stride.IsEmpty());
    EXPECT_EQ(no_stride.GetVertex(0), nullptr);
    KtPrimVertexBuffer no_vertices(16, 0);
    EXPECT_TRUE(no_vertices.IsEmpty());
    EXPECT_EQ(UsedBlocks(), before);
  }
  EXPECT_EQ(UsedBlocks(), before);
}

TEST(PrimitiveBuffer, ForeignDataIsNeverFreedAndResetsTakeOver) {
  uint16_t strip[5] = {0, 1, 2, 0xFFFF, 3};
  const int32_t before = UsedBlocks();
  {
    KtPrimIndexBuffer foreign(strip, 5);
    EXPECT_FALSE(foreign.IsEmpty());
    EXPECT_EQ(foreign.GetOwnedBlock(), nullptr);
    foreign.SetFlag(1);  // strips cut by 0xFFFF
    // A reset takes a new owned block; the flag goes back to 0.
    void* block = KtPrimAllocate(8, "test indices");
    EXPECT_EQ(foreign.Reset(block, static_cast<uint16_t*>(block), 4), 0);
    EXPECT_EQ(foreign.GetFlag(), 0);
    EXPECT_EQ(UsedBlocks(), before + 1);
    // Another one: the block owned before is given back.
    void* next = KtPrimAllocate(8, "test indices");
    foreign.Reset(next, static_cast<uint16_t*>(next), 4);
    EXPECT_EQ(UsedBlocks(), before + 1);
    EXPECT_EQ(foreign.Reset(nullptr, nullptr, 0), 1);
    EXPECT_EQ(UsedBlocks(), before);

    float quad[4][2] = {};
    KtPrimVertexBuffer vertices(quad, 8, 4);
    EXPECT_EQ(vertices.GetVertex(3), &quad[3][0]);
    EXPECT_EQ(vertices.Reset(nullptr, nullptr, 8, 0), 1);
    EXPECT_TRUE(vertices.IsEmpty());
  }
  EXPECT_EQ(strip[3], 0xFFFF);
  EXPECT_EQ(UsedBlocks(), before);
}

}  // namespace
