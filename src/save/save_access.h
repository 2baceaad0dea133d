#pragma once
// What the save-image accessor files share: the live image, bit sets, row
// lookups by label and by save number, and the progress achievements.
//
// The accessors are robust where the game's rules leave room: a label the
// data lacks, or a save number beyond the field it indexes, is named in a
// warning and changes nothing (a test answers 0), instead of landing on
// another row's entry or outside the image.
#include <cstddef>
#include <cstdint>

#include "kernel/log.h"
#include "save/save_data.h"
#include "tables/data_table_row.h"

namespace save_access {

// The live image, null before CreateSaveData.
inline SaveImage* Live() {
  SaveData* data = SaveData::GetInstance();
  return data != nullptr ? &data->live : nullptr;
}

inline bool TestBit(const uint32_t* words, uint32_t n) { return (words[n / 32] >> (n % 32) & 1u) != 0; }
inline void SetBit(uint32_t* words, uint32_t n) { words[n / 32] |= 1u << (n % 32); }
inline void ClearBit(uint32_t* words, uint32_t n) { words[n / 32] &= ~(1u << (n % 32)); }
inline void PutBit(uint32_t* words, uint32_t n, int32_t flag) {
  if (flag != 0) {
    SetBit(words, n);
  } else {
    ClearBit(words, n);
  }
}

// The row's save number when the row exists and the number is below `limit`
// (the size of the array or bit set it indexes); -1 otherwise, with a warning.
int32_t CheckedSaveNo(const DataTableRow& row, uint32_t save_no, uint32_t limit, const char* table, const char* label);

// The save number of `label` in Table, checked against `limit`; -1 when unusable.
template <typename Table>
int32_t SaveNoOf(const char* label, uint32_t limit) {
  const DataTableRow row = Table::FindRow(label);
  return CheckedSaveNo(row, row.IsValid() ? Table::GetSaveNo(row) : 0, limit, Table::kInfo.class_name, label);
}

// The label of the first row whose save number is `save_no`; null when none.
template <typename Table>
const char* LabelOfSaveNo(uint32_t save_no) {
  for (DataTableRow row = Table::FirstRow(); row.IsValid(); row.Next()) {
    if (Table::GetSaveNo(row) == save_no) return Table::GetLabel(row);
  }
  return nullptr;
}

// Bits of a whole table: `fn(save_no)` for every row whose save number fits.
template <typename Table, typename Fn>
void ForEachSaveNo(uint32_t limit, Fn fn) {
  for (DataTableRow row = Table::FirstRow(); row.IsValid(); row.Next()) {
    const uint32_t save_no = Table::GetSaveNo(row);
    if (save_no < limit) fn(save_no);
  }
}

// Size of a bit set in bits.
template <size_t N>
constexpr uint32_t BitsOf(const uint32_t (&)[N]) {
  return static_cast<uint32_t>(N * 32);
}

// Asks TrophyManager for a progress achievement, when the manager exists.
void RequestTrophy(int32_t id);

}  // namespace save_access

// The progress achievements the accessors request.
namespace save_trophy {
inline constexpr int32_t kLevelMax = 13;
inline constexpr int32_t kFriendshipMax = 14;
inline constexpr int32_t kAllFriendshipMax = 15;
inline constexpr int32_t kAllItems = 16;
inline constexpr int32_t kGayaBreak500 = 18;
inline constexpr int32_t kRouteBit = 21;
inline constexpr int32_t kAllRouteBits = 22;
inline constexpr int32_t kHiddenMascot = 24;
inline constexpr int32_t kAllHiddenMascots = 25;
inline constexpr int32_t kObjectReaction1000 = 26;
inline constexpr int32_t kCoins10000 = 31;
inline constexpr int32_t kAllGalleries = 40;
}  // namespace save_trophy

// Tests watch the requests here (the game leaves it unset); it is called for
// every request that reaches TrophyManager::Unlock.
using SaveTrophyListener = void (*)(int32_t id);
void SetSaveTrophyListenerForTest(SaveTrophyListener listener);
