#include "script/wrd_script_manager.h"

#include <atomic>
#include <new>

#include "kernel/log.h"

namespace {

std::atomic<WrdScriptManager*> g_manager{nullptr};
std::atomic<StoryGameModeHook> g_game_mode_hook{nullptr};

}  // namespace

void SetStoryGameModeHook(StoryGameModeHook hook) { g_game_mode_hook.store(hook); }

WrdScriptManager* WrdScriptManager::Create() {
  WrdScriptManager* manager = g_manager.load();
  if (manager != nullptr) return manager;
  manager = new (std::nothrow) WrdScriptManager;
  if (manager == nullptr) {
    KtLog(KtLogLevel::kError, "WrdScriptManager: no memory");
    return nullptr;
  }
  g_manager.store(manager);
  return manager;
}

WrdScriptManager* WrdScriptManager::GetInstance() { return g_manager.load(); }

void WrdScriptManager::Destroy() { delete g_manager.exchange(nullptr); }

int32_t WrdScriptManager::GetMessageWindowSlot(int32_t /*view*/) {
  // No scene has an adventure UI yet.
  return -1;
}

void WrdScriptManager::RunStory() {
  KtLog(KtLogLevel::kInfo, "story: no story runtime yet; back to the title");
  if (StoryGameModeHook hook = g_game_mode_hook.load()) hook(kGameModeTitle);
}
