#include "model_components/game_render_manager.h"

namespace {
GameRenderManager* g_instance = nullptr;
}

GameRenderManager* GameRenderManager::Create() {
  if (g_instance == nullptr) g_instance = new GameRenderManager();
  return g_instance;
}

GameRenderManager* GameRenderManager::GetInstance() { return g_instance; }

void GameRenderManager::Destroy() {
  delete g_instance;
  g_instance = nullptr;
}

// Both forward to the OffscreenManager once it exists; until then there is nothing to step.
void GameRenderManager::OffscreenAfterExecute() {}
void GameRenderManager::OffscreenEndFrame() {}
