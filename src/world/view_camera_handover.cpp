#include "world/view_camera_handover.h"

#include "shell/game_server.h"
#include "shell/render_command_queue.h"
#include "world/camera_manager.h"

namespace {

constexpr int32_t kCameras = 3;

// Window thread: how many holders hand each camera its view (a stage and
// the closing comic may both hold camera 0; one letting go leaves the other's).
int32_t g_holders[kCameras] = {};

struct HandOver {
  int32_t camera;
  bool drive;
};

void ApplyHandOver(void* payload) {
  const auto* hand = static_cast<const HandOver*>(payload);
  if (hand->camera < 0 || hand->camera >= kCameras) return;
  int32_t& holders = g_holders[hand->camera];
  holders = hand->drive ? holders + 1 : (holders > 0 ? holders - 1 : 0);
}

void Post(int32_t camera, bool drive) {
  GameServer* server = GameServer::GetInstance();
  if (server == nullptr) return;
  const HandOver hand{camera, drive};
  server->queue().Post(&ApplyHandOver, &hand, sizeof(hand));
}

}  // namespace

void HandGameCameraToView(int32_t camera) { Post(camera, true); }

void TakeGameCameraFromView(int32_t camera) { Post(camera, false); }

void ApplyGameCameraView(int32_t camera) {
  if (camera < 0 || camera >= kCameras || g_holders[camera] == 0) return;
  CameraManager* cameras = CameraManager::GetInstance();
  GameServer* server = GameServer::GetInstance();
  GameCamera* game_camera = cameras != nullptr ? cameras->GetCamera(camera) : nullptr;
  if (game_camera == nullptr || server == nullptr) return;
  const int32_t view = game_camera->GetViewIndex();
  if (view < 0) return;
  GameViews& views = server->views();
  views.SetViewCamera(view, game_camera->GetFieldOfView(), views.GetViewNearClip(view), views.GetViewFarClip(view),
                      game_camera->GetLookAt());
}
