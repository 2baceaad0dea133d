#include "text/game_font_sprite_manager.h"

#include "kernel/log.h"
#include "tables/game_resident_manager.h"

namespace {

GameFontSpriteManager* g_instance = nullptr;

Kt2Texture* ResidentTexture(const char* name) {
  const GameResidentManager* resident = GameResidentManager::GetInstance();
  Kt2Texture* texture = resident != nullptr ? resident->GetTexture(name, 0) : nullptr;
  if (texture == nullptr) {
    KtLog(KtLogLevel::kError, "GameFontSpriteManager: texture \"%s\" is missing from the resident data", name);
  }
  return texture;
}

}  // namespace

GameFontSpriteManager* GameFontSpriteManager::Create() {
  if (g_instance == nullptr) g_instance = new GameFontSpriteManager();
  return g_instance;
}

GameFontSpriteManager* GameFontSpriteManager::GetInstance() { return g_instance; }

void GameFontSpriteManager::Destroy() {
  delete g_instance;
  g_instance = nullptr;
}

GameFontSpriteManager::GameFontSpriteManager()
    : line_texture_(ResidentTexture(kLineTextureFile)), bar_texture_(ResidentTexture(kBarTextureFile)) {}
