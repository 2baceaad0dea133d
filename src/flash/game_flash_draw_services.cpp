#include "flash/game_flash_draw_services.h"

#include <new>

#include "graphics/d3d_resource.h"
#include "graphics/render_target.h"
#include "kernel/log.h"
#include "resource/texture.h"

namespace {

GameFlashDrawServices g_default;
GameFlashDrawServices* g_services = nullptr;

// A texture item over a render target's texture and view (both held by
// reference), so that a screen texture binds like any other texture.
class TargetTexture final : public Kt2Texture {
 public:
  explicit TargetTexture(KtRenderTarget* target) {
    texture_ = target->GetTextureWrapper();
    view_ = target->GetViewWrapper();
    if (texture_ != nullptr) texture_->AddRef();
    if (view_ != nullptr) view_->AddRef();
    width_ = uint32_t(target->width);
    height_ = uint32_t(target->height);
    mip_count_ = 1;
  }
  bool Shows(const KtRenderTarget* target) const { return target->GetViewWrapper() == view_; }
};

// Screen textures are few: a view target or view texture per view, four
// captures, a full and a half capture.
constexpr int32_t kCacheSize = 16;
struct CacheEntry {
  KtRenderTarget* target;
  TargetTexture* texture;
};
CacheEntry g_cache[kCacheSize] = {};

Kt2Texture* TextureOf(KtRenderTarget* target) {
  if (target == nullptr || target->GetViewWrapper() == nullptr) return nullptr;
  CacheEntry* free_entry = nullptr;
  for (CacheEntry& entry : g_cache) {
    if (entry.target == target) {
      // A target made again at the same address has another view.
      if (entry.texture->Shows(target)) return entry.texture;
      delete entry.texture;
      entry = CacheEntry{};
    }
    if (entry.target == nullptr && free_entry == nullptr) free_entry = &entry;
  }
  if (free_entry == nullptr) {
    KtLog(KtLogLevel::kError, "flash: more than %d screen textures in use", kCacheSize);
    return nullptr;
  }
  auto* texture = new (std::nothrow) TargetTexture(target);
  if (texture == nullptr) return nullptr;
  *free_entry = CacheEntry{target, texture};
  return texture;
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
  for (CacheEntry& entry : g_cache) {
    delete entry.texture;
    entry = CacheEntry{};
  }
}
