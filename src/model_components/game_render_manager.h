#pragma once
// The game-level render objects that live for the whole run: in full the
// screen-pass object (a clear and a two-texture combine with two pixel
// shaders), the OffscreenManager (render-to-texture requests, stepped after
// each executed command list and at the end of each frame), the bloom
// manager with its half-size targets, and the shadow server's settings.
// Created once after the resident data has loaded. So far the manager exists
// without an OffscreenManager, so its two offscreen steps do nothing.
#include <cstdint>

class OffscreenManager;

class GameRenderManager {
 public:
  static GameRenderManager* Create();  // once; later calls return the same object
  static GameRenderManager* GetInstance();  // null before Create
  static void Destroy();  // tests

  // Null until the offscreen rendering exists.
  OffscreenManager* GetOffscreenManager() const { return offscreen_; }
  // Window thread: after each executed command list, and at the end of the frame.
  void OffscreenAfterExecute();
  void OffscreenEndFrame();

 private:
  GameRenderManager() = default;

  OffscreenManager* offscreen_ = nullptr;
};
