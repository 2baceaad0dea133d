#include "text/game_font_sprite_manager.h"

#include <atomic>

#include "kernel/log.h"
#include "tables/game_resident_manager.h"

namespace {

// Made on the window thread at the end of the boot, read by the logic thread's frame step.
std::atomic<GameFontSpriteManager*> g_instance{nullptr};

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
  if (g_instance.load() == nullptr) g_instance.store(new GameFontSpriteManager());
  return g_instance.load();
}

GameFontSpriteManager* GameFontSpriteManager::GetInstance() { return g_instance.load(); }

void GameFontSpriteManager::Destroy() {
  delete g_instance.exchange(nullptr);
}

GameFontSpriteManager::GameFontSpriteManager()
    : line_texture_(ResidentTexture(kLineTextureFile)), bar_texture_(ResidentTexture(kBarTextureFile)) {}
