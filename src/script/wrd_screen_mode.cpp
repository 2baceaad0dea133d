#include "script/wrd_screen_mode.h"

#include "shell/game_server.h"
#include "world/characters/camera_manager.h"

void WrdApplyScreenMode(int32_t value) {
  if (value < 0 || value > 4) return;
  // The views a layout leaves out get fresh cameras for when they come back.
  const int32_t first_reset = value == 0 ? 1 : value <= 2 ? 2 : 3;
  if (GameServer* server = GameServer::GetInstance()) {
    GameViewCaptures& views = server->captures();
    if (value == 0) {
      views.DisableViewTargets();
    } else {
      views.EnableViewTargets();
    }
    views.CreateViewTarget(0);
    for (int32_t view = 1; view < 3; ++view) {
      if (view < first_reset) {
        views.CreateViewTarget(view);
        // Shown once the debate that splits the screen places its views.
        views.HideViewTarget(view);
      } else {
        views.DestroyViewTarget(view);
      }
    }
  }
  if (CameraManager* cameras = CameraManager::GetInstance()) {
    for (int32_t c = first_reset; c < 3; ++c) {
      if (GameCamera* camera = cameras->GetCamera(c)) camera->Reset();
    }
    if (value == 0) {
      // One view again: camera 0 shows its whole picture on the whole screen
      // and every camera draws its own view (a split or the cut-in screen
      // may have moved them).
      if (GameCamera* first = cameras->GetCamera(0)) {
        first->TweenScreenQuad(kWrdFullScreenQuad, 0, 0);
        first->TweenSourceQuad(kWrdFullScreenQuad, 0, 0);
      }
      for (int32_t c = 0; c < 3; ++c) {
        if (GameCamera* camera = cameras->GetCamera(c)) camera->SetViewIndex(c);
      }
    }
  }
}
