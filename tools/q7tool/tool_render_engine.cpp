#include "tool_render_engine.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "graphics/graphic_server.h"
#include "graphics/graphics_install.h"
#include "kernel/error_report.h"
#include "kernel/module.h"
#include "platform/gpu/gpu_context.h"
#include "platform/window.h"
#include "resource/resource_install.h"
#include "text/font.h"
#include "tool_common.h"

namespace {

using platform::GpuBackendKind;
using platform::GpuDevice;
using platform::GpuPtr;

// The device made before the server starts, handed over by its creation hook.
GpuPtr<GpuDevice> g_device;
GpuPtr<GpuDevice> HandOverDevice(const platform::GpuDeviceOptions&) { return g_device; }

const char* g_command = "render";

// A fatal report (a device without a swap chain, say) ends the command with
// one line instead of the game's message box.
void ReportFatal(KtErrorReport* report) {
  const char* detail = report->detail() != nullptr ? report->detail() : "";
  ToolError("%s: %s%s%s", g_command, report->message() != nullptr ? report->message() : "fatal error",
            *detail != '\0' ? " " : "", detail);
  std::fflush(nullptr);
  std::_Exit(1);
}

}  // namespace

ToolRenderEngine::~ToolRenderEngine() {
  if (installed_)
    for (int32_t slot = 0; slot < kKtFontSlotCount; ++slot) KtTextReleaseFont(slot);
  for (auto it = started_.rbegin(); it != started_.rend(); ++it)
    if ((*it)->SoftFinal != nullptr) (*it)->SoftFinal();
  if (installed_) KtResourceUninstall();
  server_.reset();
  g_device.reset();
}

bool ToolRenderEngine::Start(GpuBackendKind backend, const char* command, std::string* error) {
  g_command = command;
  platform::WindowDesc window;
  window.class_name = "q7tool";
  window.client_width = window.client_height = 64;
  window.vulkan = false;
  window_ = std::make_unique<platform::NullWindow>(window);
  platform::GpuDeviceOptions options;
  options.window = window_.get();
  std::string reason;
  g_device = platform::CreateGpuDevice(backend, options, &reason);
  if (!g_device) {
    *error = std::string(backend == GpuBackendKind::kVulkan ? "Vulkan" : "the null GPU") + " could not start" +
             (reason.empty() ? "" : ": " + reason);
    return false;
  }
  KtSetFatalErrorHandler(&ReportFatal);
  KtGraphicServerSettings settings;
  settings.size_index = 0;
  settings.custom_width = settings.custom_height = 64;
  settings.backend = backend;
  settings.create_device = &HandOverDevice;
  server_ = std::make_unique<KtGraphicServer>(settings, window_.get());
  KtGraphicsInstall();
  KtResourceInstall();
  installed_ = true;
  for (const char* name : {"ShaderEmbedded", "Prim"}) {
    const KtModule* module = KtFindModule(name);
    if (module == nullptr) continue;
    if (module->SoftInit != nullptr) module->SoftInit();
    started_.push_back(module);
  }
  KtFontHardInit();  // the font slots and the text states
  return true;
}

bool ToolParseGpu(const char* name, GpuBackendKind* backend) {
  if (std::strcmp(name, "vulkan") == 0) {
    *backend = GpuBackendKind::kVulkan;
    return true;
  }
  if (std::strcmp(name, "null") == 0) {
    *backend = GpuBackendKind::kNull;
    return true;
  }
  return false;
}
