#include "flash/flash_shell_services.h"

#include <atomic>

namespace {

FlashShellServices g_default_services;
// Installed once at start-up before the window thread draws; read by it.
std::atomic<FlashShellServices*> g_services{nullptr};

}  // namespace

void FlashSetShellServices(FlashShellServices* services) { g_services.store(services); }

FlashShellServices& FlashGetShellServices() {
  FlashShellServices* services = g_services.load();
  return services != nullptr ? *services : g_default_services;
}
