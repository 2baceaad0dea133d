#include "world/characters/camera_task.h"

#include <atomic>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <new>

#include "graphics/builtin_vertex_declarations.h"
#include "graphics/env.h"
#include "graphics/pass_node.h"
#include "graphics/screen_units.h"
#include "kernel/dynamic_packet.h"
#include "kernel/engine_servers.h"
#include "media/game_sound_manager.h"
#include "resource/builtin_shader.h"
#include "shell/game_server.h"
#include "shell/render_command_queue.h"
#include "shell/view_target_clear.h"
#include "world/characters/camera_manager.h"
#include "world/characters/view_camera_handover.h"

namespace {

constexpr uint32_t kOpaqueBlack = 0xFF000000u;
constexpr int32_t kTriangleStrip = 5;
constexpr int32_t kCompareAlways = 7;
constexpr int32_t kAddressClamp = 2;
constexpr int32_t kFilterLinear = 1;
constexpr int32_t kVsPositionTexture = 2;
constexpr int32_t kPsTexture = 1;

// Window thread.
CameraTask* g_tasks[CameraTask::kCameraCount] = {};
// The screen under the views has been cleared this window frame.
bool g_screen_cleared = false;
// Bumped when tasks are made: the logic side then posts every record again.
std::atomic<uint32_t> g_task_generation{0};

// Logic thread: what was posted last, and for which tasks.
struct PostedRecords {
  uint32_t generation = 0;
  bool valid[CameraTask::kCameraCount] = {};
  CameraDrawRecord last[CameraTask::kCameraCount];
};
PostedRecords g_posted;

struct RecordPayload {
  int32_t camera;
  CameraDrawRecord record;
};

void ApplyRecord(void* payload) {
  RecordPayload p;
  std::memcpy(&p, payload, sizeof(p));
  if (CameraTask* task = CameraTask::Get(p.camera)) task->SetRecord(p.record);
}

bool SameRecord(const CameraDrawRecord& a, const CameraDrawRecord& b) {
  return std::memcmp(&a, &b, sizeof(a)) == 0;
}

KtIGraphicServer* Graphic() { return KtGetEngineServers().graphic; }

constexpr float kTaskPi = 3.14159265358979323846f;
constexpr float kTaskRadians = kTaskPi / 180.0f;

// Degrees to radians wrapped into [-pi, pi), as the angles may run past a turn.
float TaskRadians(float degrees) {
  const float x = degrees * kTaskRadians;
  return x - 2.0f * kTaskPi * std::floor(x / (2.0f * kTaskPi) + 0.5f);
}

struct TaskPose {
  float eye[3], target[3];
};

TaskPose TaskPoseOf(const CameraDrawRecord& record) {
  TaskPose pose;
  if (record.aimed != 0) {
    for (int32_t i = 0; i < 3; ++i) {
      pose.eye[i] = record.position[i] + record.debug_offset[i];
      pose.target[i] = record.target[i];
    }
    return pose;
  }
  const float p = TaskRadians(record.debug_angles[0] + record.angles[0]);
  const float y = TaskRadians(record.debug_angles[1] + record.angles[1]);
  const float forward[3] = {std::cos(p) * std::sin(y), -std::sin(p), std::cos(p) * std::cos(y)};
  for (int32_t i = 0; i < 3; ++i) {
    pose.eye[i] = record.position[i] + record.debug_offset[i];
    // The debug offset moves the eye alone.
    pose.target[i] = record.position[i] + 100.0f * forward[i];
  }
  return pose;
}

// Camera 0's ears, where the sound manager is (it is made by its first use,
// which is not the camera's to make).
void SetSoundListener(const CameraDrawRecord& record) {
  if (!GameSoundManager::Exists()) return;
  const CameraListener listener = MakeCameraListener(record);
  GameSoundManager::GetInstance()->SetSeListener(&listener.position, &listener.velocity, &listener.front,
                                                 &listener.top);
}

}  // namespace

void PoseCameraLookAt(const CameraDrawRecord& record, KtCameraLookAt* out) {
  const TaskPose pose = TaskPoseOf(record);
  if (record.aimed != 0) {
    out->SetEye(pose.eye[0], pose.eye[1], pose.eye[2]);
    out->SetTarget(pose.target[0], pose.target[1], pose.target[2]);
    out->SetUp(record.up[0], record.up[1], record.up[2]);
    out->SetRoll(record.roll);
    return;
  }
  const float p = TaskRadians(record.debug_angles[0] + record.angles[0]);
  const float y = TaskRadians(record.debug_angles[1] + record.angles[1]);
  out->SetEye(pose.eye[0], pose.eye[1], pose.eye[2]);
  out->SetTarget(pose.target[0], pose.target[1], pose.target[2]);
  out->SetUp(std::sin(p) * std::sin(y), std::cos(p), std::sin(p) * std::cos(y));
  out->SetRoll(TaskRadians(record.debug_angles[2] + record.angles[2]));
}

CameraListener MakeCameraListener(const CameraDrawRecord& record) {
  const TaskPose pose = TaskPoseOf(record);
  CameraListener listener;
  listener.position = KtSoundVector{record.position[0], record.position[1], record.position[2], 0.0f};
  const float d[3] = {pose.target[0] - pose.eye[0], pose.target[1] - pose.eye[1], pose.target[2] - pose.eye[2]};
  const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  if (length > 0.0f) listener.front = KtSoundVector{10.0f * d[0] / length, 10.0f * d[1] / length, 10.0f * d[2] / length, 0.0f};
  listener.top = KtSoundVector{0.0f, 1.0f, 0.0f, 0.0f};
  return listener;
}

void MakeCameraCompositeQuad(const CameraDrawRecord& record, CameraCompositeVertex (&out)[4]) {
  for (int32_t i = 0; i < 4; ++i) {
    ScreenToClip(record.screen[2 * i] + 960.0f, record.screen[2 * i + 1] + 540.0f, &out[i].x, &out[i].y);
    out[i].u = (record.source[2 * i] + 960.0f) / 1920.0f;
    out[i].v = (record.source[2 * i + 1] + 540.0f) / 1080.0f;
  }
}

CameraTask::CameraTask(KtTask* parent, int32_t camera) : KtTask(parent, "CameraTask"), camera_(camera) {}

CameraTask::~CameraTask() {
  if (camera_ >= 0 && camera_ < kCameraCount && g_tasks[camera_] == this) g_tasks[camera_] = nullptr;
}

CameraTask* CameraTask::Get(int32_t camera) {
  return camera >= 0 && camera < kCameraCount ? g_tasks[camera] : nullptr;
}

void CameraTask::PrePhase1() {
  // Tasks walk in camera order: the first one starts the frame's screen.
  if (camera_ == 0) g_screen_cleared = false;
  PoseCameraLookAt(record_, &look_at_);
  posed_ = true;
  // After the frame's reset of the views: a camera that drives its view sets it.
  ApplyGameCameraView(camera_, record_.fov, record_.near_clip, record_.far_clip, &look_at_);
  if (record_.enabled == 0) return;
  if (camera_ == 0) SetSoundListener(record_);
  GameServer* server = GameServer::GetInstance();
  KtIGraphicServer* graphic = Graphic();
  if (server == nullptr || graphic == nullptr) return;
  // Without view targets the views draw straight onto the screen, which the
  // root task clears; with them each view's 3D starts from a clean scene.
  if (server->views().IsViewTargetsOn() == 0 || !server->IsViewDrawn(camera_)) return;
  ClearViewTargetFull(server->views(), camera_, server->main_env(), graphic->GetRenderColorTarget(),
                      graphic->GetRenderDepthTarget(), kOpaqueBlack, 1);
}

void CameraTask::PrePhase2() {
  GameServer* server = GameServer::GetInstance();
  KtIGraphicServer* graphic = Graphic();
  if (server == nullptr || graphic == nullptr || record_.enabled == 0 || record_.view_index < 0) return;
  GameViews& views = server->views();
  if (views.IsViewTargetsOn() == 0 || !server->captures().IsViewScreenLive(camera_)) return;
  KtEnv* env = server->main_env();
  KtPassNode* node = views.GetDivisionNode(record_.view_index);
  Kt2Texture* picture = textures_.Get(server->captures().GetViewTexture(camera_));
  if (env == nullptr || node == nullptr || picture == nullptr || env->packet() == nullptr) return;
  KtRenderTarget* screen = graphic->GetRenderColorTarget();
  if (!g_screen_cleared) {
    // The scene target is the screen too: what the last view drew there goes
    // before the pictures (the gaps between them stay black).
    RecordTargetClear(env, env->GetPassNode(kKtPassDisplay), screen, graphic->GetRenderDepthTarget(), kOpaqueBlack,
                      true);
    g_screen_cleared = true;
  }
  auto* vertices = static_cast<CameraCompositeVertex*>(env->packet()->Alloc(4 * sizeof(CameraCompositeVertex)));
  if (vertices == nullptr) return;
  env->PushState();
  env->ResetFixedState();
  env->SetVirtualScreen(1920.0f, 1080.0f);
  CameraCompositeVertex quad[4];
  MakeCameraCompositeQuad(record_, quad);
  for (int32_t i = 0; i < 4; ++i) vertices[i] = quad[i];
  env->SetRenderTarget(kKtRenderTargetColor0, screen);
  for (int32_t slot = kKtRenderTargetColor0 + 1; slot < kKtRenderTargetDepth; ++slot) env->SetRenderTarget(slot, nullptr);
  env->SetRenderTarget(kKtRenderTargetDepth, nullptr);
  env->SetPassNode(node);
  env->SetDepthTest(0, kCompareAlways);
  env->SetDepthWrite(0);
  env->SetStencilEnable(0, 0);
  env->SetBlendEnable(0, 0);
  env->SetColorWriteMask(0, 15);
  env->SetVertexShader(GetBuiltinVertexShader(kVsPositionTexture));
  env->SetPixelShader(GetBuiltinPixelShader(kPsTexture));
  env->SetVertexDeclaration(GetVertexDeclarationP2T());
  env->SetTexture(0, picture);
  env->SetTextureAddress(0, kAddressClamp);
  env->SetTextureFilter(0, kFilterLinear);
  env->SetDefaultDrawCallback();
  env->SetPrimitive(0, kTriangleStrip, 0, 0);
  env->SetVertexStream(0, vertices, sizeof(CameraCompositeVertex), 4);
  env->AddDrawCommand(node, 0.0f, 0);
  env->PopState();
}

void CreateCameraTasks(KtTask& parent) {
  bool made = false;
  for (int32_t camera = 0; camera < CameraTask::kCameraCount; ++camera) {
    if (g_tasks[camera] != nullptr) continue;
    g_tasks[camera] = new (std::nothrow) CameraTask(&parent, camera);
    made = made || g_tasks[camera] != nullptr;
  }
  if (made) g_task_generation.fetch_add(1);
}

CameraDrawRecord MakeCameraDrawRecord(const GameCamera& camera) {
  CameraDrawRecord record;
  record.enabled = camera.IsEnabled() ? 1 : 0;
  record.view_index = camera.GetViewIndex();
  const float* position = camera.GetPosition();
  const float* shake = camera.GetShakeOffset();
  if (camera.IsPosedByAngles()) {
    for (int32_t i = 0; i < 3; ++i) record.position[i] = position[i] + shake[i];
    record.angles[0] = camera.GetPitch();
    record.angles[1] = camera.GetYaw();
    record.angles[2] = camera.GetRoll();
  } else {
    // Exploration, the trial and the story aim the look-at itself: the pose
    // handed over is its eye and the heading and tilt of its line of sight.
    const KtCameraLookAt* look_at = camera.GetLookAt();
    const KtVector& eye = look_at->GetEye();
    const KtVector& target = look_at->GetTarget();
    const KtVector& up = look_at->GetUp();
    const float d[3] = {target.x - eye.x, target.y - eye.y, target.z - eye.z};
    record.aimed = 1;
    // The shake moves eye and target alike: the picture jolts, it does not turn.
    record.position[0] = eye.x + shake[0];
    record.position[1] = eye.y + shake[1];
    record.position[2] = eye.z + shake[2];
    record.target[0] = target.x + shake[0];
    record.target[1] = target.y + shake[1];
    record.target[2] = target.z + shake[2];
    record.up[0] = up.x, record.up[1] = up.y, record.up[2] = up.z;
    record.roll = look_at->GetRoll();
    const float across = std::sqrt(d[0] * d[0] + d[2] * d[2]);
    record.angles[0] = across == 0.0f && d[1] == 0.0f ? 0.0f : std::atan2(-d[1], across) / kTaskRadians;
    record.angles[1] = across == 0.0f ? 0.0f : std::atan2(d[0], d[2]) / kTaskRadians;
    record.angles[2] = record.roll / kTaskRadians;
  }
  record.position[3] = position[3];
  record.fov = camera.GetFov();
  record.near_clip = camera.GetNear();
  record.far_clip = camera.GetFar();
  std::memcpy(record.source, camera.GetSourceQuad(), sizeof(record.source));
  std::memcpy(record.screen, camera.GetScreenQuad(), sizeof(record.screen));
  if (camera.IsDebugFreeCamera()) {
    std::memcpy(record.debug_offset, camera.GetDebugOffset(), sizeof(record.debug_offset));
    std::memcpy(record.debug_angles, camera.GetDebugAngles(), sizeof(record.debug_angles));
  }
  return record;
}

void HandOverCameraRecords(CameraManager& cameras, RenderCommandQueue& queue) {
  const uint32_t generation = g_task_generation.load();
  if (generation != g_posted.generation) {
    g_posted = PostedRecords{};
    g_posted.generation = generation;
  }
  for (int32_t c = 0; c < CameraTask::kCameraCount; ++c) {
    const GameCamera* camera = cameras.GetCamera(c);
    if (camera == nullptr) continue;
    const CameraDrawRecord record = MakeCameraDrawRecord(*camera);
    if (g_posted.valid[c] && SameRecord(record, g_posted.last[c])) continue;
    const RecordPayload payload{c, record};
    if (!queue.Post(&ApplyRecord, &payload, sizeof(payload))) continue;
    g_posted.valid[c] = true;
    g_posted.last[c] = record;
  }
}
