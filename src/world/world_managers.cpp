#include "world/world_managers.h"

#include <atomic>

#include "media/pad_motor_manager.h"
#include "world/chara_model_manager.h"

namespace {

// Set on the window thread, read by the logic thread's frame.
std::atomic<bool> g_created{false};

}  // namespace

void CreateWorldManagers() {
  PadMotorManager::Create();
  CreateCharaWorld();
  g_created.store(true);
}

bool AreWorldManagersCreated() { return g_created.load(); }

void UpdateWorldManagers(int32_t boot_state) {
  if (boot_state < kWorldBootStateInitialised || !g_created.load()) return;
  // The managers' frame steps come here as the managers arrive.
  if (PadMotorManager* motors = PadMotorManager::GetInstance()) motors->Update();
  UpdateCharaWorld();
}
