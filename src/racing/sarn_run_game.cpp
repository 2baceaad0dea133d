#include "racing/sarn_run_game.h"

int32_t SarnRunGame() { return 0; }
