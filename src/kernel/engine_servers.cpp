#include "kernel/engine_servers.h"

KtEngineServers& KtGetEngineServers() {
  static KtEngineServers servers;
  return servers;
}

KtEngineServerFactories& KtGetEngineServerFactories() {
  static KtEngineServerFactories factories;
  return factories;
}
