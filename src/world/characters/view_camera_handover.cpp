#include "world/characters/view_camera_handover.h"

#include "kernel/camera.h"
#include "shell/game_server.h"
#include "shell/render_command_queue.h"
#include "world/characters/camera_manager.h"
#include "world/characters/camera_task.h"

namespace {

constexpr int32_t kCameras = 3;

// Window thread: how many holders hand each camera its view (a stage and
// the closing comic may both hold camera 0; one letting go leaves the other's).
int32_t g_holders[kCameras] = {};
// Window thread: the view a binding makes each camera drive (-1: its view index).
int32_t g_bound_view[kCameras] = {-1, -1, -1};

struct HandOver {
  int32_t camera;
  bool drive;
  int32_t view;  // a binding's view, -1 for a plain hand
};

void ApplyHandOver(void* payload) {
  const auto* hand = static_cast<const HandOver*>(payload);
  if (hand->camera < 0 || hand->camera >= kCameras) return;
  int32_t& holders = g_holders[hand->camera];
  holders = hand->drive ? holders + 1 : (holders > 0 ? holders - 1 : 0);
  if (hand->view >= 0) g_bound_view[hand->camera] = hand->drive ? hand->view : -1;
}

void Post(int32_t camera, bool drive, int32_t view = -1) {
  GameServer* server = GameServer::GetInstance();
  if (server == nullptr) return;
  const HandOver hand{camera, drive, view};
  server->queue().Post(&ApplyHandOver, &hand, sizeof(hand));
}

}  // namespace

void HandGameCameraToView(int32_t camera) { Post(camera, true); }

void TakeGameCameraFromView(int32_t camera) { Post(camera, false); }

void BindGameCameraToView(int32_t camera, int32_t view) {
  if (view >= 0 && view < kCameras) Post(camera, true, view);
}

// The release names a view so that the binding clears with it.
void ReleaseGameCameraBinding(int32_t camera) { Post(camera, false, 0); }

void ApplyGameCameraView(int32_t camera, float field_of_view, float near_clip, float far_clip, KtCamera* look_at) {
  if (camera < 0 || camera >= kCameras || g_holders[camera] == 0 || look_at == nullptr) return;
  CameraManager* cameras = CameraManager::GetInstance();
  GameServer* server = GameServer::GetInstance();
  const GameCamera* game_camera = cameras != nullptr ? cameras->GetCamera(camera) : nullptr;
  if (game_camera == nullptr || server == nullptr) return;
  const int32_t view = g_bound_view[camera] >= 0 ? g_bound_view[camera] : game_camera->GetViewIndex();
  if (view < 0) return;
  server->views().SetViewCamera(view, field_of_view, near_clip, far_clip, look_at);
}

KtCamera* GetGameCameraViewCopy(int32_t camera) {
  CameraTask* task = CameraTask::Get(camera);
  return task != nullptr ? task->GetPosedLookAt() : nullptr;
}

float GetGameCameraViewYaw(int32_t camera) {
  CameraTask* task = CameraTask::Get(camera);
  const KtCameraLookAt* look_at = task != nullptr ? task->GetPosedLookAt() : nullptr;
  return look_at != nullptr ? LookAtYawDegrees(*look_at) : 0.0f;
}
