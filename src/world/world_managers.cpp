#include "world/world_managers.h"

#include <atomic>

namespace {

// Set on the window thread, read by the logic thread's frame.
std::atomic<bool> g_created{false};

}  // namespace

void CreateWorldManagers() { g_created.store(true); }

bool AreWorldManagersCreated() { return g_created.load(); }

void UpdateWorldManagers(int32_t boot_state) {
  if (boot_state < kWorldBootStateInitialised || !g_created.load()) return;
  // The managers' frame steps come here as the managers arrive.
}
