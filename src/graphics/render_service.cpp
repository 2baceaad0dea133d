#include "graphics/render_service.h"

#include <cfloat>

#include "graphics/env.h"
#include "graphics/graphic_server.h"
#include "graphics/graphic_thread_hook.h"
#include "kernel/engine_servers.h"

namespace {

// The graphic server's render targets; without a graphic server the root
// draws into no target.
KtRenderTarget* RenderColorTarget() {
  KtIGraphicServer* graphic = KtGetEngineServers().graphic;
  return graphic != nullptr ? graphic->GetRenderColorTarget() : nullptr;
}
KtRenderTarget* RenderDepthTarget() {
  KtIGraphicServer* graphic = KtGetEngineServers().graphic;
  return graphic != nullptr ? graphic->GetRenderDepthTarget() : nullptr;
}

}  // namespace

KtEnv* KtGraphicsRenderService::CurrentEnv() { return KtGraphicGetCurrentEnv(); }

void KtGraphicsRenderService::PushState(KtEnv* env) {
  if (env != nullptr) env->PushState();
}

void KtGraphicsRenderService::PopState(KtEnv* env) {
  if (env != nullptr) env->PopState();
}

KtRenderState* KtGraphicsRenderService::SnapshotRenderState() {
  KtEnv* env = KtGraphicGetCurrentEnv();
  return env != nullptr ? env->SnapshotState() : nullptr;
}

KtRenderState* KtGraphicsRenderService::ExchangeRenderState(KtRenderState* state) {
  KtEnv* env = KtGraphicGetCurrentEnv();
  return env != nullptr ? env->ExchangeState(state) : nullptr;
}

void KtGraphicsRenderService::DrawRootPhase3(KtEnv* env, int32_t clear_color, int32_t clear_depth) {
  KtGraphicsDrawRootPhase3(env, clear_color, clear_depth);
}

void KtGraphicsRenderService::OnThreadHook(int32_t hook_type, int32_t phase) {
  KtGraphicThreadHook(hook_type, phase, nullptr);
}

KtEnv* KtGraphicsRenderService::CreateEnv(const char* name, KtDynamicPacket* packet) { return new KtEnv(name, packet); }
void KtGraphicsRenderService::DestroyEnv(KtEnv* env) { delete env; }

void KtGraphicsRenderService::SetThreadEnvironments(KtEnv* main_env, KtDynamicPacket* main_packet,
                                                    KtDynamicPacket* video_packet, KtEnv* const* worker_envs,
                                                    KtDynamicPacket* const* worker_packets, int32_t worker_count) {
  KtGraphicThreadTables tables;
  tables.main_env = main_env;
  tables.main_packet = main_packet;
  tables.video_packet = video_packet;
  for (int32_t i = 0; i < worker_count && i < kKtGraphicWorkerCount; ++i) {
    tables.worker_envs[i] = worker_envs[i];
    tables.worker_packets[i] = worker_packets[i];
  }
  KtGraphicSetThreadTables(tables);
}

void KtGraphicsRenderService::BindThread(KtEnv* env, KtDynamicPacket* packet, int32_t slot) {
  KtGraphicBindThread(env, packet, slot);
}
void KtGraphicsRenderService::BeginEnvFrame(KtEnv* env) { env->BeginFrame(); }
void KtGraphicsRenderService::AttachWorker(KtEnv* worker, KtEnv* main_env) { worker->AttachWorker(main_env); }
void KtGraphicsRenderService::InitRenderState(KtEnv* env) { env->InitRenderState(); }
void KtGraphicsRenderService::EndEnvFrame(KtEnv* env) { env->EndFrame(); }
KtPassNode* KtGraphicsRenderService::EnvRoot(KtEnv* env) { return env->root(); }
void KtGraphicsRenderService::EnvCommands(KtEnv* env, KtDrawCommandList* out) { *out = env->commands(); }

void KtGraphicsRenderService::BeginDisplayDrawing(KtEnv* env, KtRenderTarget* color, KtRenderTarget* depth) {
  KtGraphicsBeginDisplayDrawing(env, color, depth);
}

void KtGraphicsRenderService::DrawLetterbox(KtEnv* env, KtRenderTarget* frame, KtRenderTarget* display, float c,
                                            float d) {
  KtGraphicsDrawLetterbox(env, frame, display, c, d);
}

void KtGraphicsRenderService::GatherCommands(KtPassNode* root, const KtDrawCommandList* lists, int32_t count) {
  KtEnv::GatherCommands(root, lists, count);
}
void KtGraphicsRenderService::ExecuteNodes(KtPassNode* root) { KtEnv::ExecuteNodes(root); }

void KtGraphicsDrawRootPhase3(KtEnv* env, int32_t clear_color, int32_t clear_depth) {
  if (env == nullptr) return;
  env->SetRenderTarget(kKtRenderTargetColor0, RenderColorTarget());
  env->SetRenderTarget(kKtRenderTargetDepth, RenderDepthTarget());
  KtPassNode* render = env->GetPassNode(kKtPassRender);
  env->SetPassNode(render);
  if (!clear_color && !clear_depth) return;
  KtDrawCallback clear = clear_color && clear_depth ? &KtEngineClearColorDepthCallback
                         : clear_depth              ? &KtEngineClearDepthCallback
                                                    : &KtEngineClearColorCallback;
  env->SetDrawCallback(clear);
  // The largest key: the clear comes before everything else of the node.
  env->AddDrawCommand(render, FLT_MAX, 0);
  env->SetDefaultDrawCallback();
}

void KtGraphicsBeginDisplayDrawing(KtEnv* env, void* color, void* depth) {
  if (env == nullptr) return;
  env->SetRenderTarget(kKtRenderTargetColor0, color);
  for (int32_t slot = kKtRenderTargetColor0 + 1; slot < kKtRenderTargetDepth; ++slot)
    env->SetRenderTarget(slot, nullptr);
  env->SetRenderTarget(kKtRenderTargetDepth, depth);
  env->SetPassNode(env->GetPassNode(kKtPassDebug));
}

void KtGraphicsDrawLetterbox(KtEnv* env, void* frame, void* display, float c, float d) {
  if (env == nullptr) return;
  env->PushState();
  KtPassNode* node = env->GetPassNode(kKtPassSystemTerm);
  env->SetPassNode(node);
  env->SetRenderTarget(kKtRenderTargetColor0, display);
  for (int32_t slot = kKtRenderTargetColor0 + 1; slot < kKtRenderTargetSlots; ++slot)
    env->SetRenderTarget(slot, nullptr);
  env->SetClearColor(0.0f, 0.0f, 0.0f, 0.0f);
  env->SetDepthTest(0, 7);
  env->SetDepthWrite(0);
  // Both commands keep recording order in the node: the clear, then the picture.
  env->SetDrawCallback(&KtEngineClearColorCallback);
  env->AddDrawCommand(node, 0.0f, 0);
  env->SetDrawCallback(&KtGraphicsLetterboxCallback);
  if (KtDrawCommand* command = env->AddDrawCommand(node, 0.0f, sizeof(KtLetterboxDraw))) {
    auto* draw = static_cast<KtLetterboxDraw*>(command->payload());
    draw->texture = frame;
    draw->reserved = nullptr;
    draw->vertices[0] = KtLetterboxVertex{c - 1.0f, 1.0f - d, 0.0f, 0.0f, 0.0f};
    draw->vertices[1] = KtLetterboxVertex{1.0f - c, 1.0f - d, 0.0f, 1.0f, 0.0f};
    draw->vertices[2] = KtLetterboxVertex{1.0f - c, d - 1.0f, 0.0f, 1.0f, 1.0f};
    draw->vertices[3] = KtLetterboxVertex{c - 1.0f, d - 1.0f, 0.0f, 0.0f, 1.0f};
  }
  env->PopState();
}

// The frame target stretched into the rectangle its corners give (normalised
// device coordinates, y up) of the display target. Until the pipeline's
// textured draw exists this is a filtered blit, which gives the same picture.
int32_t KtGraphicsLetterboxCallback(const KtDrawCommand* command, const KtRenderPipeline*, void*) {
  KtGraphicServer* server = KtGraphicServer::GetInstance();
  if (server == nullptr || command == nullptr || command->pipeline == nullptr || command->pipeline->targets == nullptr)
    return 0;
  const auto* draw = static_cast<const KtLetterboxDraw*>(command->payload());
  auto* display = static_cast<KtRenderTarget*>(command->pipeline->targets->targets[kKtRenderTargetColor0]);
  auto* frame = static_cast<KtRenderTarget*>(draw->texture);
  if (display == nullptr || frame == nullptr) return 0;
  int32_t display_width = 0, display_height = 0, frame_width = 0, frame_height = 0;
  server->GetTargetSize(display, &display_width, &display_height);
  server->GetTargetSize(frame, &frame_width, &frame_height);
  // Corner 0 is the top left, corner 2 the bottom right.
  const KtLetterboxVertex& top_left = draw->vertices[0];
  const KtLetterboxVertex& bottom_right = draw->vertices[2];
  auto to_x = [&](float x) { return int32_t((x + 1.0f) * 0.5f * float(display_width) + 0.5f); };
  auto to_y = [&](float y) { return int32_t((1.0f - y) * 0.5f * float(display_height) + 0.5f); };
  platform::GpuRect destination{to_x(top_left.x), to_y(top_left.y), to_x(bottom_right.x), to_y(bottom_right.y)};
  platform::GpuRect source{0, 0, frame_width, frame_height};
  if (destination.Width() <= 0 || destination.Height() <= 0) return 0;
  server->BlitTarget(display, destination, frame, source);
  return 1;
}
