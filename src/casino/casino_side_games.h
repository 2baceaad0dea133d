#pragma once
// The casino's side games that the story runs from an adventure scene: the
// prize machine, the prize exchange, the vending machine, the escape game,
// the salmon grab, the Sarn-run race (racing), the slot machine, Monolith and
// the payout screen. Each runs to its end on the logic thread (its own frame
// loop) and returns its result.
//
// The scenes start every one through RunCasinoSideGame, which records what it
// was asked (GetCasinoSideGameLog). The prize machine and the Sarn-run race
// run their own code; the others' screens come with their own work and until
// then end at once with "not won" (0), so a story that starts one goes on.
// A test replaces every game at once with its own runner.
#include <cstdint>

enum CasinoSideGame : int32_t {
  kCasinoPrizeExchange = 0,
  kCasinoVendingMachine = 1,
  kCasinoEscape = 2,
  kCasinoSalmonGrab = 3,
  kCasinoSlotMachine = 4,
  kCasinoMonolith = 5,
  kCasinoPayoutScreen = 6,
  kCasinoPrizeMachine = 7,
  kCasinoSarnRun = 8,
  kCasinoSideGameCount = 9,
};

// Runs the game to its end: nonzero when won (the escape game: its result).
// A game number outside the list runs nothing and answers 0.
int32_t RunCasinoSideGame(int32_t game);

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
// Clears the log, the reel and the last escape result.
void ResetCasinoSideGames();
// Tests: every game runs through `run` instead (its result is the game's);
// null: the games themselves again. The log records the runs either way.
using CasinoSideGameRunner = int32_t (*)(int32_t game);
void SetCasinoSideGameRunner(CasinoSideGameRunner run);
