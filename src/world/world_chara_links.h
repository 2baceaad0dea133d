#pragma once
// What the stage and map code asks of the character models, through links the
// character-model manager installs when it is made (the characters are a
// part of the world of their own). Until one is installed there are no
// character models: all released, all ready, nothing to release or hide.
//
// Logic thread only.

struct WorldCharaLinks {
  // True when the model loader is idle and every model slot is empty.
  bool (*are_all_released)() = nullptr;
  // True when every loaded character model has finished its set-up.
  bool (*is_ready)() = nullptr;
  // Asks every character model to release itself.
  void (*release_all)() = nullptr;
  // Clears the display flag of every active character model.
  void (*hide_all)() = nullptr;
};

// Null members fall back to the answers above.
void SetWorldCharaLinks(const WorldCharaLinks& links);
bool WorldCharaModelsReleased();
bool WorldCharaModelsReady();
void WorldReleaseCharaModels();
void WorldHideCharaModels();
