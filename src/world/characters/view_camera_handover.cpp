#include "world/characters/view_camera_handover.h"

#include <cstring>
#include <new>

#include "kernel/camera.h"
#include "shell/game_server.h"
#include "shell/render_command_queue.h"
#include "world/characters/camera_manager.h"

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

// What a view draws with of one game camera (all floats: compared bytewise).
struct CameraView {
  float field_of_view;
  float eye[3];
  float target[3];
  float up[3];
  float roll;
};

struct ViewPayload {
  int32_t camera;
  CameraView view;
};

CameraView MakeView(const GameCamera& game_camera) {
  const KtCameraLookAt* look_at = game_camera.GetLookAt();
  CameraView view{};
  view.field_of_view = game_camera.GetFov();
  const KtVector& eye = look_at->GetEye();
  const KtVector& target = look_at->GetTarget();
  const KtVector& up = look_at->GetUp();
  // The shake moves eye and target alike: the picture jolts, it does not turn.
  const float* shake = game_camera.GetShakeOffset();
  view.eye[0] = eye.x + shake[0], view.eye[1] = eye.y + shake[1], view.eye[2] = eye.z + shake[2];
  view.target[0] = target.x + shake[0], view.target[1] = target.y + shake[1], view.target[2] = target.z + shake[2];
  view.up[0] = up.x, view.up[1] = up.y, view.up[2] = up.z;
  view.roll = look_at->GetRoll();
  return view;
}

// Window thread: each camera's copy. Never destroyed: a view may still hold
// the look-at while the process exits.
struct WindowCopy {
  bool valid = false;
  float field_of_view = GameCamera::kDefaultFieldOfView;
  KtCameraLookAt look_at;
};

WindowCopy* WindowCopies() {
  alignas(WindowCopy) static unsigned char storage[sizeof(WindowCopy) * kCameras];
  static WindowCopy* const copies = new (storage) WindowCopy[kCameras];
  return copies;
}

void ApplyView(void* payload) {
  ViewPayload p;
  std::memcpy(&p, payload, sizeof(p));
  if (p.camera < 0 || p.camera >= kCameras) return;
  WindowCopy& copy = WindowCopies()[p.camera];
  copy.valid = true;
  copy.field_of_view = p.view.field_of_view;
  copy.look_at.SetEye(p.view.eye[0], p.view.eye[1], p.view.eye[2]);
  copy.look_at.SetTarget(p.view.target[0], p.view.target[1], p.view.target[2]);
  copy.look_at.SetUp(p.view.up[0], p.view.up[1], p.view.up[2]);
  copy.look_at.SetRoll(p.view.roll);
}

// Logic thread: what was posted last per camera, per queue (a second game
// posts everything again).
struct Posted {
  const RenderCommandQueue* queue = nullptr;
  bool valid[kCameras] = {};
  CameraView last[kCameras] = {};
};
Posted g_posted;

}  // namespace

void HandGameCameraToView(int32_t camera) { Post(camera, true); }

void TakeGameCameraFromView(int32_t camera) { Post(camera, false); }

void BindGameCameraToView(int32_t camera, int32_t view) {
  if (view >= 0 && view < kCameras) Post(camera, true, view);
}

// The release names a view so that the binding clears with it.
void ReleaseGameCameraBinding(int32_t camera) { Post(camera, false, 0); }

void HandOverGameCameraViews(const CameraManager& cameras, RenderCommandQueue& queue) {
  if (g_posted.queue != &queue) {
    g_posted = Posted{};
    g_posted.queue = &queue;
  }
  for (int32_t c = 0; c < kCameras; ++c) {
    const GameCamera* game_camera = cameras.GetCamera(c);
    if (game_camera == nullptr) continue;
    const ViewPayload payload{c, MakeView(*game_camera)};
    if (g_posted.valid[c] && std::memcmp(&payload.view, &g_posted.last[c], sizeof(CameraView)) == 0) continue;
    if (!queue.Post(&ApplyView, &payload, sizeof(payload))) continue;
    g_posted.valid[c] = true;
    g_posted.last[c] = payload.view;
  }
}

void ApplyGameCameraView(int32_t camera) {
  if (camera < 0 || camera >= kCameras || g_holders[camera] == 0) return;
  WindowCopy& copy = WindowCopies()[camera];
  CameraManager* cameras = CameraManager::GetInstance();
  GameServer* server = GameServer::GetInstance();
  const GameCamera* game_camera = cameras != nullptr ? cameras->GetCamera(camera) : nullptr;
  if (!copy.valid || game_camera == nullptr || server == nullptr) return;
  const int32_t view = g_bound_view[camera] >= 0 ? g_bound_view[camera] : game_camera->GetViewIndex();
  if (view < 0) return;
  GameViews& views = server->views();
  views.SetViewCamera(view, copy.field_of_view, views.GetViewNearClip(view), views.GetViewFarClip(view),
                      &copy.look_at);
}

KtCamera* GetGameCameraViewCopy(int32_t camera) {
  if (camera < 0 || camera >= kCameras || !WindowCopies()[camera].valid) return nullptr;
  return &WindowCopies()[camera].look_at;
}

float GetGameCameraViewYaw(int32_t camera) {
  if (camera < 0 || camera >= kCameras || !WindowCopies()[camera].valid) return 0.0f;
  return LookAtYawDegrees(WindowCopies()[camera].look_at);
}

