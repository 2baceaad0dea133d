#include "flash/game_flash_manager.h"

namespace {
GameFlashManager* g_instance = nullptr;
}

GameFlashManager* GameFlashManager::Create() {
  if (g_instance == nullptr) g_instance = new GameFlashManager();
  return g_instance;
}

GameFlashManager* GameFlashManager::GetInstance() { return g_instance; }

void GameFlashManager::Destroy() {
  delete g_instance;
  g_instance = nullptr;
}

// No slot can be in use before the player exists: every slot answers as an empty one.
bool GameFlashManager::IsLoaded(int32_t /*slot*/) const { return false; }
int32_t GameFlashManager::IsPlayEnd(int32_t /*slot*/) const { return 1; }
int32_t GameFlashManager::GetCurrentFrame(int32_t /*slot*/) const { return 0; }

bool GameFlashManager::GetScreenItem(int32_t /*slot*/, GameScreenItem* /*item*/) const { return false; }
void GameFlashManager::DrawSlot(int32_t /*slot*/, KtPassNode* /*node*/, float /*sort_key*/) {}
void GameFlashManager::Draw3DSlot(int32_t /*slot*/, KtPassNode* /*node*/, float /*sort_key*/) {}
void GameFlashManager::SetPausedByLayer(int32_t /*layer*/, int32_t /*paused*/) {}
