#include "resource/gx_delay_delete.h"

#include <new>

namespace GX {

namespace {
DelayDeleteManager* g_delay_delete_manager = nullptr;
}  // namespace

DelayDeleteManager::~DelayDeleteManager() {
  // Freed by the tree while still current (its parent died): forget it.
  if (g_delay_delete_manager == this) g_delay_delete_manager = nullptr;
}

DelayDeleteManager* CreateDelayDeleteManager(KtTask* parent) {
  if (parent == nullptr) return nullptr;
  g_delay_delete_manager = new (std::nothrow) DelayDeleteManager(parent, "");
  return g_delay_delete_manager;
}

void DestroyDelayDeleteManager() {
  if (g_delay_delete_manager == nullptr) return;
  g_delay_delete_manager->SetStateBits(kKtTaskDead);
  g_delay_delete_manager = nullptr;
}

DelayDeleteManager* GetDelayDeleteManager() { return g_delay_delete_manager; }

}  // namespace GX
