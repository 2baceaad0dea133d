#include "flash/game_flash_resource.h"

#include <new>

#include "formats/game_flash_file_check.h"
#include "kernel/byte_order.h"
#include "kernel/log.h"


GameFlashResource* GameFlashResource::Create(const void* image, size_t size, const char* name) {
  const char* label = name != nullptr ? name : "flash file";
  char reason[160];
  const uint8_t* bytes = static_cast<const uint8_t*>(image);
  if (bytes == nullptr) {
    KtLog(KtLogLevel::kWarning, "%s: no data, refused", label);
    return nullptr;
  }
  if (!GameFlashCheckFile(bytes, size, reason, sizeof reason)) {
    KtLog(KtLogLevel::kWarning, "%s: %s, refused", label, reason);
    return nullptr;
  }
  GameFlashResource* resource = new (std::nothrow) GameFlashResource(bytes, size);
  if (resource == nullptr || !resource->Build()) {
    KtLog(KtLogLevel::kWarning, "%s: out of memory while reading it, refused", label);
    delete resource;
    return nullptr;
  }
  return resource;
}

GameFlashResource::~GameFlashResource() {
  for (GameFlashDatabase* database : databases_) delete database;
}

bool GameFlashResource::Build() {
  const uint32_t section_count = ReadLe32(image_ + 12);
  const uint8_t* section = image_ + flash_format::kFileHeaderSize;
  for (uint32_t i = 0; i < section_count; ++i) {
    const uint32_t type = ReadLe32(section);
    GameFlashDatabase* database = nullptr;
    switch (type) {
      case flash_format::kSectionPlace: database = new (std::nothrow) GameFlashPlaceDatabase(section); break;
      case flash_format::kSectionTexture: database = new (std::nothrow) GameFlashTextureDatabase(section); break;
      case flash_format::kSectionShape: database = new (std::nothrow) GameFlashShapeDatabase(section); break;
      case flash_format::kSectionText: database = new (std::nothrow) GameFlashTextDatabase(section); break;
      case flash_format::kSectionSprite: database = new (std::nothrow) GameFlashSpriteDatabase(section); break;
      case flash_format::kSectionMain: database = new (std::nothrow) GameFlashMainDatabase(section); break;
      default: break;  // other sections are skipped
    }
    if (type >= 1 && type < flash_format::kSectionTypeCount) {
      if (database == nullptr) return false;
      databases_[type] = database;
      if (!database->Build()) return false;
    }
    section += flash_format::kSectionHeaderSize + ReadLe32(section + 4);
  }
  return true;
}

GameFlashPlaceDatabase* GameFlashResource::GetPlaceDatabase() const {
  return static_cast<GameFlashPlaceDatabase*>(databases_[flash_format::kSectionPlace]);
}
GameFlashTextureDatabase* GameFlashResource::GetTextureDatabase() const {
  return static_cast<GameFlashTextureDatabase*>(databases_[flash_format::kSectionTexture]);
}
GameFlashShapeDatabase* GameFlashResource::GetShapeDatabase() const {
  return static_cast<GameFlashShapeDatabase*>(databases_[flash_format::kSectionShape]);
}
GameFlashTextDatabase* GameFlashResource::GetTextDatabase() const {
  return static_cast<GameFlashTextDatabase*>(databases_[flash_format::kSectionText]);
}
GameFlashSpriteDatabase* GameFlashResource::GetSpriteDatabase() const {
  return static_cast<GameFlashSpriteDatabase*>(databases_[flash_format::kSectionSprite]);
}
GameFlashMainDatabase* GameFlashResource::GetMainDatabase() const {
  return static_cast<GameFlashMainDatabase*>(databases_[flash_format::kSectionMain]);
}

GameFlashTimelineData* GameFlashResource::GetMainTimelineData() const {
  GameFlashMainDatabase* main = GetMainDatabase();
  return main != nullptr && main->GetCount() > 0 ? main->GetTimeline(0) : nullptr;
}

uint32_t GameFlashResource::GetTextureCount() const {
  GameFlashTextureDatabase* textures = GetTextureDatabase();
  return textures != nullptr ? textures->GetCount() : 0;
}
