#pragma once
// What the lens flares work on in the game: the package manager (category
// 10), the window thread's command queue, the views' projection onto the
// virtual screen (with the camera the frame draws them with) and the sprite
// manager (one sprite a part and the glare, on the view's layer).
// `CreateLensFlareFrameTask` makes the task (under the root, window thread)
// whose phase-2 hook steps the flares' tasks once a frame, after the cameras
// are posed and before the screen's draw list is built.
#include <cstdint>
#include <functional>
#include <vector>

#include "world/stage/lens_flare_manager.h"

class GameServer;
class KtTask;
class RenderCommandQueue;

class GameLensFlareLinks : public LensFlareLinks {
 public:
  GameLensFlareLinks(RenderCommandQueue& queue, GameServer* server) : queue_(queue), server_(server) {}

  bool RequestPackage(const char* name) override;
  bool IsPackageRequested(const char* name) override;
  bool IsPackageLoaded(const char* name) override;
  void ReleasePackage(const char* name) override;
  bool ReadPackage(const char* name, LensFlarePackageFiles* out) override;
  void PostToWindow(std::function<void()> command) override;
  int32_t GetViewCount() override;
  KtVector ProjectToVirtualScreen(int32_t view, const KtVector& point) override;
  void CreateSprites(int32_t view, const LensFlareSpriteSource& source, const LensFlareLayout& uvs,
                     LensFlareSpriteSlots* slots) override;
  void ShowSprites(int32_t view, const LensFlareLayout& layout, const LensFlareSpriteSlots& slots) override;
  void ReleaseSprites(int32_t view, LensFlareSpriteSlots* slots) override;
  // The game whose views the flares are drawn in (a process may run one game
  // after another: the tests).
  void SetServer(GameServer* server) { server_ = server; }

 private:
  RenderCommandQueue& queue_;
  GameServer* server_;
};

// The game's links (made on first use, living for the process), on the
// game server of the run.
GameLensFlareLinks& GetGameLensFlareLinks();
void CreateLensFlareFrameTask(KtTask& parent);
