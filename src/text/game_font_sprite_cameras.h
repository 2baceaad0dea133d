#pragma once
// What the font sprites' 3D draw and 3D queries need of the game's views and
// cameras, which sit above this layer (the shell's views and view-matrix sets,
// the world's camera manager): the layer that owns them installs an
// implementation at start-up. Without one, every view has a 60-degree field
// of view with clips 0.1 and 1000, no view matrix has been captured, nothing
// can be projected and screen points map to themselves.
#include <cstdint>

#include "kernel/engine_math.h"

class GameFontSpriteCameras {
 public:
  virtual ~GameFontSpriteCameras() = default;
  // Field of view (degrees), near and far clip of view 0-7.
  virtual void GetViewClips(int32_t view, float* field_of_view, float* near_z, float* far_z) = 0;
  // A copy of the view matrix captured for view 0-2 (the window thread
  // captures it while it draws); false for other views.
  virtual bool GetCapturedViewMatrix(int32_t view, KtMatrix* out) = 0;
  // A world point onto the 1920 x 1080 virtual screen through view 0-2's
  // view-projection (or its fixed 60-degree projection with `view_space`):
  // out = (x, y, depth); false when the view cannot project.
  virtual bool ProjectToVirtualScreen(int32_t view, bool view_space, const KtVector& point, KtVector* out) = 0;
  // The camera manager's mapping of a projected point for `camera`; false when it refuses.
  virtual bool MapScreenPoint(int32_t camera, float* xyz) = 0;
};

void SetGameFontSpriteCameras(GameFontSpriteCameras* cameras);  // null: none
GameFontSpriteCameras* GetGameFontSpriteCameras();

// The defaults above behind the same calls, so callers need not test for none.
void FontSpriteViewClips(int32_t view, float* field_of_view, float* near_z, float* far_z);
bool FontSpriteCapturedViewMatrix(int32_t view, KtMatrix* out);
bool FontSpriteProject(int32_t view, bool view_space, const KtVector& point, KtVector* out);
bool FontSpriteMapScreenPoint(int32_t camera, float* xyz);
