#pragma once
// What the dig kit's holders and tasks work on besides themselves: the parent
// of the tasks they create on the window thread and where those tasks draw.
// The base creates parentless tasks (which the kill commands destroy at once)
// and gives no place to draw, so nothing is drawn; the game's host hangs the
// tasks under the task root and names the 2D layer and view 0.
#include <cstdint>

class Kt2ResourceFile;
struct KtEnv;
struct KtPassNode;
struct KtRenderTarget;
class KtCamera;
class KtTask;

// Where a task draws this window frame: the environment, the pass node its
// commands go to and, where the pass does not set them itself, the targets.
// A null environment or node draws nothing.
struct DigDrawPlace {
  KtEnv* env = nullptr;
  KtPassNode* node = nullptr;
  KtRenderTarget* color = nullptr;
  KtRenderTarget* depth = nullptr;
};

class DigKitHost {
 public:
  virtual ~DigKitHost() = default;
  // Window thread: the parent of a new task; null keeps it outside the tree.
  virtual KtTask* GetTaskParent() { return nullptr; }
  // Window thread: the 2D layer the pieces and pictures draw on.
  virtual DigDrawPlace Get2DLayer() { return {}; }
  // Window thread: view 0 behind the 2D layer, for the background; a null
  // node while view 0 is not drawn this frame.
  virtual DigDrawPlace GetBackgroundView() { return {}; }

  // ---- Logic thread: packages by path, their resource containers by name.
  virtual void RequestPackage(const char* /*path*/) {}
  virtual bool IsPackageLoaded(const char* /*path*/) { return false; }
  virtual bool IsPackageFailed(const char* /*path*/) { return false; }
  virtual void ReleasePackage(const char* /*path*/) {}
  virtual Kt2ResourceFile* GetPackageResource(const char* /*path*/, const char* /*name*/) { return nullptr; }
  // Logic thread: the flash's child part shows the pad button of font 4 (the
  // current pad type and language).
  virtual void ShowPadButton(int32_t /*slot*/, const char* /*child*/) {}
  // Logic thread: texture 0 of a container as RGBA texels kept on the CPU
  // (the pictures' hit tests and masks); null when none.
  virtual const uint8_t* GetTexels(Kt2ResourceFile* /*file*/, uint32_t* width, uint32_t* height) {
    *width = *height = 0;
    return nullptr;
  }
  // Logic thread: a pad vibration pattern by name.
  virtual void Vibrate(const char* /*pattern*/) {}
};
