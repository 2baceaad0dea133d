#include "flash/game_flash_draw_services.h"

namespace {

GameFlashDrawServices g_default;
GameFlashDrawServices* g_services = nullptr;

}  // namespace

void GameSetFlashDrawServices(GameFlashDrawServices* services) { g_services = services; }

GameFlashDrawServices& GameGetFlashDrawServices() { return g_services != nullptr ? *g_services : g_default; }

Kt2Texture* GameGetFlashSourceTexture(int32_t kind, int32_t index) {
  GameFlashDrawServices& services = GameGetFlashDrawServices();
  switch (kind) {
    case 0: return services.GetViewTargetTexture(index);
    case 1: return services.GetViewTexture(index);
    case 2: return services.GetCaptureTexture(index);
    case 3: return services.GetFullCaptureTexture();
    case 4: return services.GetHalfCaptureTexture();
    default: return nullptr;
  }
}
