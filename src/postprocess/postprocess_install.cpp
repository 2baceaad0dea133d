#include "postprocess/postprocess_install.h"

#include <new>

#include "kernel/engine_servers.h"
#include "kernel/game_server.h"  // KtGameServerParameters
#include "kernel/log.h"
#include "kernel/module.h"
#include "postprocess/postprocess_server.h"
#include "postprocess/postprocess_settings.h"

namespace {

constexpr KtPostprocessServer::WorkBufferSet kWorkBuffers[] = {{0, 8}, {1, 2}, {2, 3}, {3, 1}, {4, 1}};

}  // namespace

KtIPostprocessServer* KtCreatePostprocessServer(const KtGameServerParameters& parameters) {
  auto* server = new (std::nothrow) KtPostprocessServer(parameters.postprocess_table, parameters.postprocess_count);
  if (server == nullptr) return nullptr;
  KtGetEngineServers().postprocess = server;
  int32_t wanted = 0;
  for (const auto& set : kWorkBuffers) wanted += set.count;
  const int32_t count = int32_t(sizeof(kWorkBuffers) / sizeof(kWorkBuffers[0]));
  const int32_t made = server->CreateWorkBuffers(kWorkBuffers, count);
  if (made != wanted) KtLog(KtLogLevel::kWarning, "postprocess: %d of %d work buffers made", made, wanted);
  if (!server->CreateLuminanceTargets()) KtLog(KtLogLevel::kWarning, "postprocess: no luminance targets");
  return server;
}

void KtPostprocessInstall() {
  KtGetEngineServerFactories().postprocess = &KtCreatePostprocessServer;
  KtModuleSetHooks("Postprocess", &KtPostprocessResetSettings, nullptr, &KtPostprocessCreateShaders,
                   &KtPostprocessReleaseShaders);
}
