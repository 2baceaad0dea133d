#include "flash/game_flash_draw_services.h"

#include <new>

#include "resource/render_target_textures.h"

namespace {

GameFlashDrawServices g_default;
GameFlashDrawServices* g_services = nullptr;

// Screen textures are few: a view target or view texture per view, four
// captures, a full and a half capture. Their owner says when no frame reads
// them (GameReleaseFlashSourceTextures), so they go at once; the cache lives
// for the whole process and is never destroyed.
using FlashTextureCache = KtRenderTargetTextures<16>;
FlashTextureCache* Cache() {
  static FlashTextureCache* const cache =
      new (std::nothrow) FlashTextureCache(FlashTextureCache::WhenFull::kRefuse, FlashTextureCache::Release::kAtOnce);
  return cache;
}

Kt2Texture* TextureOf(KtRenderTarget* target) {
  FlashTextureCache* cache = Cache();
  return cache != nullptr ? cache->Get(target) : nullptr;
}

}  // namespace

void GameSetFlashDrawServices(GameFlashDrawServices* services) { g_services = services; }

GameFlashDrawServices& GameGetFlashDrawServices() { return g_services != nullptr ? *g_services : g_default; }

Kt2Texture* GameGetFlashSourceTexture(int32_t kind, int32_t index) {
  GameFlashDrawServices& services = GameGetFlashDrawServices();
  switch (kind) {
    case 0: return TextureOf(services.GetViewTargetTexture(index));
    case 1: return TextureOf(services.GetViewTexture(index));
    case 2: return TextureOf(services.GetCaptureTexture(index));
    case 3: return TextureOf(services.GetFullCaptureTexture());
    case 4: return TextureOf(services.GetHalfCaptureTexture());
    default: return nullptr;
  }
}

void GameReleaseFlashSourceTextures() {
  if (FlashTextureCache* cache = Cache()) cache->Clear();
}
