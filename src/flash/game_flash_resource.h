#pragma once
// The parsed flash file of one package: the image it was read from (not owned,
// never written; it must outlive the resource and every player built on it) and
// the six databases by section type. Creation checks the whole file first, so
// everything built on a resource may trust the image.
#include <cstddef>
#include <cstdint>

#include "flash/game_flash_database.h"
#include "formats/game_flash_format.h"

class GameFlashResource {
 public:
  // Reads `size` bytes at `image`; null, with one log line naming the fault
  // (prefixed by `name` when given), for a damaged file or when memory ran out.
  static GameFlashResource* Create(const void* image, size_t size, const char* name = nullptr);
  ~GameFlashResource();
  GameFlashResource(const GameFlashResource&) = delete;
  GameFlashResource& operator=(const GameFlashResource&) = delete;

  const uint8_t* GetImage() const { return image_; }
  size_t GetImageSize() const { return size_; }
  // Database of a section type 1-6 (never null on a created resource).
  GameFlashDatabase* GetDatabase(uint32_t type) const { return type < flash_format::kSectionTypeCount ? databases_[type] : nullptr; }

  GameFlashPlaceDatabase* GetPlaceDatabase() const;
  GameFlashTextureDatabase* GetTextureDatabase() const;
  GameFlashShapeDatabase* GetShapeDatabase() const;
  GameFlashTextDatabase* GetTextDatabase() const;
  GameFlashSpriteDatabase* GetSpriteDatabase() const;
  GameFlashMainDatabase* GetMainDatabase() const;

  // Shortcuts: the main timeline (main record 0) and the texture slot count.
  GameFlashTimelineData* GetMainTimelineData() const;
  uint32_t GetTextureCount() const;

 private:
  GameFlashResource(const uint8_t* image, size_t size) : image_(image), size_(size) {}
  bool Build();

  const uint8_t* image_;
  size_t size_;
  GameFlashDatabase* databases_[flash_format::kSectionTypeCount] = {};
};
