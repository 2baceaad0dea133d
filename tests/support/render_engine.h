#pragma once
// The engine's drawing parts started around a small graphic server, as the
// render tests (and the drawing tests on the null GPU) need them: the 64 x 64
// graphic server on a backend, the graphics core's install, the resource
// layer's, the built-in shaders ("ShaderEmbedded") and the built-in vertex
// declarations (the "Prim" module's work). Stopped in reverse.
#include <gtest/gtest.h>

#include "graphics/builtin_vertex_declarations.h"
#include "graphics/graphic_server.h"
#include "graphics/graphics_install.h"
#include "kernel/engine_servers.h"
#include "kernel/module.h"
#include "resource/resource_install.h"
#include "support/small_graphic_server.h"

namespace q7test {

// What starts besides the graphic server and the resource layer. The resource
// and flash drawing tests go without the graphics core's install, which also
// puts the video-resource service (deferred releases) behind the kernel.
struct RenderEngineParts {
  bool graphics = true;             // KtGraphicsInstall
  bool shaders = true;              // the built-in shaders
  bool vertex_declarations = true;  // the built-in vertex declarations
  // The server as the engine's graphic server: render targets then take the
  // screen's aspect from it.
  bool engine_server = false;
};

class RenderEngine {
 public:
  RenderEngine() = default;
  ~RenderEngine() { Stop(); }
  RenderEngine(const RenderEngine&) = delete;
  RenderEngine& operator=(const RenderEngine&) = delete;

  // False when the backend's device did not start (nothing else is started;
  // the caller skips), or when a later step failed (recorded as a failure).
  bool Start(const char* window_name, platform::GpuBackendKind backend, RenderEngineParts parts = {}) {
    Stop();
    gpu_.Start(window_name, backend);
    if (gpu_.server->GetBackendKind() != backend || gpu_.server->GetDevice() == nullptr) return false;
    if (parts.graphics) KtGraphicsInstall();
    KtResourceInstall();
    installed_ = true;
    if (parts.engine_server) KtGetEngineServers().graphic = gpu_.server.get();
    if (parts.shaders) {
      shaders_ = KtFindModule("ShaderEmbedded");
      if (shaders_ == nullptr) {
        ADD_FAILURE() << "no \"ShaderEmbedded\" module";
        return false;
      }
      shaders_->SoftInit();
    }
    if (parts.vertex_declarations) {
      declarations_ = CreateBuiltinVertexDeclarations();
      if (!declarations_) {
        ADD_FAILURE() << "the built-in vertex declarations could not be made";
        return false;
      }
    }
    return true;
  }

  // Safe to call when nothing (or only part) started.
  void Stop() {
    if (declarations_) ReleaseBuiltinVertexDeclarations();
    declarations_ = false;
    if (shaders_ != nullptr) shaders_->SoftFinal();
    shaders_ = nullptr;
    if (installed_) KtResourceUninstall();
    installed_ = false;
    if (gpu_.server != nullptr && KtGetEngineServers().graphic == gpu_.server.get())
      KtGetEngineServers().graphic = nullptr;
    gpu_.Stop();
  }

  // Null before Start and after Stop.
  KtGraphicServer* server() const { return gpu_.server.get(); }
  // Whether the layers were installed (the device started).
  bool running() const { return installed_; }

 private:
  SmallGraphicServer gpu_;
  const KtModule* shaders_ = nullptr;
  bool installed_ = false;
  bool declarations_ = false;
};

}  // namespace q7test
