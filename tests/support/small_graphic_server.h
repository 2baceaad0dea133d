#pragma once
// A graphic server of 64 x 64 pixels over a null window, for tests that need
// a device (the null backend records calls; Vulkan runs on lavapipe).
#include <memory>

#include "graphics/graphic_server.h"
#include "platform/window.h"

namespace q7test {

struct SmallGraphicServer {
  std::unique_ptr<platform::NullWindow> window;
  std::unique_ptr<KtGraphicServer> server;

  // Stops a running server first; the window gets `class_name`.
  void Start(const char* class_name, platform::GpuBackendKind backend) {
    server.reset();
    platform::WindowDesc desc;
    desc.class_name = class_name;
    desc.client_width = 64;
    desc.client_height = 64;
    desc.vulkan = false;
    window = std::make_unique<platform::NullWindow>(desc);
    KtGraphicServerSettings settings;
    settings.size_index = 0;
    settings.custom_width = 64;
    settings.custom_height = 64;
    settings.backend = backend;
    server = std::make_unique<KtGraphicServer>(settings, window.get());
  }
  void Stop() { server.reset(); }
};

}  // namespace q7test
