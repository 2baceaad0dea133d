#include "postprocess/postprocess_install.h"

#include "kernel/engine_servers.h"
#include "kernel/game_server.h"  // KtGameServerParameters
#include "kernel/module.h"
#include "postprocess/postprocess_server.h"
#include "postprocess/postprocess_settings.h"

namespace {

// Makes the server and puts it in force; a failed allocation leaves the slot null.
KtIPostprocessServer* CreatePostprocessServer(const KtGameServerParameters& parameters) {
  auto* server = new KtPostprocessServer(parameters.postprocess_table, parameters.postprocess_count);
  KtGetEngineServers().postprocess = server;
  return server;
}

}  // namespace

void KtPostprocessInstall() {
  KtGetEngineServerFactories().postprocess = &CreatePostprocessServer;
  KtModuleSetHooks("Postprocess", &KtPostprocessResetSettings, nullptr, &KtPostprocessCreateShaders,
                   &KtPostprocessReleaseShaders);
}
