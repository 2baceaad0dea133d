#pragma once
// The bonus modes' save data: one 151552-byte block of the save image (the
// common section, then the board game's and the dungeon RPG's). The modes work
// on a copy and write it back before they save.
#include <cstddef>
#include <cstdint>

struct RscSaveData {
  static constexpr size_t kCommonOffset = 0;
  static constexpr size_t kCommonSize = 0x20000;
  static constexpr size_t kBoardOffset = 0x20000;
  static constexpr size_t kBoardSize = 0x1000;
  static constexpr size_t kRpgOffset = 0x21000;
  static constexpr size_t kRpgSize = 0x4000;
  static constexpr size_t kSize = 151552;

  uint8_t common[kCommonSize];
  uint8_t board[kBoardSize];
  uint8_t rpg[kRpgSize];

  // From the live save image's bonus block; zeros when there is no save image.
  void LoadFromSaveImage();
  // Into the live save image's bonus block (nothing without a save image).
  void StoreToSaveImage() const;
};
static_assert(offsetof(RscSaveData, common) == RscSaveData::kCommonOffset);
static_assert(offsetof(RscSaveData, board) == RscSaveData::kBoardOffset);
static_assert(offsetof(RscSaveData, rpg) == RscSaveData::kRpgOffset);
static_assert(sizeof(RscSaveData) == RscSaveData::kSize);
