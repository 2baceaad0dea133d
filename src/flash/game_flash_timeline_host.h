#pragma once
// What timelines and depth tables need from the player that owns them: its
// shape and text repositories, its sprite pool and override table, its advance,
// its texture entries and its action callback. The flash player implements it;
// tests implement it with a recording stand-in, so that timelines run without
// a player.
#include <cstdint>

#include "formats/game_flash_format.h"

class GameFlashLayerObject;
class GameFlashTimeline;
class GameFlashSprite;
class GameFlashSpriteLabel;
class Kt2Texture;

// A URL action handed to the player's action callback.
struct GameFlashActionRequest {
  const char* url = nullptr;
  const char* target = nullptr;
  int32_t seeking = 0;  // 1: the action ran while a goto replayed frames
};

class GameFlashTimelineHost {
 public:
  virtual ~GameFlashTimelineHost() = default;

  // A new shape (or text) object of the character, placed under `parent`, from
  // the player's repository; null when none could be made. Resetting the
  // object hands it back to its repository.
  virtual GameFlashLayerObject* CreateShapeObject(GameFlashTimeline* parent, const char* name, uint16_t character_id,
                                                  const GameFlashMatrix* matrix, const GameFlashColorTransform* color,
                                                  bool is_mask) = 0;
  virtual GameFlashLayerObject* CreateTextObject(GameFlashTimeline* parent, const char* name, uint16_t character_id,
                                                 const GameFlashMatrix* matrix, const GameFlashColorTransform* color,
                                                 bool is_mask) = 0;
  // The player's sprite instances (null: sprites place nothing).
  virtual GameFlashSprite* GetSpritePool() = 0;
  // The per-name override table (null until reserved).
  virtual GameFlashSpriteLabel* GetOverrideTable() = 0;
  // Frames the main timeline advances at this update; sprites follow it.
  virtual float GetAdvance() const = 0;
  // The player's action callback: its result, or 1 when none is set.
  virtual int32_t CallAction(const GameFlashActionRequest& request) = 0;
  // The player's texture entry i, or null.
  virtual Kt2Texture* GetTextureEntry(int32_t index) = 0;
};
