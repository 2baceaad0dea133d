#pragma once
// The game-level render objects that live for the whole run: in full the
// screen-pass object (a clear and a two-texture combine with two pixel
// shaders), the OffscreenManager (colour picking: its pass is drawn by the draw
// entries, stepped after each executed command list and at the end of each
// frame), the bloom manager with its half-size targets, and the shadow
// server's settings. Created once on the window thread after the resident data
// has loaded. So far it holds the OffscreenManager and sets the shadow server
// up (two cascades over 1-110, 0-0.15 and 0.1-0.3 of it; Destroy drops it).
#include <cstdint>

class OffscreenManager;

class GameRenderManager {
 public:
  // Once; later calls return the same object. The OffscreenManager stays
  // outside the task tree (it has no hooks that do anything): this object
  // alone owns it, so no tree teardown can free it under the frame's steps.
  static GameRenderManager* Create();
  static GameRenderManager* GetInstance();  // null before Create
  static void Destroy();  // tests

  // Never null once created (a manager without targets stays inactive).
  OffscreenManager* GetOffscreenManager() const { return offscreen_; }
  // Window thread: after each executed command list, and at the end of the frame.
  void OffscreenAfterExecute();
  void OffscreenEndFrame();

 private:
  GameRenderManager() = default;
  ~GameRenderManager();
  static void ConfigureShadows();

  OffscreenManager* offscreen_ = nullptr;
};
