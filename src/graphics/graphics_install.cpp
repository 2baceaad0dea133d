#include "graphics/graphics_install.h"

#include "graphics/builtin_vertex_declarations.h"
#include "graphics/debug_draw_settings.h"
#include "graphics/env.h"
#include "graphics/graphic_server.h"
#include "graphics/render_service.h"
#include "graphics/video_resource_manager.h"
#include "kernel/engine_servers.h"
#include "kernel/engine_services.h"
#include "kernel/module.h"

namespace {

// The video resource manager behind the kernel's deferred releases.
class VideoResourceService final : public KtIVideoResourceService {
 public:
  void SetReleaseMode(int32_t mode) override { KtVideoResourceManager::GetInstance()->SetReleaseMode(mode); }
  void Activate() override { KtVideoResourceManager::Activate(); }
  void Rotate() override { KtVideoResourceManager::GetInstance()->AdvanceFrame(); }
  void DeferFree(void* block) override { KtVideoResourceManager::GetInstance()->FreeMemory(block); }
  void DeferDestroy(void* object, void (*destroy)(void* object)) override {
    KtVideoResourceManager::GetInstance()->ReleaseObject(object, destroy);
  }
  bool HasPendingReleases() override { return KtVideoResourceManager::GetInstance()->HasPendingReleases(); }
};

KtGraphicsRenderService g_render_service;
VideoResourceService g_video_resource_service;

void EnvSoftInit() { KtEnvCreateSortJobs(); }
void EnvSoftFinal() { KtEnvDeleteSortJobs(); }
// "Prim": the built-in vertex declarations, once the graphic server exists.
void PrimSoftInit() { CreateBuiltinVertexDeclarations(); }
void PrimSoftFinal() { ReleaseBuiltinVertexDeclarations(); }

}  // namespace

void KtGraphicsInstall() {
  KtEngineServices& services = KtGetEngineServices();
  services.render = &g_render_service;
  services.video_resources = &g_video_resource_service;
  // "Hardware Layer": the debug displays' settings start at their defaults.
  KtModuleSetHooks("Hardware Layer", &KtDebugDrawSettingsSetDefaults, nullptr, nullptr, nullptr);
  KtModuleSetHooks("Env", nullptr, nullptr, &EnvSoftInit, &EnvSoftFinal);
  KtModuleSetHooks("Prim", nullptr, nullptr, &PrimSoftInit, &PrimSoftFinal);
  KtGetEngineServerFactories().graphic = &KtCreateGraphicServer;
}
