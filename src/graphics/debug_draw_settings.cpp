#include "graphics/debug_draw_settings.h"

namespace {
KtDebugDrawSettings g_settings = {};
}

KtDebugDrawSettings& KtGetDebugDrawSettings() { return g_settings; }

void KtDebugDrawSettingsSetDefaults() {
  g_settings.draw_windows = 1;
  g_settings.point_filter = 0;
  g_settings.scale_x = 1.0f;
  g_settings.scale_y = 1.0f;
  g_settings.fixed = KtDefaultFixedState();
  g_settings.sampler = KtDefaultSamplerDesc();
}

void KtDebugDrawSetWindows(int32_t on) { g_settings.draw_windows = on != 0 ? 1 : 0; }
void KtDebugDrawSetPointFilter(int32_t on) { g_settings.point_filter = on != 0 ? 1 : 0; }
void KtDebugDrawSetScale(float x, float y) {
  g_settings.scale_x = x;
  g_settings.scale_y = y;
}
void KtDebugDrawSetFixedState(const KtFixedState& fixed) { g_settings.fixed = fixed; }
void KtDebugDrawSetSampler(const KtSamplerDesc& sampler) { g_settings.sampler = sampler; }
