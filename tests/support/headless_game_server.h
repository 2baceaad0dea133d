#pragma once
// The game server as the shell's frame tests run it: over a null window,
// without the job server the test binaries do not make, and paced by a clock
// the test steps.
#include <cstdint>
#include <memory>
#include <string>

#include "graphics/graphic_server.h"
#include "graphics/render_service.h"
#include "kernel/engine_servers.h"
#include "platform/gpu/gpu_descs.h"
#include "platform/window.h"
#include "postprocess/postprocess_install.h"
#include "postprocess/postprocess_server.h"
#include "shell/game_server.h"
#include "shell/logic_frame_pacer.h"

namespace q7test {

// A pacing clock the test steps: every yield or sleep is a millisecond.
class SteppedPacingClock final : public PacingClock {
 public:
  uint64_t NowMicroseconds() override { return now; }
  void YieldProcessor() override { now += 1000; }
  void SleepOneMillisecond() override { now += 1000; }
  uint64_t now = 1'000'000;
};

class HeadlessGameServer : public GameServer {
 public:
  using GameServer::GameServer;
  std::unique_ptr<platform::Window> CreatePlatformWindow(const platform::WindowDesc& desc, std::string*) override {
    return std::make_unique<platform::NullWindow>(desc);
  }
  void CreateJobServer(const KtGameServerParameters&) override {}
};

// The engine set up for a game server of the real graphic server on `backend`
// and the real postprocess server (with its work buffers), drawing through `render`; returns the backend
// the caller restores with KtGraphicsSetBackend when it is done.
inline platform::GpuBackendKind UseRealFrameServers(KtGraphicsRenderService* render, platform::GpuBackendKind backend) {
  KtGetEngineServices().render = render;
  KtEngineServerFactories& factories = KtGetEngineServerFactories();
  factories.graphic = &KtCreateGraphicServer;
  // The program's own factory: the server with its work buffers.
  factories.postprocess = &KtCreatePostprocessServer;
  const platform::GpuBackendKind previous = KtGraphicsGetBackend();
  KtGraphicsSetBackend(backend);
  return previous;
}

}  // namespace q7test
