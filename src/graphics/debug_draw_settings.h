#pragma once
// What the engine's debug displays draw with: switches, scale factors, a
// fixed render state and a sampler. The "Hardware Layer" module's hard init
// writes the defaults; each field has a setter. Read and written on the
// window thread.
#include <cstdint>

#include "graphics/render_state.h"

struct KtDebugDrawSettings {
  int32_t draw_windows;  // 1: debug windows draw their pictures
  int32_t point_filter;  // 1: pictures are scaled by their nearest texel, 0: filtered
  float scale_x;         // debug windows' size as a factor of their own rectangle
  float scale_y;
  KtFixedState fixed;
  KtSamplerDesc sampler;
};

// The process's settings (zero until the defaults are written).
KtDebugDrawSettings& KtGetDebugDrawSettings();
// The defaults: windows drawn, filtered, scale 1.0, the default fixed state and sampler.
void KtDebugDrawSettingsSetDefaults();

void KtDebugDrawSetWindows(int32_t on);
void KtDebugDrawSetPointFilter(int32_t on);
void KtDebugDrawSetScale(float x, float y);
void KtDebugDrawSetFixedState(const KtFixedState& fixed);
void KtDebugDrawSetSampler(const KtSamplerDesc& sampler);
