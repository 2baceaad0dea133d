#include "text/game_font_sprite_poster.h"

#include <atomic>
#include <cstdint>
#include <cstring>

namespace {

class ImmediatePoster final : public GameFontSpritePoster {
 public:
  bool Post(Function function, const void* payload, size_t size) override {
    alignas(16) uint8_t copy[64];
    if (size > sizeof(copy)) return false;
    std::memcpy(copy, payload, size);
    function(copy);
    return true;
  }
};

ImmediatePoster g_immediate;
std::atomic<GameFontSpritePoster*> g_poster{nullptr};

}  // namespace

void SetGameFontSpritePoster(GameFontSpritePoster* poster) { g_poster.store(poster); }

GameFontSpritePoster& GetGameFontSpritePoster() {
  GameFontSpritePoster* poster = g_poster.load();
  return poster != nullptr ? *poster : g_immediate;
}
