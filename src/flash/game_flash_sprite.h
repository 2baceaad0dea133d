#pragma once
// The player's sprite pool: one sprite timeline per place record of the flash
// file, each on the sprite the record names. A placement takes the first free
// instance of the character; when none is free the depth stays empty.
#include <cstdint>

#include "flash/game_flash_sprite_timeline.h"

class GameFlashResource;

class GameFlashSprite {
 public:
  explicit GameFlashSprite(GameFlashTimelineHost* host);
  ~GameFlashSprite();
  GameFlashSprite(const GameFlashSprite&) = delete;
  GameFlashSprite& operator=(const GameFlashSprite&) = delete;

  // Builds one instance per place record; false when memory ran out.
  bool Build(const GameFlashResource* resource);

  // The first free instance whose sprite has that character id, reset; or null.
  GameFlashSpriteTimeline* TakeInstance(uint32_t character_id);
  // TakeInstance, then Place; null when no instance was free.
  GameFlashSpriteTimeline* PlaceInstance(GameFlashTimeline* parent, uint32_t character_id,
                                         const GameFlashMatrix* matrix, const GameFlashColorTransform* color,
                                         bool has_clip_depth, const char* name);
  void ClearActionBits();
  // The first instance (placed or not) named with that hash, or null.
  GameFlashSpriteTimeline* FindByName(uint32_t hash) const;
  // The sprite named hash2 among the displayed children of the one named hash1.
  GameFlashSpriteTimeline* FindNested(uint32_t hash1, uint32_t hash2) const;

  uint32_t GetCount() const { return count_; }
  GameFlashSpriteTimeline* GetInstance(uint32_t i) const { return i < count_ ? instances_[i] : nullptr; }

 private:
  GameFlashTimelineHost* host_;
  GameFlashSpriteTimeline** instances_ = nullptr;
  uint32_t count_ = 0;
};
