#include "racing/sarn_run_game.h"

namespace {

int32_t g_result = 0;
int32_t g_runs = 0;

}  // namespace

int32_t SarnRunGame() {
  ++g_runs;
  return g_result;
}

void SetSarnRunResult(int32_t result) { g_result = result; }
int32_t GetSarnRunCount() { return g_runs; }

void ResetSarnRun() {
  g_result = 0;
  g_runs = 0;
}
