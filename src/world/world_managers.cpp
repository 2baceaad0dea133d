#include "world/world_managers.h"

#include <atomic>

#include "media/pad_motor_manager.h"
#include "world/bg_model.h"
#include "world/obj_model.h"
#include "world/world_chara_links.h"

namespace {

// Set on the window thread, read by the logic thread's frame.
std::atomic<bool> g_created{false};

}  // namespace

void CreateWorldManagers() {
  PadMotorManager::Create();
  g_created.store(true);
}

bool AreWorldManagersCreated() { return g_created.load(); }

void UpdateWorldManagers(int32_t boot_state) {
  if (boot_state < kWorldBootStateInitialised || !g_created.load()) return;
  // The managers' frame steps come here as the managers arrive.
  if (PadMotorManager* motors = PadMotorManager::GetInstance()) motors->Update();
  if (IsWorldPaused()) return;
  if (BgModel* stage = BgModel::GetInstance()) stage->Update();
  if (ObjModelManager* objects = ObjModelManager::GetInstance()) objects->Update();
}

// ---------------------------------------------------------------- the pause

namespace {

std::atomic<bool> g_world_paused{false};
WorldCharaLinks g_chara_links;

}  // namespace

bool IsWorldPaused() { return g_world_paused.load(); }

void SetWorldPaused(bool on) {
  // The flash player's ten world channels follow the flag once the world's
  // flash hookup comes (their pause is a window-thread call).
  g_world_paused.store(on);
}

// ---------------------------------------------------------------- character links

void SetWorldCharaLinks(const WorldCharaLinks& links) { g_chara_links = links; }
bool WorldCharaModelsReleased() {
  return g_chara_links.are_all_released == nullptr || g_chara_links.are_all_released();
}
bool WorldCharaModelsReady() { return g_chara_links.is_ready == nullptr || g_chara_links.is_ready(); }
void WorldReleaseCharaModels() {
  if (g_chara_links.release_all != nullptr) g_chara_links.release_all();
}
void WorldHideCharaModels() {
  if (g_chara_links.hide_all != nullptr) g_chara_links.hide_all();
}
