#include "text/game_font_manager.h"

#include <cstdio>

#include "kernel/log.h"
#include "tables/game_resident_manager.h"

namespace {
GameFontManager* g_instance = nullptr;
}

GameFontManager* GameFontManager::Create() {
  if (g_instance == nullptr) g_instance = new GameFontManager();
  return g_instance;
}

GameFontManager* GameFontManager::GetInstance() { return g_instance; }

void GameFontManager::Destroy() {
  delete g_instance;
  g_instance = nullptr;
}

bool GameFontManager::LoadFonts() {
  FontSlot& font = slots_[0];
  if (font.loaded) return true;
  const GameResidentManager* resident = GameResidentManager::GetInstance();
  char header[64];
  char pixels[64];
  std::snprintf(header, sizeof(header), kFontNameFormat, 0, ".stx");
  std::snprintf(pixels, sizeof(pixels), kFontNameFormat, 0, ".srdv");
  if (resident == nullptr) {
    KtLog(KtLogLevel::kError, "GameFontManager: no resident data for \"%s\"", header);
    return false;
  }
  const void* header_data = resident->GetData(header);
  const void* pixel_data = resident->GetData(pixels);
  const int32_t header_size = resident->GetSize(header);
  const int32_t pixel_size = resident->GetSize(pixels);
  bool complete = true;
  if (header_data == nullptr || header_size <= 0) {
    KtLog(KtLogLevel::kError, "GameFontManager: font file \"%s\" is missing from the resident data", header);
    complete = false;
  }
  if (pixel_data == nullptr || pixel_size <= 0) {
    KtLog(KtLogLevel::kError, "GameFontManager: font file \"%s\" is missing from the resident data", pixels);
    complete = false;
  }
  if (!complete) return false;

  pad_texture_file_ = resident->GetResourceFile(kPadTextureFile);
  if (pad_texture_file_ == nullptr) {
    KtLog(KtLogLevel::kWarning, "GameFontManager: \"%s\" is missing from the resident data", kPadTextureFile);
  }
  font.header = header_data;
  font.header_size = header_size;
  font.pixels = pixel_data;
  font.pixel_size = pixel_size;
  font.loaded = true;
  return true;
}

const GameFontManager::FontSlot* GameFontManager::GetSlot(int32_t slot) const {
  return slot >= 0 && slot < kSlotCount ? &slots_[slot] : nullptr;
}
