#pragma once
// What the flash layer needs of the shell, which sits above it: the game
// server's screen textures (texture source kinds 0-4), each view's stencil
// switch and reference, the current view, the views' camera values and the
// game cameras' yaw (the particles' quads face it). The shell installs an
// implementation at start-up; without one there are no screen textures,
// stencils are off, the view is 0, the camera is 60 degrees from 0.1 to 5000
// and every game camera looks along +z (yaw 0).
#include <cstdint>

class Kt2Texture;
class KtRenderTarget;

class GameFlashDrawServices {
 public:
  virtual ~GameFlashDrawServices() = default;
  virtual KtRenderTarget* GetViewTargetTexture(int32_t /*view*/) { return nullptr; }
  virtual KtRenderTarget* GetViewTexture(int32_t /*view*/) { return nullptr; }
  virtual KtRenderTarget* GetCaptureTexture(int32_t /*index*/) { return nullptr; }
  virtual KtRenderTarget* GetFullCaptureTexture() { return nullptr; }
  virtual KtRenderTarget* GetHalfCaptureTexture() { return nullptr; }
  virtual int32_t GetViewStencilSwitch(int32_t /*view*/) { return 0; }
  virtual int32_t GetViewStencilReference(int32_t /*view*/) { return 0; }
  virtual int32_t GetCurrentViewIndex() { return 0; }
  virtual float GetViewFov(int32_t /*view*/) { return 60.0f; }
  virtual float GetViewNear(int32_t /*view*/) { return 0.1f; }
  virtual float GetViewFar(int32_t /*view*/) { return 5000.0f; }
  // The yaw in degrees of game camera `view` (0-9), as the camera manager keeps it.
  virtual float GetCameraYaw(int32_t /*view*/) { return 0.0f; }
};

// null: the do-nothing default.
void GameSetFlashDrawServices(GameFlashDrawServices* services);
GameFlashDrawServices& GameGetFlashDrawServices();

// The screen texture of a texture source as a texture item the draw can bind:
// kinds 0 view target, 1 view, 2 capture (each with `index`), 3 full capture,
// 4 half capture; null for other kinds and when the shell has none. The items
// (one per render target, kept while the target's view stays the same) live
// until GameReleaseFlashSourceTextures. Window thread.
Kt2Texture* GameGetFlashSourceTexture(int32_t kind, int32_t index);
void GameReleaseFlashSourceTextures();
