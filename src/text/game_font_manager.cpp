#include "text/game_font_manager.h"

#include <cstdio>
#include <cstring>

#include "kernel/deferred_release.h"
#include "kernel/log.h"
#include "resource/texture.h"
#include "tables/game_resident_manager.h"
#include "text/font.h"
#include "text/game_font_item.h"
#include "text/game_text_tags.h"
#include "text/text_print.h"

namespace {

GameFontManager* g_instance = nullptr;

bool IsModeSlot(int32_t slot) { return slot >= 1 && slot < GameFontManager::kSlotCount; }

}  // namespace

GameFontManager::GameFontManager() {
  ResetFrame();
  KtTextSetCharHeight(32.0f);
}

GameFontManager::~GameFontManager() = default;

GameFontManager* GameFontManager::Create() {
  if (g_instance == nullptr) g_instance = new GameFontManager();
  return g_instance;
}

GameFontManager* GameFontManager::GetInstance() { return g_instance; }

void GameFontManager::Destroy() {
  GameFontManager* fonts = g_instance;
  if (fonts == nullptr) return;
  fonts->UnregisterPadTags();
  for (int32_t slot = 0; slot < kSlotCount; ++slot) {
    if (fonts->registered_[slot].exchange(0) != 0) KtTextReleaseFont(slot);
    delete fonts->textures_[slot].exchange(nullptr);
  }
  fonts->DeleteAllFontItemFlash();
  g_instance = nullptr;
  delete fonts;
}

// ---- Fonts

Kt2Texture* GameFontManager::MakeFontTexture(int32_t slot, void* header, size_t header_size, void* pixels,
                                             size_t pixel_size) {
  if (header == nullptr || header_size == 0 || pixels == nullptr || pixel_size == 0) {
    KtLog(KtLogLevel::kError, "GameFontManager: font slot %d: no font data", slot);
    return nullptr;
  }
  auto* texture = new Kt2Texture();
  if (!texture->Setup(static_cast<uint8_t*>(header), header_size, nullptr, 0, static_cast<uint8_t*>(pixels),
                      pixel_size)) {
    KtLog(KtLogLevel::kError, "GameFontManager: font slot %d: the font file does not make a texture", slot);
    delete texture;
    return nullptr;
  }
  return texture;
}

bool GameFontManager::RegisterSlot(int32_t slot) {
  Kt2Texture* texture = textures_[slot].load();
  if (texture == nullptr) return false;
  if (!KtTextSetFontTexture(slot, texture)) {
    // The engine slot logged why; a texture that is no font is of no use here either.
    ReleaseSlotDeferred(slot);
    return false;
  }
  registered_[slot].store(1);
  return true;
}

void GameFontManager::ReleaseSlotDeferred(int32_t slot) {
  if (registered_[slot].exchange(0) != 0) KtTextReleaseFont(slot);
  if (Kt2Texture* texture = textures_[slot].exchange(nullptr)) KtDeferredDelete(texture);
}

bool GameFontManager::LoadFonts() {
  if (registered_[0].load() != 0) return true;
  const GameResidentManager* resident = GameResidentManager::GetInstance();
  char header_name[64];
  char pixel_name[64];
  std::snprintf(header_name, sizeof(header_name), kFontNameFormat, 0, ".stx");
  std::snprintf(pixel_name, sizeof(pixel_name), kFontNameFormat, 0, ".srdv");
  if (resident == nullptr) {
    KtLog(KtLogLevel::kError, "GameFontManager: no resident data for \"%s\"", header_name);
    return false;
  }
  void* header = resident->GetData(header_name);
  void* pixels = resident->GetData(pixel_name);
  const int32_t header_size = resident->GetSize(header_name);
  const int32_t pixel_size = resident->GetSize(pixel_name);
  bool loaded = false;
  const bool has_header = header != nullptr && header_size > 0;
  const bool has_pixels = pixels != nullptr && pixel_size > 0;
  if (!has_header)
    KtLog(KtLogLevel::kError, "GameFontManager: font file \"%s\" is missing from the resident data", header_name);
  if (!has_pixels)
    KtLog(KtLogLevel::kError, "GameFontManager: font file \"%s\" is missing from the resident data", pixel_name);
  if (has_header && has_pixels) {
    if (Kt2Texture* texture = MakeFontTexture(0, header, static_cast<size_t>(header_size), pixels,
                                              static_cast<size_t>(pixel_size))) {
      textures_[0].store(texture);
      loaded = RegisterSlot(0);
    }
  }

  if (!pad_tags_registered_) {
    if (Kt2ResourceFile* pad = resident->GetResourceFile(kPadTextureFile)) {
      RegisterPadTags(pad);
    } else {
      KtLog(KtLogLevel::kWarning, "GameFontManager: \"%s\" is missing from the resident data: no pad icon tags",
            kPadTextureFile);
    }
  }
  return loaded;
}

bool GameFontManager::SetFontTexture(int32_t slot, void* header, size_t header_size, void* pixels,
                                     size_t pixel_size) {
  if (!IsModeSlot(slot)) return false;
  // The window thread may still draw with the old texture this frame, and its
  // engine slot keeps it until the posted RegisterFonts replaces it.
  registered_[slot].store(0);
  if (Kt2Texture* old = textures_[slot].exchange(nullptr)) KtDeferredDelete(old);
  Kt2Texture* texture = MakeFontTexture(slot, header, header_size, pixels, pixel_size);
  textures_[slot].store(texture);
  return texture != nullptr;
}

bool GameFontManager::SetAndRegisterFontTexture(int32_t slot, void* header, size_t header_size, void* pixels,
                                                size_t pixel_size) {
  if (!IsModeSlot(slot)) return false;
  if (registered_[slot].exchange(0) != 0) KtTextReleaseFont(slot);
  return SetFontTexture(slot, header, header_size, pixels, pixel_size) && RegisterSlot(slot);
}

void GameFontManager::RegisterFonts(void* /*payload*/) {
  GameFontManager* fonts = g_instance;
  if (fonts == nullptr) return;
  for (int32_t slot = 1; slot < kSlotCount; ++slot)
    if (fonts->registered_[slot].load() == 0 && fonts->textures_[slot].load() != nullptr) fonts->RegisterSlot(slot);
}

void GameFontManager::ReleaseModeFonts(void* /*payload*/) {
  GameFontManager* fonts = g_instance;
  if (fonts == nullptr) return;
  for (int32_t slot = 1; slot < kSlotCount; ++slot) fonts->ReleaseSlotDeferred(slot);
}

void GameFontManager::ReleaseModeFont(int32_t slot) {
  if (g_instance != nullptr && slot >= 1 && slot < kSlotCount) g_instance->ReleaseSlotDeferred(slot);
}

void GameFontManager::ResetFrame() {
  for (int32_t slot = 0; slot < kSlotCount; ++slot) {
    if (registered_[slot].load() == 0 || textures_[slot].load() == nullptr) continue;
    KtTextSetFont(slot);
    base_sizes_[slot] = KtTextGetFontBaseSize();
  }
  KtTextSetFont(0);
  std::memset(number_buffers_, 0, sizeof(number_buffers_[0]) * size_t(number_buffers_taken_));
  number_buffer_index_ = 0;
  number_buffers_taken_ = 0;
}

int32_t GameFontManager::GetFontBaseSize(int32_t slot) const {
  return slot >= 0 && slot < kSlotCount ? base_sizes_[slot] : 0;
}

Kt2Texture* GameFontManager::GetFontSlotTexture(int32_t slot) const {
  return slot >= 0 && slot < kSlotCount ? textures_[slot].load() : nullptr;
}

bool GameFontManager::IsFontRegistered(int32_t slot) const {
  return slot >= 0 && slot < kSlotCount && registered_[slot].load() != 0;
}

// ---- Font items

int32_t GameFontManager::CreateFontItemFlash() {
  const int32_t slot = FindFreeFontItemFlash();
  if (slot >= 0) items_[slot] = new GameFontItemFlash(slot);
  return slot;
}

GameFontItemFlash* GameFontManager::GetFontItemFlash(int32_t slot) const {
  return slot >= 0 && slot < kFontItemSlotCount ? items_[slot] : nullptr;
}

void GameFontManager::DeleteFontItemFlash(int32_t slot) {
  if (slot < 0 || slot >= kFontItemSlotCount) return;
  delete items_[slot];
  items_[slot] = nullptr;
}

int32_t GameFontManager::FindFreeFontItemFlash() const {
  for (int32_t slot = 0; slot < kFontItemSlotCount; ++slot)
    if (items_[slot] == nullptr) return slot;
  return -1;
}

void GameFontManager::DeleteAllFontItemFlash() {
  for (int32_t slot = 0; slot < kFontItemSlotCount; ++slot) DeleteFontItemFlash(slot);
}

// ---- Pad icon tags

void GameFontManager::RegisterPadTags(Kt2ResourceFile* file) {
  GameSetPadTextureFile(file);
  KtTextSetUserTags(GameGetTextTags(), nullptr);
  pad_tags_registered_ = true;
}

void GameFontManager::UnregisterPadTags() {
  if (!pad_tags_registered_) return;
  GameSetPadTextureFile(nullptr);
  KtTextSetUserTags(nullptr, nullptr);
  pad_tags_registered_ = false;
}
