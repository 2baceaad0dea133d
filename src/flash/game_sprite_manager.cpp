#include "flash/game_sprite_manager.h"

namespace {
GameSpriteManager* g_instance = nullptr;
}

GameSpriteManager* GameSpriteManager::Create() {
  if (g_instance == nullptr) g_instance = new GameSpriteManager();
  return g_instance;
}

GameSpriteManager* GameSpriteManager::GetInstance() { return g_instance; }

void GameSpriteManager::Destroy() {
  delete g_instance;
  g_instance = nullptr;
}
