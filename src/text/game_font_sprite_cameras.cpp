#include "text/game_font_sprite_cameras.h"

#include <atomic>

namespace {

std::atomic<GameFontSpriteCameras*> g_cameras{nullptr};

}  // namespace

void SetGameFontSpriteCameras(GameFontSpriteCameras* cameras) { g_cameras.store(cameras); }
GameFontSpriteCameras* GetGameFontSpriteCameras() { return g_cameras.load(); }

void FontSpriteViewClips(int32_t view, float* field_of_view, float* near_z, float* far_z) {
  *field_of_view = 60.0f;
  *near_z = 0.1f;
  *far_z = 1000.0f;
  if (GameFontSpriteCameras* cameras = g_cameras.load()) cameras->GetViewClips(view, field_of_view, near_z, far_z);
}

bool FontSpriteCapturedViewMatrix(int32_t view, KtMatrix* out) {
  GameFontSpriteCameras* cameras = g_cameras.load();
  return cameras != nullptr && cameras->GetCapturedViewMatrix(view, out);
}

bool FontSpriteProject(int32_t view, bool view_space, const KtVector& point, KtVector* out) {
  GameFontSpriteCameras* cameras = g_cameras.load();
  return cameras != nullptr && cameras->ProjectToVirtualScreen(view, view_space, point, out);
}

bool FontSpriteMapScreenPoint(int32_t camera, float* xyz) {
  GameFontSpriteCameras* cameras = g_cameras.load();
  return cameras == nullptr || cameras->MapScreenPoint(camera, xyz);
}
