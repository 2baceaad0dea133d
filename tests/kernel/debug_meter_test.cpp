#include "kernel/debug/debug_meter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

namespace {

TEST(DebugMeterTest, PlacementOnA1920By1080Screen) {
  struct Case {
    int32_t slot;
    KtDebugMeterPlacement expected;
  };
  const Case cases[] = {
      {kKtDebugMeterSlotCpu, {0.0f, 1035.0f, 952.0f, 10.0f, 0u, 2, 1}},
      {kKtDebugMeterSlotVpu, {0.0f, 1045.0f, 952.0f, 10.0f, 0u, 2, 1}},
      {kKtDebugMeterSlotGpu, {0.0f, 1055.0f, 952.0f, 10.0f, 0xFF2020B0u, 2, 1}},
      {kKtDebugMeterSlotBar1, {0.0f, 1065.0f, 952.0f, 10.0f, 0xFFB0B020u, 1, 1}},
      {kKtDebugMeterSlotBar2, {960.0f, 1035.0f, 952.0f, 10.0f, 0xFFB0B020u, 1, 1}},
      {kKtDebugMeterSlotBar3, {960.0f, 1045.0f, 952.0f, 10.0f, 0xFF20B020u, 1, 1}},
      {-1, {0.0f, 0.0f, 0.0f, 0.0f, 0u, 0, 0}},
      {kKtDebugMeterSlotCount, {0.0f, 0.0f, 0.0f, 0.0f, 0u, 0, 0}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.slot);
    const KtDebugMeterPlacement got = KtGetDebugMeterPlacement(test.slot, 1920.0f, 1080.0f);
    EXPECT_EQ(got.x, test.expected.x);
    EXPECT_EQ(got.y, test.expected.y);
    EXPECT_EQ(got.width, test.expected.width);
    EXPECT_EQ(got.height, test.expected.height);
    EXPECT_EQ(got.color, test.expected.color);
    EXPECT_EQ(got.value0, test.expected.value0);
    EXPECT_EQ(got.value1, test.expected.value1);
  }
}

TEST(DebugMeterTest, MetersKeepNoStateAndResetMaxChangesNothing) {
  const KtDebugMeterPlacement p = KtGetDebugMeterPlacement(kKtDebugMeterSlotGpu, 1280.0f, 720.0f);
  std::unique_ptr<KtDebugMeter> meters[] = {
      std::make_unique<KtDebugMeterCpu>(p.x, p.y, p.width, p.height, 2, 1),
      std::make_unique<KtDebugMeterVpu>(p.x, p.y, p.width, p.height, 2, 1),
      std::make_unique<KtDebugMeterGpu>(p.x, p.y, p.width, p.height, p.color, 2, 1),
      std::make_unique<_ktDebugMeterHeap>(3),
  };
  for (auto& meter : meters) {
    meter->SetMode(5);
    meter->ResetMax();
    meter->Update();
    meter->Draw();
    EXPECT_EQ(meter->GetMode(), 0);
    EXPECT_EQ(meter->GetDisplayMode(), 0);
  }
  auto* cpu = static_cast<KtDebugMeterCpu*>(meters[0].get());
  cpu->Mark(1);
  cpu->MarkBegin();
  cpu->MarkEnd();
  EXPECT_EQ(cpu->GetValue(), 0.0f);
  static_cast<KtDebugMeterGpu*>(meters[2].get())->SetTimeStamps(100, 200);
  EXPECT_EQ(static_cast<_ktDebugMeterHeap*>(meters[3].get())->heap(), 3);

  // A meter is its class alone.
  EXPECT_EQ(sizeof(KtDebugMeterCpu), sizeof(void*));
  EXPECT_EQ(sizeof(KtDebugMeterGpu), sizeof(void*));
}

TEST(DebugMeterTest, PublishedCpuAndVpuMeters) {
  KtDebugMeterCpu* saved_cpu = KtGetDebugMeterCpu();
  KtDebugMeterVpu* saved_vpu = KtGetDebugMeterVpu();
  KtDebugMeterCpu cpu;
  KtDebugMeterVpu vpu;
  KtSetDebugMeters(&cpu, &vpu);
  EXPECT_EQ(KtGetDebugMeterCpu(), &cpu);
  EXPECT_EQ(KtGetDebugMeterVpu(), &vpu);
  KtSetDebugMeters(saved_cpu, saved_vpu);
}

}  // namespace
