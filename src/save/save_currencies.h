#pragma once
// Currencies and counters of the save image: casino coins, the prize
// machine's medals, and the gaya-break and object-reaction counters, each
// with its cap and its progress achievement. SaveData inherits these
// accessors (SaveData::AddCasinoCoins).
#include <cstdint>

struct SaveCurrencies {
  static constexpr uint32_t kMaxCasinoCoins = 999999999;
  static constexpr uint16_t kMaxMedals = 999;
  static constexpr uint32_t kMaxCounter = 100000;

  static int32_t GetCasinoCoins();
  // Capped at 999999999 (compared unsigned, so a negative total becomes the
  // cap); 10000 coins or more request the coin achievement.
  static void AddCasinoCoins(int32_t n);
  static void SetCasinoCoins(int32_t n);     // the same cap, no achievement
  static void SpendCasinoCoins(uint32_t n);  // to 0 when there are fewer

  // The prize machine's medals (the story's "wGrimbaiulMedal"); 16-bit, at most 999.
  static uint16_t GetMedals();
  static void AddMedals(int32_t n);
  static void SetMedals(int32_t n);
  static void SpendMedals(uint32_t n);

  // Friendship points 999, medals 999, coins 999999999.
  static void MaxOutCurrencies();

  // Counted by the class trial; at most 100000; from 500 on every count
  // requests its achievement.
  static int32_t GetGayaBreakCount();
  static void IncGayaBreakCount();
  static void SetGayaBreakCount(int32_t n);
  // Counted by the exploration; at most 100000; achievement from 1000 on.
  static int32_t GetObjectReactionCount();
  static void IncObjectReactionCount();
  static void SetObjectReactionCount(int32_t n);
};
