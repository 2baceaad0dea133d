#pragma once
// The casino's side games that the story runs from an exploration scene: the
// prize exchange, the vending machine, the escape game, the salmon grab, the
// slot machine, Monolith and the payout screen. Each runs to its end on the
// logic thread and returns its result.
//
// Their screens come with their own work. Until then each game ends at once
// with "not won" (0), or with the result a test set (SetCasinoSideGameResult),
// and records that it ran, so a story that starts one always goes on.
#include <cstdint>

enum CasinoSideGame : int32_t {
  kCasinoPrizeExchange = 0,
  kCasinoVendingMachine = 1,
  kCasinoEscape = 2,
  kCasinoSalmonGrab = 3,
  kCasinoSlotMachine = 4,
  kCasinoMonolith = 5,
  kCasinoPayoutScreen = 6,
  kCasinoSideGameCount = 7,
};

void PrizeExchangeGame();
void VendingMachineGame();
void CasinoPayoutScreen();
// The escape game on that stage with the value and the three texts of its
// ending; its result is read afterwards.
void EscapeGame(const char* stage, int32_t value, const char* const* names, const char16_t* const* texts,
                const char* const* voices);
int32_t GetEscapeGameResult();
// Nonzero when won.
int32_t SalmonGrabGame();
int32_t MonolithGame();
// The reel table "<name>.dat" for the next SlotMachineGame (cut at 63 characters).
void SetSlotMachineReel(const char* name);
const char* GetSlotMachineReel();
int32_t SlotMachineGame();

// What the games were asked: runs of each, the escape game's stage and value.
struct CasinoSideGameLog {
  int32_t runs[kCasinoSideGameCount] = {};
  char escape_stage[64] = {};
  int32_t escape_value = 0;
  int32_t last_game = -1;
};
const CasinoSideGameLog& GetCasinoSideGameLog();
// Clears the log and the set results.
void ResetCasinoSideGames();
// The result the game gives on its next runs (tests; the games' screens later).
void SetCasinoSideGameResult(int32_t game, int32_t result);
