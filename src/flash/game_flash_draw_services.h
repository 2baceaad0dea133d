#pragma once
// What the flash layer needs of the shell, which sits above it: the game
// server's screen textures (texture source kinds 0-4), each view's stencil
// switch and reference, the current view and the view's camera planes. The
// shell installs an implementation at start-up; without one every texture is
// null, stencils are off, the view is 0 and the camera is 60 degrees, 0.1-1000.
#include <cstdint>

class Kt2Texture;

class GameFlashDrawServices {
 public:
  virtual ~GameFlashDrawServices() = default;
  virtual Kt2Texture* GetViewTargetTexture(int32_t /*view*/) { return nullptr; }
  virtual Kt2Texture* GetViewTexture(int32_t /*view*/) { return nullptr; }
  virtual Kt2Texture* GetCaptureTexture(int32_t /*index*/) { return nullptr; }
  virtual Kt2Texture* GetFullCaptureTexture() { return nullptr; }
  virtual Kt2Texture* GetHalfCaptureTexture() { return nullptr; }
  virtual int32_t GetViewStencilSwitch(int32_t /*view*/) { return 0; }
  virtual int32_t GetViewStencilReference(int32_t /*view*/) { return 0; }
  virtual int32_t GetCurrentViewIndex() { return 0; }
  virtual float GetViewFov(int32_t /*view*/) { return 60.0f; }
  virtual float GetViewNear(int32_t /*view*/) { return 0.1f; }
  virtual float GetViewFar(int32_t /*view*/) { return 1000.0f; }
};

// null: the do-nothing default.
void GameSetFlashDrawServices(GameFlashDrawServices* services);
GameFlashDrawServices& GameGetFlashDrawServices();

// The screen texture of a texture source: kinds 0 view target, 1 view, 2 capture
// (each with `index`), 3 full capture, 4 half capture; null for other kinds.
Kt2Texture* GameGetFlashSourceTexture(int32_t kind, int32_t index);
