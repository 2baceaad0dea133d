#pragma once
// The debug title's "open everything": every unlock, collection, currency and
// chapter result at once. SaveData inherits these accessors (SaveData::UnlockAll).
#include <cstdint>

struct SaveDebugUnlock {
  // Skills, items, costumes, modes, chapter-select entries (but eight),
  // friendship, galleries (unlocked and viewed), school rules, casino
  // difficulties, the six chapters' trial results, the story cleared, level
  // 99 with its experience and the currencies at their caps, and the
  // new-game-plus marks on both story-script states.
  static void UnlockAll();
  // On one story-script state: the fields a reset of kind 1 keeps, set as
  // after the whole story.
  static void SetNewGamePlusMarks(uint8_t* state);
  // Every item, costume and skill offered in the prize exchange.
  static void OfferAll();
};
