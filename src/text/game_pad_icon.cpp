#include "text/game_pad_icon.h"

#include <atomic>

#include "resource/resource_file.h"
#include "resource/texture.h"
#include "text/game_font_manager.h"

namespace {

constexpr GamePadIcon Icon(const char16_t (&name)[6], int32_t length, int32_t picture, float width) {
  GamePadIcon icon{{}, length, 0.0f, 0.0f, 1.0f, 1.0f, picture, width, 64.0f};
  for (int32_t i = 0; i < 6; ++i) icon.name[i] = name[i];
  return icon;
}

constexpr GamePadIcon kIcons[kGamePadIconCount] = {
    Icon(u"【Ｆ㊧】\0", 4, 0, 128),   Icon(u"【Ｆ㊨】\0", 4, 1, 128),   Icon(u"【○】\0\0", 3, 2, 64),
    Icon(u"【□】\0\0", 3, 3, 64),      Icon(u"【△】\0\0", 3, 4, 64),      Icon(u"【×】\0\0", 3, 5, 64),
    Icon(u"【Ｌ１】\0", 4, 6, 64),     Icon(u"【Ｌ２】\0", 4, 7, 64),     Icon(u"【Ｌ３】\0", 4, 8, 64),
    Icon(u"【Ｒ１】\0", 4, 9, 64),     Icon(u"【Ｒ２】\0", 4, 10, 64),    Icon(u"【Ｒ３】\0", 4, 11, 64),
    Icon(u"【Ｌ↑】\0", 4, 12, 128),   Icon(u"【Ｌ↓】\0", 4, 13, 128),   Icon(u"【Ｌ→】\0", 4, 14, 128),
    Icon(u"【Ｌ←】\0", 4, 15, 128),   Icon(u"【Ｒ↑】\0", 4, 16, 128),   Icon(u"【Ｒ↓】\0", 4, 17, 128),
    Icon(u"【Ｒ→】\0", 4, 18, 128),   Icon(u"【Ｒ←】\0", 4, 19, 128),   Icon(u"【Ｐ㊤】\0", 4, 20, 64),
    Icon(u"【Ｐ㊦】\0", 4, 21, 64),    Icon(u"【Ｐ㊨】\0", 4, 22, 64),    Icon(u"【Ｐ㊧】\0", 4, 23, 64),
    Icon(u"【Ｌ㊦】\0", 4, 24, 64),    Icon(u"【Ｒ㊦】\0", 4, 25, 64),    Icon(u"【Ｐ全】\0", 4, 30, 64),
    Icon(u"【Ｐ⇔】\0", 4, 28, 64),     Icon(u"【Ｐ上下】", 5, 29, 64),    Icon(u"【Ｌ⇔】\0", 4, 31, 128),
    Icon(u"【Ｌ上下】", 5, 32, 128),   Icon(u"【Ｒ⇔】\0", 4, 33, 128),    Icon(u"【Ｒ上下】", 5, 34, 128),
    Icon(u"【Ｌ→回】", 5, 35, 128),   Icon(u"【Ｌ←回】", 5, 36, 128),   Icon(u"【Ｒ→回】", 5, 37, 128),
    Icon(u"【Ｒ←回】", 5, 38, 128),   Icon(u"【ＪＭＰ】", 5, 39, 64),    Icon(u"【＊○】\0", 4, 2, 64),
    Icon(u"【＊×】\0", 4, 5, 64),      Icon(u"【ＭＷ】\0", 4, 7, 64),     Icon(u"【ＭＷ↑】", 5, 10, 64),
    Icon(u"【ＭＷ↓】", 5, 24, 64),    Icon(u"【ＭＷ↕】", 5, 25, 64),    Icon(u"【ＭＣ↕】", 5, 27, 128),
};

std::atomic<GamePadIconSettingsSource> g_settings_source{nullptr};
std::atomic<Kt2ResourceFile*> g_pad_texture_file{nullptr};

}  // namespace

void GameSetPadIconSettingsSource(GamePadIconSettingsSource source) { g_settings_source.store(source); }

GamePadIconSettings GameGetPadIconSettings() {
  const GamePadIconSettingsSource source = g_settings_source.load();
  return source != nullptr ? source() : GamePadIconSettings{};
}

const GamePadIcon* GameGetPadIcon(int32_t id) {
  return id >= 0 && id < kGamePadIconCount ? &kIcons[id] : nullptr;
}

int32_t GameFindPadIcon(const char16_t** position) {
  if (position == nullptr || *position == nullptr) return -1;
  const char16_t* text = *position;
  for (int32_t id = 0; id < kGamePadIconCount; ++id) {
    const GamePadIcon& icon = kIcons[id];
    int32_t i = 0;
    // A terminator in the text differs from every name unit, so nothing past it is read.
    while (i < icon.name_length && text[i] == icon.name[i]) ++i;
    if (i == icon.name_length) {
      *position = text + icon.name_length;
      return id;
    }
  }
  return -1;
}

int32_t GameChoosePadPicture(int32_t id, const GamePadIconSettings& settings) {
  if (id < 0 || id >= kGamePadIconCount) return -1;
  // Automatic help follows the confirm/cancel swap for the two plain face
  // buttons; the starred forms (38, 39) always show their own button.
  if (settings.pad_help_type == 0 && settings.confirm_cancel_swap != 0) {
    if (id == 2) {
      id = 5;
    } else if (id == 5) {
      id = 2;
    }
  }
  int32_t picture = kIcons[id].picture;
  if (settings.pad_help_type == 1) {
    picture += 2 * kGamePadPicturesPerSet;
  } else if (settings.pad_help_type == 2) {
    picture += 3 * kGamePadPicturesPerSet;
  } else if (settings.pad_kind != 2) {
    picture += kGamePadPicturesPerSet;  // a DualShock 4 keeps the first set
  }
  return picture;
}

void GameSetPadTextureFile(Kt2ResourceFile* file) { g_pad_texture_file.store(file); }
Kt2ResourceFile* GameGetPadTextureFile() { return g_pad_texture_file.load(); }

Kt2Texture* GameFontManager::GetFontTexture(int32_t id) {
  const int32_t picture = GameChoosePadPicture(id, GameGetPadIconSettings());
  Kt2ResourceFile* file = GameGetPadTextureFile();
  return picture >= 0 && file != nullptr ? file->GetTexture(picture) : nullptr;
}
