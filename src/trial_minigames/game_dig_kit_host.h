#pragma once
// The dig kit's host in the game: its tasks hang under the game's task root,
// the pieces draw on the screen's 2D layer and the background in view 0's
// display pass (behind that layer, and only while view 0 is drawn), the
// packages are the package manager's (the minigame category) and the pad
// button of the cursor is font 4's picture. Logic thread, but for the task
// parent and the draw places (window thread).
#include "trial_minigames/dig_kit_host.h"

class GameDigKitHost final : public DigKitHost {
 public:
  // `task_root` (the game's task root) is the parent of the kit's tasks.
  explicit GameDigKitHost(KtTask* task_root) : task_root_(task_root) {}

  KtTask* GetTaskParent() override { return task_root_; }
  DigDrawPlace Get2DLayer() override;
  DigDrawPlace GetBackgroundView() override;

  void RequestPackage(const char* path) override;
  bool IsPackageLoaded(const char* path) override;
  // Failed to load, refused by the manager, or no manager at all: it would
  // never load, so the holder gives up rather than waiting for ever.
  bool IsPackageFailed(const char* path) override;
  void ReleasePackage(const char* path) override;
  Kt2ResourceFile* GetPackageResource(const char* path, const char* name) override;
  void ShowPadButton(int32_t slot, const char* child) override;
  // RGBA8 texels of texture 0 only (4 bytes a texel over its first level).
  const uint8_t* GetTexels(Kt2ResourceFile* file, uint32_t* width, uint32_t* height) override;
  void Vibrate(const char* pattern) override;

 private:
  KtTask* task_root_;
};
