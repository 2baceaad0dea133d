// Render buffers: pitches, the targets they hand out (and the records those
// are made from), and their bookkeeping.
#include "graphics/render_buffer.h"

#include <gtest/gtest.h>

#include <memory>

#include "support/small_graphic_server.h"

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
  const KtRenderTargetRecord record = buffer.CreateTargetRecord("display color", 2);
  EXPECT_STREQ(record.name, "display color");
  EXPECT_EQ(record.flags, 6u);  // linear added
  EXPECT_EQ(record.kind, 1);
  EXPECT_EQ(record.image, nullptr);
  EXPECT_EQ(record.image_size, 0u);
  EXPECT_EQ(record.width, 1920);
  EXPECT_EQ(record.height, 1080);
  EXPECT_EQ(record.pitch, 7680);
  EXPECT_EQ(record.existing, nullptr);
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

TEST(RenderBuffer, MakesTargetsOfItsKindAndSizeThatOutliveIt) {
  q7test::SmallGraphicServer gpu;
  gpu.Start("RenderBufferTest", platform::GpuBackendKind::kNull);
  const int32_t before = KtRenderTarget::GetCount();
  struct Case {
    int32_t kind;
    uint32_t buffer_flags, target_flags, flags;
    bool color_view, depth_view;
  } const cases[] = {
      {1, 0x301, 2, 6, true, false},  // linear buffer: flag 4 added
      {1, 0x300, 1, 1, true, false},
      {6, 0x300, 0, 0, false, true},
  };
  std::unique_ptr<KtRenderTarget> targets[2 * std::size(cases)];
  size_t made = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    auto buffer = std::make_unique<Kt2RenderBuffer>(c.kind, 48, 20, 2, c.buffer_flags, Kt2RenderBuffer::kMemoryVram);
    KtRenderTarget* first = buffer->CreateRenderTarget("first", c.target_flags);
    uint8_t base[4];
    KtRenderTarget* second = buffer->CreateRenderTargetAt("second", base, c.target_flags);
    targets[made++].reset(first);
    targets[made++].reset(second);
    EXPECT_EQ(buffer->GetTargetsCreated(), 2u);
    buffer.reset();  // the targets are their owners', not the buffer's
    for (KtRenderTarget* target : {first, second}) {
      EXPECT_EQ(target->GetKind(), c.kind);
      EXPECT_EQ(target->GetFlags(), c.flags);
      EXPECT_EQ(target->width, 48);
      EXPECT_EQ(target->height, 20);
      EXPECT_EQ(target->GetPitch(), 256);  // 48 x 4 bytes, rounded up
      EXPECT_EQ(target->GetImageSize(), 0u);
      ASSERT_NE(target->GetTexture(), nullptr);
      EXPECT_EQ(target->GetTexture()->desc().width, 48u);
      EXPECT_EQ(target->GetColorView() != nullptr, c.color_view);
      EXPECT_EQ(target->GetDepthView() != nullptr, c.depth_view);
      EXPECT_NE(target->GetShaderResourceView(), nullptr);
    }
    EXPECT_STREQ(first->GetName(), "first");
    EXPECT_EQ(first->GetImage(), nullptr);  // no pool
    EXPECT_EQ(second->GetImage(), base);    // the given base plus 0 used bytes
  }
  EXPECT_EQ(KtRenderTarget::GetCount(), before + int32_t(made));
  for (auto& target : targets) target.reset();
  EXPECT_EQ(KtRenderTarget::GetCount(), before);
  gpu.Stop();
}

}  // namespace
