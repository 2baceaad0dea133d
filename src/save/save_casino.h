#pragma once
// The casino in the save image: per difficulty (a casino game's name and
// "easy", "normal" or "hard" select a CasinoDifficultyTable row, whose save
// number indexes the bits and the best results) an open bit, a played bit and
// the best result. SaveData inherits these accessors (SaveData::GetCasinoBest).
#include <cstdint>

struct SaveCasino {
  static int32_t IsCasinoDifficultyOpen(const char* game, const char* difficulty);
  static void SetCasinoDifficultyOpen(const char* game, const char* difficulty, int32_t flag);
  static int32_t IsCasinoDifficultyPlayed(const char* game, const char* difficulty);
  static void SetCasinoDifficultyPlayed(const char* game, const char* difficulty);
  // Stored as given: the casino game keeps only a better result.
  static int32_t GetCasinoBest(const char* game, const char* difficulty);
  static void SetCasinoBest(const char* game, const char* difficulty, int32_t value);
  // Any of "easy", "normal" and "hard" open / played.
  static int32_t IsCasinoGameOpen(const char* game);
  static int32_t IsCasinoGamePlayed(const char* game);
  // Every difficulty row of every CasinoTable game.
  static void OpenAllCasinoDifficulties();
};
