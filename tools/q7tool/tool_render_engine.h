#pragma once
// The engine the drawing commands ("render texture", "text render") start
// around a frame: the GPU device made first (so that a Vulkan that cannot
// start is one error line, not the graphic server's fallback), the graphic
// server on a headless 64 x 64 window, the graphics and resource layers, the
// built-in shaders and vertex declarations ("ShaderEmbedded", "Prim") and the
// font slots with the text states. A fatal report of the engine ends the
// command with one line naming it. Torn down in reverse.
#include <memory>
#include <string>
#include <vector>

#include "platform/gpu/gpu_descs.h"

class KtGraphicServer;
struct KtModule;
namespace platform {
class NullWindow;
}

class ToolRenderEngine {
 public:
  ToolRenderEngine() = default;
  ~ToolRenderEngine();
  ToolRenderEngine(const ToolRenderEngine&) = delete;
  ToolRenderEngine& operator=(const ToolRenderEngine&) = delete;

  // `command` names the command in error lines ("render texture").
  bool Start(platform::GpuBackendKind backend, const char* command, std::string* error);
  KtGraphicServer* server() const { return server_.get(); }

 private:
  std::unique_ptr<platform::NullWindow> window_;
  std::unique_ptr<KtGraphicServer> server_;
  std::vector<const KtModule*> started_;
  bool installed_ = false;
};

// "--gpu" values: "vulkan" or "null"; false for anything else.
bool ToolParseGpu(const char* name, platform::GpuBackendKind* backend);
