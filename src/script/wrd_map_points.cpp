// The map-point refresh: the 1000 map-point words of the script state (bits
// 0-15 the characters present on a map, 28 a destination, 29 the map cursor,
// 30 a jump target, 31 kept by the refresh, the rest from the map table)
// rebuilt from the three map-point tables of the story data whenever the
// scene place changes. Every row is read through bounds the table's size
// gives; a word index outside 0-999 is skipped.
#include "kernel/byte_order.h"
#include "script/wrd_script_manager.h"
#include "script/wrd_world_commands.h"

namespace {

constexpr int32_t kWords = 1000;
constexpr int32_t kSettingValues = 39, kMapValues = 5, kCursorValues = 20;
constexpr int32_t kFixedJumpMaps[17] = {450, 451, 452, 455, 456, 460, 461, 465, 470,
                                        471, 475, 478, 481, 482, 486, 491, 493};
constexpr int32_t kMapTableFlagRows = 8;  // the last rows drive script flags

int16_t At(const uint8_t* rows, int32_t width, int32_t row, int32_t column) {
  return ReadLe<int16_t>(rows + (static_cast<size_t>(row) * width + column) * 2);
}

struct Key {
  int32_t scene, place, detail;
};
// -1, 0, 1 as a compares to b, in the order scene, place, detail.
int32_t Compare(const Key& a, const Key& b) {
  if (a.scene != b.scene) return a.scene < b.scene ? -1 : 1;
  if (a.place != b.place) return a.place < b.place ? -1 : 1;
  if (a.detail != b.detail) return a.detail < b.detail ? -1 : 1;
  return 0;
}
Key RowKey(const uint8_t* rows, int32_t width, int32_t row) {
  return {At(rows, width, row, 0), At(rows, width, row, 1), At(rows, width, row, 2)};
}

void SetBit(uint32_t* words, int32_t word, int32_t bit, bool on) {
  if (word < 0 || word >= kWords || bit < 0 || bit > 31) return;
  if (on) {
    words[word] |= 1u << bit;
  } else {
    words[word] &= ~(1u << bit);
  }
}
bool GetBit(const uint32_t* words, int32_t word, int32_t bit) { return ((words[word] >> bit) & 1u) != 0; }

}  // namespace

int32_t WrdRefreshMapPoints(WrdScriptManager* manager) {
  WrdScriptState* state = manager != nullptr ? manager->GetWorkingState() : nullptr;
  if (state == nullptr) return 1;
  int32_t setting_rows = 0, map_rows = 0, cursor_rows = 0;
  const uint8_t* setting = manager->Loader().GetMapPointTable(0, &setting_rows);
  const uint8_t* map = manager->Loader().GetMapPointTable(1, &map_rows);
  const uint8_t* cursor = manager->Loader().GetMapPointTable(2, &cursor_rows);
  if (setting == nullptr) return 0;
  uint32_t* words = state->map_point_bits;
  const Key now = {state->GetWork(0), state->GetWork(50), state->GetWork(51)};

  // Two bits of the places of the first scene survive the refresh there.
  const bool keep = now.scene == 1 && now.place >= 20 && now.place <= 102;
  const bool kept_a = keep && GetBit(words, 4, 17);
  const bool kept_b = keep && GetBit(words, 26, 29);
  for (int32_t w = 0; w < kWords; ++w) words[w] &= 0x80000000u;
  if (kept_a) SetBit(words, 4, 17, true);
  if (kept_b) SetBit(words, 26, 29, true);

  for (int32_t row = 0; row < setting_rows; ++row) {
    if (Compare(RowKey(setting, kSettingValues, row), now) != 0) continue;
    for (int32_t i = 0; i < 16; ++i) SetBit(words, At(setting, kSettingValues, row, 3 + i), i, true);
    for (int32_t i = 0; i < 3; ++i) SetBit(words, At(setting, kSettingValues, row, 19 + i), 28, true);
    for (int32_t j = 0; j < 17; ++j) {
      if (At(setting, kSettingValues, row, 22 + j) == 1) SetBit(words, kFixedJumpMaps[j], 30, true);
    }
    break;
  }

  for (int32_t row = 0; cursor != nullptr && row < cursor_rows; ++row) {
    if (Compare(RowKey(cursor, kCursorValues, row), now) > 0) break;
    for (int32_t i = 0; i < 17; ++i) {
      const int32_t entry = At(cursor, kCursorValues, row, 3 + i);
      if (entry == -1) break;
      if (entry < kWords) {
        SetBit(words, entry, 29, true);
      } else {
        SetBit(words, entry - kWords, 29, false);
      }
    }
  }

  if (map != nullptr) {
    const int32_t plain_rows = map_rows > kMapTableFlagRows ? map_rows - kMapTableFlagRows : 0;
    for (int32_t row = 0; row < plain_rows; ++row) {
      if (At(map, kMapValues, row, 0) == -1 || Compare(RowKey(map, kMapValues, row), now) > 0) continue;
      SetBit(words, At(map, kMapValues, row, 3), At(map, kMapValues, row, 4), true);
    }
    // Places that replace others on the map.
    if (GetBit(words, 2, 21)) SetBit(words, 2, 22, false);
    if (GetBit(words, 3, 18)) SetBit(words, 3, 17, false);
    if (GetBit(words, 3, 19)) SetBit(words, 3, 20, false);
    if (GetBit(words, 5, 16)) SetBit(words, 5, 22, false);
    if (GetBit(words, 6, 16)) SetBit(words, 6, 19, false);
    for (int32_t row = plain_rows; row < map_rows; ++row) {
      if (At(map, kMapValues, row, 3) != 0) continue;
      const bool reached = At(map, kMapValues, row, 0) != -1 && Compare(RowKey(map, kMapValues, row), now) <= 0;
      state->SetFlag(At(map, kMapValues, row, 4), reached);
    }
  }
  return 1;
}
