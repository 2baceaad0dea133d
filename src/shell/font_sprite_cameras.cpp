#include "shell/font_sprite_cameras.h"

#include "shell/game_server.h"
#include "shell/view_matrix_sets.h"
#include "text/game_font_sprite_cameras.h"

namespace {

class FontSpriteCameras final : public GameFontSpriteCameras {
 public:
  void GetViewClips(int32_t view, float* field_of_view, float* near_z, float* far_z) override {
    const GameServer* server = GameServer::GetInstance();
    if (server == nullptr) return;
    *field_of_view = server->views().GetViewFieldOfView(view);
    *near_z = server->views().GetViewNearClip(view);
    *far_z = server->views().GetViewFarClip(view);
  }
  bool GetCapturedViewMatrix(int32_t view, KtMatrix* out) override { return GetViewMatrix(view, out); }
  bool ProjectToVirtualScreen(int32_t view, bool view_space, const KtVector& point, KtVector* out) override {
    if (view < 0 || view >= kViewMatrixSetCount) return false;
    if (view_space) {
      ProjectViewSpaceToVirtualScreen(out, point, view);
    } else {
      ::ProjectToVirtualScreen(out, point, view);
    }
    return true;
  }
  // The camera manager maps no screen points yet: every point stands.
  bool MapScreenPoint(int32_t /*camera*/, float* /*xyz*/) override { return true; }
};

}  // namespace

void InstallFontSpriteCameras() {
  static FontSpriteCameras cameras;
  SetGameFontSpriteCameras(&cameras);
}
