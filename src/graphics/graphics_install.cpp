#include "graphics/graphics_install.h"

#include <cfloat>

#include "graphics/env.h"
#include "graphics/env_bridge.h"
#include "graphics/graphic_server.h"
#include "graphics/graphic_thread_hook.h"
#include "graphics/video_resource_manager.h"
#include "kernel/engine_bridge.h"
#include "kernel/engine_servers.h"
#include "kernel/module.h"

namespace {

// The graphic server's render targets; without a graphic server the root
// draws into no target.
void* RenderColorTarget() {
  KtIGraphicServer* graphic = KtGetEngineServers().graphic;
  return graphic != nullptr ? graphic->GetRenderColorTarget() : nullptr;
}
void* RenderDepthTarget() {
  KtIGraphicServer* graphic = KtGetEngineServers().graphic;
  return graphic != nullptr ? graphic->GetRenderDepthTarget() : nullptr;
}

void PushState(KtEnv* env) {
  if (env != nullptr) env->PushState();
}

void PopState(KtEnv* env) {
  if (env != nullptr) env->PopState();
}

KtRenderState* SnapshotRenderState() {
  KtEnv* env = KtGraphicGetCurrentEnv();
  return env != nullptr ? env->SnapshotState() : nullptr;
}

KtRenderState* ExchangeRenderState(KtRenderState* state) {
  KtEnv* env = KtGraphicGetCurrentEnv();
  return env != nullptr ? env->ExchangeState(state) : nullptr;
}

uint32_t CommandSequence(const KtDrawCommand* command) { return command->sequence; }
float CommandSortKey(const KtDrawCommand* command) { return command->sort_key; }
KtDrawCommand* CommandNext(const KtDrawCommand* command) { return command->next; }

void SetReleaseMode(int32_t mode) { KtVideoResourceManager::GetInstance()->SetReleaseMode(mode); }
void ActivateVideoResources() { KtVideoResourceManager::Activate(); }
void RotateVideoResources() { KtVideoResourceManager::GetInstance()->Rotate(); }
void DeferFreeMemory(void* block) { KtVideoResourceManager::GetInstance()->FreeMemory(block); }
void DeferDestroy(void* object, void (*destroy)(void* object)) {
  KtVideoResourceManager::GetInstance()->ReleaseObject(object, destroy);
}
bool HasPendingReleases() { return KtVideoResourceManager::GetInstance()->HasPendingReleases(); }

void EnvSoftInit() { KtEnvCreateSortJobs(); }
void EnvSoftFinal() { KtEnvDeleteSortJobs(); }

}  // namespace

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

void KtGraphicsInstall() {
  KtEngineBridge& bridge = KtGetEngineBridge();
  bridge.current_env = &KtGraphicGetCurrentEnv;
  bridge.push_state = &PushState;
  bridge.pop_state = &PopState;
  bridge.draw_root_phase3 = &KtGraphicsDrawRootPhase3;
  bridge.snapshot_render_state = &SnapshotRenderState;
  bridge.exchange_render_state = &ExchangeRenderState;
  bridge.command_sequence = &CommandSequence;
  bridge.command_sort_key = &CommandSortKey;
  bridge.command_next = &CommandNext;
  bridge.set_release_mode = &SetReleaseMode;
  bridge.activate_video_resources = &ActivateVideoResources;
  bridge.rotate_video_resources = &RotateVideoResources;
  bridge.defer_free_memory = &DeferFreeMemory;
  bridge.defer_destroy = &DeferDestroy;
  bridge.has_pending_releases = &HasPendingReleases;
  KtModuleSetHooks("Env", nullptr, nullptr, &EnvSoftInit, &EnvSoftFinal);
  KtGetEngineServerFactories().graphic = &KtCreateGraphicServer;
  KtGraphicsInstallEnvBridge();
}
