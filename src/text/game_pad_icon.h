#pragma once
// The 45 pad icons that game texts name with bracketed codes such as
// "【○】", and the choice of each icon's picture in the resident
// "pad_texture.srd" (four sets of 40 pictures) for the player's controller
// and settings. The settings come from the game server through a hook the
// application installs (this layer sits below the shell).
#include <cstdint>

class Kt2ResourceFile;

struct GamePadIcon {
  char16_t name[6];     // the code as written in texts, 0-terminated when shorter than 6
  int32_t name_length;  // units compared
  float u0, v0, u1, v1;
  int32_t picture;       // in the first set of pictures
  float width, height;  // pixels at scale 1
};
static_assert(sizeof(GamePadIcon) == 44);

constexpr int32_t kGamePadIconCount = 45;
constexpr int32_t kGamePadPicturesPerSet = 40;

// The game server settings the picture choice reads.
struct GamePadIconSettings {
  int32_t pad_help_type = 0;        // "config.txt" pad_help_type: 0 automatic, 1, 2
  int32_t confirm_cancel_swap = 1;  // the confirm/cancel swap option
  int32_t pad_kind = 0;             // 0 none seen yet, 1 XInput or other pad, 2 DualShock 4, 3 no pad
};
using GamePadIconSettingsSource = GamePadIconSettings (*)();

// Installs the source of the settings; null goes back to the defaults above.
void GameSetPadIconSettingsSource(GamePadIconSettingsSource source);
GamePadIconSettings GameGetPadIconSettings();

// Record `id`, null outside 0-44.
const GamePadIcon* GameGetPadIcon(int32_t id);
// The id whose name starts at *position (first in table order), moving the
// position past the name; -1 with the position unchanged when none matches.
int32_t GameFindPadIcon(const char16_t** position);
// Picture number in "pad_texture.srd" of icon `id` under `settings`; -1 for an id outside 0-44.
int32_t GameChoosePadPicture(int32_t id, const GamePadIconSettings& settings);

// The pad texture file the pictures come from (null: none).
void GameSetPadTextureFile(Kt2ResourceFile* file);
Kt2ResourceFile* GameGetPadTextureFile();
