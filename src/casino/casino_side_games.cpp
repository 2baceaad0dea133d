#include "casino/casino_side_games.h"

#include <cstdio>

#include "casino/prize_machine_game.h"
#include "racing/sarn_run_game.h"

namespace {

CasinoSideGameLog g_log;
CasinoSideGameRunner g_runner = nullptr;
int32_t g_escape_result = 0;
char g_reel[64] = {};

// The game itself; the screens not written yet end at once, not won.
int32_t PlayGame(int32_t game) {
  switch (game) {
    case kCasinoPrizeMachine:
      PrizeMachineGame();
      return 0;
    case kCasinoSarnRun:
      return SarnRunGame();
    default:
      return 0;
  }
}

}  // namespace

int32_t RunCasinoSideGame(int32_t game) {
  if (game < 0 || game >= kCasinoSideGameCount) return 0;
  ++g_log.runs[game];
  g_log.last_game = game;
  return g_runner != nullptr ? g_runner(game) : PlayGame(game);
}

void PrizeExchangeGame() { RunCasinoSideGame(kCasinoPrizeExchange); }
void VendingMachineGame() { RunCasinoSideGame(kCasinoVendingMachine); }
void CasinoPayoutScreen() { RunCasinoSideGame(kCasinoPayoutScreen); }

void EscapeGame(const char* stage, int32_t value, const char* const* /*names*/, const char16_t* const* /*texts*/,
                const char* const* /*voices*/) {
  std::snprintf(g_log.escape_stage, sizeof(g_log.escape_stage), "%s", stage != nullptr ? stage : "");
  g_log.escape_value = value;
  g_escape_result = RunCasinoSideGame(kCasinoEscape);
}

int32_t GetEscapeGameResult() { return g_escape_result; }
int32_t SalmonGrabGame() { return RunCasinoSideGame(kCasinoSalmonGrab); }
int32_t MonolithGame() { return RunCasinoSideGame(kCasinoMonolith); }

void SetSlotMachineReel(const char* name) {
  std::snprintf(g_reel, sizeof(g_reel), "%s", name != nullptr ? name : "");
}

const char* GetSlotMachineReel() { return g_reel; }
int32_t SlotMachineGame() { return RunCasinoSideGame(kCasinoSlotMachine); }

const CasinoSideGameLog& GetCasinoSideGameLog() { return g_log; }

void ResetCasinoSideGames() {
  g_log = CasinoSideGameLog{};
  g_escape_result = 0;
  g_reel[0] = '\0';
}

void SetCasinoSideGameRunner(CasinoSideGameRunner run) { g_runner = run; }
