#pragma once
// Saves the engine's process-wide wiring (servers, server factories, services,
// frame hooks) and puts it back when the scope ends, so a test may install
// fakes or the real layers without leaking them into the next test.
// With `clear`, the test starts from nothing installed.
#include "kernel/engine_servers.h"
#include "kernel/engine_services.h"

class ScopedEngineGlobals {
 public:
  explicit ScopedEngineGlobals(bool clear = false)
      : servers_(KtGetEngineServers()),
        factories_(KtGetEngineServerFactories()),
        services_(KtGetEngineServices()),
        frame_hooks_(KtGetFrameHooks()) {
    if (!clear) return;
    KtGetEngineServers() = KtEngineServers{};
    KtGetEngineServerFactories() = KtEngineServerFactories{};
    KtGetEngineServices() = KtEngineServices{};
    KtGetFrameHooks() = KtFrameHooks{};
  }
  ~ScopedEngineGlobals() {
    KtGetEngineServers() = servers_;
    KtGetEngineServerFactories() = factories_;
    KtGetEngineServices() = services_;
    KtGetFrameHooks() = frame_hooks_;
  }
  ScopedEngineGlobals(const ScopedEngineGlobals&) = delete;
  ScopedEngineGlobals& operator=(const ScopedEngineGlobals&) = delete;

 private:
  KtEngineServers servers_;
  KtEngineServerFactories factories_;
  KtEngineServices services_;
  KtFrameHooks frame_hooks_;
};
