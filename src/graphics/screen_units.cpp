#include "graphics/screen_units.h"

#include "graphics/camera_block.h"
#include "graphics/env.h"
#include "graphics/render_state.h"
#include "kernel/engine_servers.h"

namespace {

// The calling thread's screen block, or one of the display size.
KtScreenBlock CurrentScreen() {
  if (KtEnv* env = KtEnv::GetCurrent()) {
    const KtRenderState* state = env->state();
    if (state != nullptr && state->screen != nullptr) return *state->screen;
  }
  float width = 0.0f, height = 0.0f;
  if (KtIGraphicServer* graphic = KtGetEngineServers().graphic) {
    width = float(graphic->GetDisplayWidth());
    height = float(graphic->GetDisplayHeight());
  }
  KtScreenBlock block;
  KtScreenBlockReset(&block, width, height);
  return block;
}

}  // namespace

float VirtualToRealX(float x) {
  const KtScreenBlock s = CurrentScreen();
  return x * s.screen_width / s.virtual_width;
}

float VirtualToRealY(float y) {
  const KtScreenBlock s = CurrentScreen();
  return y * s.screen_height / s.virtual_height;
}

float RealToVirtualX(float x) {
  const KtScreenBlock s = CurrentScreen();
  return x * s.virtual_width / s.screen_width;
}

float RealToVirtualY(float y) {
  const KtScreenBlock s = CurrentScreen();
  return y * s.virtual_height / s.screen_height;
}

float GetVirtualToRealScaleX() {
  const KtScreenBlock s = CurrentScreen();
  return s.screen_width / s.virtual_width;
}

float GetVirtualToRealScaleY() {
  const KtScreenBlock s = CurrentScreen();
  return s.screen_height / s.virtual_height;
}

float GetRealToVirtualScaleX() {
  const KtScreenBlock s = CurrentScreen();
  return s.virtual_width / s.screen_width;
}

float GetRealToVirtualScaleY() {
  const KtScreenBlock s = CurrentScreen();
  return s.virtual_height / s.screen_height;
}

float VirtualToClipX(float x) { return x / CurrentScreen().virtual_half_width - 1.0f; }

float VirtualToClipY(float y) { return 1.0f - y / CurrentScreen().virtual_half_height; }

KtScreenBlock KtGetCurrentScreenBlock() { return CurrentScreen(); }

float ScreenToClip(float x, float y, float* clipX, float* clipY) { return ScreenToClip(CurrentScreen(), x, y, clipX, clipY); }

float ScreenToClip(const KtScreenBlock& s, float x, float y, float* clipX, float* clipY) {
  const float cx = x / s.virtual_half_width - 1.0f;
  const float cy = 1.0f - y / s.virtual_half_height;
  if (clipX != nullptr) *clipX = cx;
  if (clipY != nullptr) *clipY = cy;
  return cy;
}

float GetScreenSafeMarginX() { return 0.045f * CurrentScreen().screen_half_width; }
float GetScreenSafeMarginY() { return 0.04f * CurrentScreen().screen_half_height; }
float GetVirtualSafeMarginX() { return 0.045f * CurrentScreen().virtual_half_width; }
float GetVirtualSafeMarginY() { return 0.04f * CurrentScreen().virtual_half_height; }
float GetScreenBorderX() { return 0.09f * CurrentScreen().screen_width; }
float GetScreenBorderY() { return 0.09f * CurrentScreen().screen_height; }
float GetVirtualBorderX() { return 0.09f * CurrentScreen().virtual_width; }
float GetVirtualBorderY() { return 0.09f * CurrentScreen().virtual_height; }
