// Render buffers: pitches, the records of the targets they hand out, and their bookkeeping.
#include "graphics/render_buffer.h"

#include <gtest/gtest.h>

namespace {

TEST(RenderBuffer, PitchIsTheRowRoundedUpTo256) {
  const struct {
    int32_t kind;
    uint32_t width, pitch;
  } cases[] = {{1, 1920, 7680}, {1, 1000, 4096}, {1, 64, 256}, {6, 1280, 5120}, {6, 1, 256}, {2, 1920, 0}, {1, 0, 0}};
  for (const auto& c : cases) {
    Kt2RenderBuffer buffer(c.kind, c.width, 16, 1, 0, Kt2RenderBuffer::kMemoryVram);
    EXPECT_EQ(buffer.GetPitch(), c.pitch) << c.kind << " " << c.width;
    EXPECT_EQ(buffer.GetPitchFor(c.width), c.pitch) << c.kind << " " << c.width;
  }
  EXPECT_EQ(Kt2RenderBuffer::BytesPerPixel(1), 4u);
  EXPECT_EQ(Kt2RenderBuffer::BytesPerPixel(6), 4u);
  EXPECT_EQ(Kt2RenderBuffer::BytesPerPixel(3), 0u);
}

TEST(RenderBuffer, HandsOutTargetRecordsWithoutReservingMemory) {
  Kt2RenderBuffer buffer(1, 1920, 1080, 1, 0x301, Kt2RenderBuffer::kMemoryVram);
  EXPECT_EQ(buffer.GetMemorySize(), 0u);
  EXPECT_EQ(buffer.GetMemory(), nullptr);
  EXPECT_TRUE(buffer.IsLinear());
  EXPECT_TRUE(buffer.HasAnyFlag(0x200));
  EXPECT_FALSE(buffer.HasAnyFlag(0x10));
  EXPECT_EQ(buffer.GetAlignment(), 4096u);
  const Kt2RenderTargetRecord record = buffer.CreateTargetRecord("display color", 2);
  EXPECT_STREQ(record.name, "display color");
  EXPECT_EQ(record.flags, 6u);  // linear added
  EXPECT_EQ(record.kind, 1);
  EXPECT_EQ(record.image, nullptr);
  EXPECT_EQ(record.image_size, 0u);
  EXPECT_EQ(record.width, 1920u);
  EXPECT_EQ(record.height, 1080u);
  EXPECT_EQ(record.pitch, 7680u);
  EXPECT_EQ(buffer.GetTargetsCreated(), 1u);

  Kt2RenderBuffer depth(6, 640, 360, 4, 0x300, Kt2RenderBuffer::kMemoryIoram);
  EXPECT_EQ(depth.CreateTargetRecord("depth", 0).flags, 0u);
  uint8_t base[16];
  EXPECT_EQ(depth.CreateTargetRecordAt("depth 2", base, 1).image, base);  // the used bytes are 0
  EXPECT_EQ(depth.GetTargetsCreated(), 2u);
  EXPECT_EQ(depth.GetMemorySizeFor(4), 0u);
  depth.Reset();
  EXPECT_EQ(depth.GetTargetsCreated(), 0u);
  EXPECT_EQ(depth.GetUsedBytes(), 0u);
}

}  // namespace
