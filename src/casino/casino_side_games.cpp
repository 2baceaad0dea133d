#include "casino/casino_side_games.h"

#include <cstdio>

namespace {

CasinoSideGameLog g_log;
int32_t g_results[kCasinoSideGameCount] = {};
char g_reel[64] = {};

int32_t RunGame(int32_t game) {
  ++g_log.runs[game];
  g_log.last_game = game;
  return g_results[game];
}

}  // namespace

void PrizeExchangeGame() { RunGame(kCasinoPrizeExchange); }
void VendingMachineGame() { RunGame(kCasinoVendingMachine); }
void CasinoPayoutScreen() { RunGame(kCasinoPayoutScreen); }

void EscapeGame(const char* stage, int32_t value, const char* const* /*names*/, const char16_t* const* /*texts*/,
                const char* const* /*voices*/) {
  std::snprintf(g_log.escape_stage, sizeof(g_log.escape_stage), "%s", stage != nullptr ? stage : "");
  g_log.escape_value = value;
  RunGame(kCasinoEscape);
}

int32_t GetEscapeGameResult() { return g_results[kCasinoEscape]; }
int32_t SalmonGrabGame() { return RunGame(kCasinoSalmonGrab); }
int32_t MonolithGame() { return RunGame(kCasinoMonolith); }

void SetSlotMachineReel(const char* name) {
  std::snprintf(g_reel, sizeof(g_reel), "%s", name != nullptr ? name : "");
}

const char* GetSlotMachineReel() { return g_reel; }
int32_t SlotMachineGame() { return RunGame(kCasinoSlotMachine); }

const CasinoSideGameLog& GetCasinoSideGameLog() { return g_log; }

void ResetCasinoSideGames() {
  g_log = CasinoSideGameLog{};
  for (int32_t& r : g_results) r = 0;
  g_reel[0] = '\0';
}

void SetCasinoSideGameResult(int32_t game, int32_t result) {
  if (game >= 0 && game < kCasinoSideGameCount) g_results[game] = result;
}
