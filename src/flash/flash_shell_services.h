#pragma once
// What the flash layer needs of the shell, which sits above it: the stencil
// settings of a view, the view being drawn and the game server's screen
// textures. The app installs an implementation over its game server; with
// none installed the default answers "no stencil, view 0, no texture" (tests,
// tools).
#include <cstdint>

class Kt2Texture;

class FlashShellServices {
 public:
  virtual ~FlashShellServices() = default;
  // The stencil switch (0 off, 1 on) and reference of a view's flash draws.
  virtual int32_t GetStencilSwitch(int32_t /*view*/) const { return 0; }
  virtual int32_t GetStencilReference(int32_t /*view*/) const { return 0; }
  // The view the game server is drawing now (layers 30-32 follow it).
  virtual int32_t GetCurrentViewIndex() const { return 0; }
  // A screen texture of the game server (kind 0-4, index); null when none.
  virtual Kt2Texture* GetScreenTexture(int32_t /*kind*/, int32_t /*index*/) const { return nullptr; }
};

void FlashSetShellServices(FlashShellServices* services);  // null: the default
FlashShellServices& FlashGetShellServices();
