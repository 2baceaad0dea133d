#pragma once
// The cast in the save image (PersonTable labels; the save number indexes
// the per-character arrays): two friendship-level lists (list 0 at most 3,
// list 1 at most 6), the story's "SPE" bytes and "LOV" values, and two flag
// words. SaveData inherits these accessors (SaveData::AddFriendshipLevel).
#include <cstdint>

struct SaveCharacters {
  static constexpr uint16_t kMaxLevel0 = 3;
  static constexpr uint16_t kMaxLevel1 = 6;
  static constexpr int32_t kMaxLov = 100;

  // Friendship level of list 0 or 1 (0 for another list).
  static uint16_t GetCharaCounter(int32_t list, const char* label);
  // Adds (16-bit) and caps; a list-1 level at 6 requests its achievement, and
  // entries 1-15 of list 1 all at 6 the all-friends one.
  static void AddFriendshipLevel(int32_t list, const char* label, int32_t n);
  // Stores with the same caps; no achievement.
  static void SetFriendshipLevel(int32_t list, const char* label, int32_t n);
  // List 0 entries 0-14 at 3, list 1 entries 1-15 at 6.
  static void MaxAllFriendship();
  static uint8_t GetCharaSpe(const char* label);
  static void SetCharaSpe(const char* label, uint8_t value);
  static int32_t GetCharaLov(const char* label);
  static void SetCharaLov(const char* label, int32_t value);  // above 100 (unsigned) becomes 100
  static int32_t IsCharaFlagA(const char* label);
  static void SetCharaFlagA(const char* label, int32_t flag);
  static int32_t IsCharaFlagB(const char* label);
  static void SetCharaFlagB(const char* label, int32_t flag);
};
