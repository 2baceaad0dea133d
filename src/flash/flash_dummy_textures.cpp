#include "flash/flash_dummy_textures.h"

#include "kernel/log.h"
#include "tables/game_resident_manager.h"

namespace {

FlashDummyTextures* g_instance = nullptr;

constexpr const char* kFileNames[FlashDummyTextures::kKindCount] = {"dummy_black.srd", "dummy_normal.srd",
                                                                    "dummy_distortion.srd"};

bool ValidKind(int32_t kind) { return kind >= 0 && kind < FlashDummyTextures::kKindCount; }

}  // namespace

FlashDummyTextures* FlashDummyTextures::Create() {
  if (g_instance == nullptr) g_instance = new FlashDummyTextures();
  return g_instance;
}

FlashDummyTextures* FlashDummyTextures::GetInstance() { return g_instance; }

void FlashDummyTextures::Destroy() {
  delete g_instance;
  g_instance = nullptr;
}

FlashDummyTextures::FlashDummyTextures() {
  const GameResidentManager* resident = GameResidentManager::GetInstance();
  for (int32_t kind = 0; kind < kKindCount; ++kind) {
    files_[kind] = resident != nullptr ? resident->GetResourceFile(kFileNames[kind]) : nullptr;
    textures_[kind] = files_[kind] != nullptr ? resident->GetTexture(kFileNames[kind], 0) : nullptr;
    if (textures_[kind] == nullptr) {
      KtLog(KtLogLevel::kError, "FlashDummyTextures: \"%s\" is missing from the resident data", kFileNames[kind]);
      ++missing_count_;
    }
  }
}

const char* FlashDummyTextures::GetFileName(int32_t kind) { return ValidKind(kind) ? kFileNames[kind] : nullptr; }

Kt2Texture* FlashDummyTextures::GetTexture(int32_t kind) const { return ValidKind(kind) ? textures_[kind] : nullptr; }

Kt2ResourceFile* FlashDummyTextures::GetFile(int32_t kind) const { return ValidKind(kind) ? files_[kind] : nullptr; }
