#include "model/kt2_model_offscreen_render.h"

#include <cmath>
#include <memory>
#include <optional>

#include "graphics/env.h"
#include "graphics/graphic_server.h"
#include "graphics/graphic_thread_hook.h"
#include "graphics/render_target.h"
#include "kernel/dynamic_packet.h"
#include "kernel/job_server.h"
#include "kernel/thread.h"
#include "kernel/matrix_functions.h"
#include "model/kt2_model.h"
#include "model/kt2_model_animation.h"
#include "model/kt2_model_scene.h"
#include "model/kt2_model_scene_tree.h"
#include "resource/shader_parameter_manager.h"

namespace {

constexpr float kPi = 3.14159265358979f;
// Each pool of the frame memory, as the picture's frame has always had it.
constexpr int32_t kFramePoolSize = 1 << 22;
// A draw worker's chunks of frame memory, as the game server gives its own.
constexpr int32_t kWorkerChunkSize = 0x10000;

void Normalize(float v[3]) {
  const float l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  if (l <= 0.0f) return;
  for (int k = 0; k < 3; ++k) v[k] /= l;
}

void Cross(const float a[3], const float b[3], float out[3]) {
  out[0] = a[1] * b[2] - a[2] * b[1];
  out[1] = a[2] * b[0] - a[0] * b[2];
  out[2] = a[0] * b[1] - a[1] * b[0];
}

// Left-handed look-at (the camera looks along +z in view space), row vectors.
void LookAt(const float eye[3], const float target[3], KtMatrix* view) {
  float z[3] = {target[0] - eye[0], target[1] - eye[1], target[2] - eye[2]};
  Normalize(z);
  float up[3] = {0, 1, 0};
  // Looking straight up or down: another up.
  if (std::fabs(z[1]) > 0.999f) up[1] = 0, up[2] = 1;
  float x[3], y[3];
  Cross(up, z, x);
  Normalize(x);
  Cross(z, x, y);
  MatrixIdentity(view);
  for (int k = 0; k < 3; ++k) {
    view->m[k][0] = x[k];
    view->m[k][1] = y[k];
    view->m[k][2] = z[k];
  }
  view->m[3][0] = -(x[0] * eye[0] + x[1] * eye[1] + x[2] * eye[2]);
  view->m[3][1] = -(y[0] * eye[0] + y[1] * eye[1] + y[2] * eye[2]);
  view->m[3][2] = -(z[0] * eye[0] + z[1] * eye[1] + z[2] * eye[2]);
}

// The union of the trees' root boxes; false when no tree has measured one.
bool ModelBounds(Kt2Model& model, float lo[3], float hi[3]) {
  bool any = false;
  for (const Kt2ModelSceneTree* tree = model.GetModelScene()->GetFirstSceneTree(); tree != nullptr;
       tree = tree->GetNextTree()) {
    if (tree->GetNodeCount() == 0) continue;
    const Kt2ModelSceneTreeNode* root = tree->GetNode(0);
    if (root->box_minimum.x > root->box_maximum.x) continue;
    const float a[3] = {root->box_minimum.x, root->box_minimum.y, root->box_minimum.z};
    const float b[3] = {root->box_maximum.x, root->box_maximum.y, root->box_maximum.z};
    for (int k = 0; k < 3; ++k) {
      lo[k] = any ? std::fmin(lo[k], a[k]) : a[k];
      hi[k] = any ? std::fmax(hi[k], b[k]) : b[k];
    }
    any = true;
  }
  return any;
}

}  // namespace

void Kt2IModelRenderDraw::Draw(KtEnv&, Kt2Model& model, int32_t mask_set) {
  if (mask_set == 0) {
    model.DrawMaskSet0(nullptr, nullptr, 0);
  } else {
    model.DrawMaskSet1(nullptr, nullptr, 0);
  }
}

void Kt2ModelFrameBounds(Kt2Model& model, float field_of_view, float eye[3], float target[3]) {
  model.UpdateWorldMatrices();
  float lo[3] = {-1, -1, -1}, hi[3] = {1, 1, 1};
  ModelBounds(model, lo, hi);
  float radius = 0.0f;
  for (int k = 0; k < 3; ++k) {
    target[k] = (lo[k] + hi[k]) / 2;
    radius += (hi[k] - lo[k]) * (hi[k] - lo[k]) / 4;
  }
  radius = std::fmax(std::sqrt(radius), 1e-3f);
  const float half = std::fmax(field_of_view, 1.0f) * kPi / 360.0f;
  const float distance = radius / std::sin(half) * 1.05f;
  float direction[3] = {0.45f, 0.5f, -1.0f};  // from the front, right and above
  Normalize(direction);
  for (int k = 0; k < 3; ++k) eye[k] = target[k] + direction[k] * distance;
}

bool Kt2ModelPlayToFrame(Kt2Model& model, bool animated, int32_t frame, std::string* error) {
  constexpr float kFrameRate = 60.0f;
  Kt2ModelAnimation* animation = animated ? model.CreateAnimation(1, 256, 64) : nullptr;
  if (animated && (animation == nullptr || animation->GetTrack(0) == nullptr)) {
    *error = "no memory for the animation";
    return false;
  }
  for (int32_t f = model.GetClothCount() > 0 ? 0 : frame; f <= frame; ++f) {
    if (animation != nullptr) {
      animation->GetTrack(0)->time = float(f);
      model.StartAnimation();
      model.ApplyAnimation(0);
    }
    model.UpdateSkeleton(0);
    model.FinishSkeleton();
    model.UpdateCloth(kFrameRate);
    model.FinishCloth();
  }
  model.FinishSkinning();
  return true;
}

bool Kt2ModelRenderOffscreen(KtGraphicServer* server, Kt2Model& model, const Kt2ModelRenderView& view,
                             std::vector<uint8_t>* rgba, std::string* error) {
  if (server == nullptr || view.width <= 0 || view.height <= 0) {
    *error = "no graphic server or an empty picture";
    return false;
  }
  float eye[3], target[3];
  Kt2ModelFrameBounds(model, view.field_of_view, eye, target);
  if (view.has_eye) {
    for (int k = 0; k < 3; ++k) eye[k] = view.eye[k];
  }
  if (view.has_target) {
    for (int k = 0; k < 3; ++k) target[k] = view.target[k];
  }
  if (eye[0] == target[0] && eye[1] == target[1] && eye[2] == target[2]) {
    *error = "the camera's eye and target are the same point";
    return false;
  }
  Kt2ModelScene* scene = model.GetModelScene();
  if (scene->GetDrawWord(2) == 0) {
    if (KtShaderParameterManager* parameters = KtShaderParameterManager::GetInstance()) {
      scene->SetDrawWord(2, uint32_t(parameters->GetIndex("_kt_world_view_projection_matrix")));
    }
  }

  KtRenderTargetRecord color_record;
  color_record.name = "model render";
  color_record.width = color_record.pitch = view.width;
  color_record.height = view.height;
  KtRenderTargetRecord depth_record = color_record;
  depth_record.name = "model render depth";
  depth_record.kind = kKtRenderTargetKindDepth;
  auto* color = new KtRenderTarget(color_record);
  auto* depth = new KtRenderTarget(depth_record);
  bool ok = color->GetColorView() != nullptr;
  if (!ok) *error = "the device could not make the render target";

  if (ok) {
    // The distance from the eye to the far side of the bounds, for the depth range.
    float lo[3] = {-1, -1, -1}, hi[3] = {1, 1, 1};
    ModelBounds(model, lo, hi);
    float reach = 0.0f;
    for (int k = 0; k < 3; ++k) {
      const float d = std::fmax(std::fabs(lo[k] - eye[k]), std::fabs(hi[k] - eye[k]));
      reach += d * d;
    }
    reach = std::sqrt(reach);
    const float far_z = std::fmax(reach * 1.5f, 1.0f);
    const float near_z = std::fmax(far_z / 2000.0f, 0.01f);

    // The workers' frame memory when they have some (their packets draw from
    // it), else the frame's own.
    const bool shared_pool = KtDynamicPacketServer::GetInstance() != nullptr;
    std::optional<KtDynamicPacketServer> own_pool;
    if (!shared_pool) own_pool.emplace(kFramePoolSize);
    KtDynamicPacket packet("model render", 1 << 20);
    KtEnv env("model render", &packet);
    // Draw jobs (and a job-less run of them) take the thread's environment;
    // the thread's own binding comes back after the frame.
    KtEnv* const previous_env = KtGraphicGetCurrentEnv();
    KtDynamicPacket* const previous_packet = KtGraphicGetCurrentPacket();
    const int32_t previous_slot = KtGraphicGetCurrentSlot();
    KtGraphicBindThread(&env, &packet, 0);
    env.BeginFrame();
    // The draw workers' environments take this frame's tree, as the game
    // server's frame start attaches its workers. Without them (no job server,
    // or one whose draw workers have no environments and would lose the
    // draws) the model draws in place.
    const KtJobServer* job_server = KtJobServer::GetInstance();
    const KtGraphicThreadTables& tables = KtGraphicGetThreadTables();
    KtEnv* workers[kKtGraphicWorkerCount] = {};
    int32_t worker_count = 0;
    if (job_server != nullptr) {
      for (KtEnv* worker : tables.worker_envs)
        if (worker != nullptr) workers[worker_count++] = worker;
    }
    for (int32_t i = 0; i < worker_count; ++i) workers[i]->AttachWorker(&env);
    const bool through_jobs = worker_count > 0;
    KtPassNode* pass = env.GetPassNode(kKtPassRender);
    env.SetPassNode(pass);
    env.SetRenderTarget(kKtRenderTargetColor0, color);
    env.SetRenderTarget(kKtRenderTargetDepth, depth);
    env.SetVirtualScreen(float(view.width), float(view.height));
    env.SetScreenSize(float(view.width), float(view.height));
    env.SetDepthTest(1, 3);  // less or equal
    env.SetDepthWrite(1);
    KtMatrix view_matrix;
    LookAt(eye, target, &view_matrix);
    env.SetViewMatrix(view_matrix, nullptr);
    env.SetProjection(view.field_of_view, near_z, far_z, 1.0f, 1.0f);
    env.SetClearColor(KtPackColor(view.clear[0], view.clear[1], view.clear[2], 1.0f));
    env.SetDrawCallback(&KtEngineClearColorDepthCallback);
    ok = env.AddDrawCommand(pass, 1e30f, 0) != nullptr;
    env.SetDefaultDrawCallback();
    if (!ok) *error = "the frame could not be recorded (frame memory)";
    if (ok) {
      const uint32_t options = model.GetOptions();
      if (!through_jobs) model.SetOptions(options & ~uint32_t(Kt2Model::kOptionDrawJobs));
      Kt2IModelRenderDraw plain;
      Kt2IModelRenderDraw* draw = view.draw != nullptr ? view.draw : &plain;
      if (view.batch) {
        // As the stage draws its models: the trees' draw jobs gathered, then
        // posted as runs, one drawn here; one wait for the rest.
        Kt2ModelSceneTreeDrawBatch batch(view.draw_runs);
        draw->Draw(env, model, view.mask_set);
        batch.Wait();
      } else {
        draw->Draw(env, model, view.mask_set);
      }
      model.WaitJobs();
      model.SetOptions(options);
      // This thread's commands first, then each worker's, as the video thread gathers a frame.
      KtDrawCommandList lists[1 + kKtGraphicWorkerCount];
      lists[0] = env.commands();
      for (int32_t i = 0; i < worker_count; ++i) lists[1 + i] = workers[i]->commands();
      KtEnv::GatherCommands(env.root(), lists, 1 + worker_count);
      KtEnv::ExecuteNodes(env.root());
      ok = server->FinishAndExecuteCommandList(true);
      if (!ok) *error = "the deferred context's command list could not be run";
    }
    env.EndFrame();
    KtGraphicBindThread(previous_env, previous_packet, previous_slot);
    // The shared frame memory ends its frame: every packet, the workers'
    // included, lets go of its chunks before the next picture.
    if (shared_pool) KtDynamicPacketServer::GetInstance()->EndFrame();
    int32_t width = 0, height = 0;
    if (ok && !server->ReadBackTarget(color, rgba, &width, &height)) {
      ok = false;
      *error = "the target could not be read back";
    }
  }
  KtReleaseRenderTarget(depth);
  KtReleaseRenderTarget(color);
  return ok;
}

Kt2ModelRenderWorkers::Kt2ModelRenderWorkers() = default;
Kt2ModelRenderWorkers::~Kt2ModelRenderWorkers() { Stop(); }

bool Kt2ModelRenderWorkers::Start(int32_t threads_per_class, std::string* error) {
  Stop();
  if (KtJobServer::GetInstance() != nullptr || KtDynamicPacketServer::GetInstance() != nullptr) {
    *error = "a job server or frame memory exists already (its draw workers would have no environments)";
    return false;
  }
  pool_ = std::make_unique<KtDynamicPacketServer>(kFramePoolSize);
  previous_tables_ = KtGraphicGetThreadTables();
  KtGraphicThreadTables tables = previous_tables_;
  for (int32_t i = 0; i < kKtGraphicWorkerCount; ++i) {
    packets_[i] = std::make_unique<KtDynamicPacket>("thread", kWorkerChunkSize);
    envs_[i] = std::make_unique<KtEnv>("thread", packets_[i].get());
    tables.worker_envs[i] = envs_[i].get();
    tables.worker_packets[i] = packets_[i].get();
  }
  KtGraphicSetThreadTables(tables);
  // Each draw worker takes the next environment as it starts.
  KtSetThreadHook(0, &KtGraphicThreadHook, nullptr);
  started_ = true;
  KtJobServerParameters parameters;
  parameters.threads_per_class = threads_per_class;
  jobs_ = std::make_unique<KtJobServer>(&parameters);
  if (KtJobServer::GetInstance() != jobs_.get() || !jobs_->usable()) {
    *error = "the job server could not be made";
    Stop();
    return false;
  }
  jobs_->CreateCpuThreads();
  return true;
}

void Kt2ModelRenderWorkers::Stop() {
  if (!started_) return;
  // The workers may still be bound to the environments: they go first.
  jobs_.reset();
  KtSetThreadHook(0, nullptr, nullptr);
  KtGraphicSetThreadTables(previous_tables_);
  for (int32_t i = kKtGraphicWorkerCount - 1; i >= 0; --i) {
    envs_[i].reset();
    packets_[i].reset();
  }
  pool_.reset();
  started_ = false;
}

int32_t Kt2ModelRenderWorkers::GetRecordedCount(int32_t i) const {
  return i >= 0 && i < kKtGraphicWorkerCount && envs_[i] != nullptr ? envs_[i]->commands().count : 0;
}
