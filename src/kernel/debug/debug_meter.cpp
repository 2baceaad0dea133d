#include "kernel/debug/debug_meter.h"

namespace {

KtDebugMeterCpu* g_cpu_meter = nullptr;
KtDebugMeterVpu* g_vpu_meter = nullptr;

}  // namespace

KtDebugMeterPlacement KtGetDebugMeterPlacement(int32_t slot, float display_width, float display_height) {
  const float half = display_width * 0.5f;
  const float width = half - 8.0f;
  switch (slot) {
    case kKtDebugMeterSlotCpu:
      return {0.0f, display_height - 45.0f, width, 10.0f, 0u, 2, 1};
    case kKtDebugMeterSlotVpu:
      return {0.0f, display_height - 35.0f, width, 10.0f, 0u, 2, 1};
    case kKtDebugMeterSlotGpu:
      return {0.0f, display_height - 25.0f, width, 10.0f, 0xFF2020B0u, 2, 1};
    case kKtDebugMeterSlotBar1:
      return {0.0f, display_height - 15.0f, width, 10.0f, 0xFFB0B020u, 1, 1};
    case kKtDebugMeterSlotBar2:
      return {half, display_height - 45.0f, width, 10.0f, 0xFFB0B020u, 1, 1};
    case kKtDebugMeterSlotBar3:
      return {half, display_height - 35.0f, width, 10.0f, 0xFF20B020u, 1, 1};
    default:
      return {0.0f, 0.0f, 0.0f, 0.0f, 0u, 0, 0};
  }
}

void KtSetDebugMeters(KtDebugMeterCpu* cpu, KtDebugMeterVpu* vpu) {
  g_cpu_meter = cpu;
  g_vpu_meter = vpu;
}

KtDebugMeterCpu* KtGetDebugMeterCpu() { return g_cpu_meter; }

KtDebugMeterVpu* KtGetDebugMeterVpu() { return g_vpu_meter; }
