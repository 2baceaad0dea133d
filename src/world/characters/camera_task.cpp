#include "world/characters/camera_task.h"

#include <atomic>
#include <cfloat>
#include <cstring>
#include <new>

#include "graphics/builtin_vertex_declarations.h"
#include "graphics/env.h"
#include "graphics/pass_node.h"
#include "graphics/screen_units.h"
#include "kernel/dynamic_packet.h"
#include "kernel/engine_servers.h"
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

}  // namespace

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
  // After the frame's reset of the views: a camera that drives its view sets it.
  ApplyGameCameraView(camera_);
  GameServer* server = GameServer::GetInstance();
  KtIGraphicServer* graphic = Graphic();
  if (server == nullptr || graphic == nullptr || record_.enabled == 0) return;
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
  for (int32_t i = 0; i < 3; ++i) record.position[i] = position[i] + shake[i];
  record.position[3] = position[3];
  record.angles[0] = camera.GetPitch();
  record.angles[1] = camera.GetYaw();
  record.angles[2] = camera.GetRoll();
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
