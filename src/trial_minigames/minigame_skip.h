#pragma once
// The minigame-skip switch: while it is on, the help button (BACK) ends a
// trial minigame as skipped, counted as won with the time left at that
// moment. Off at start; "--minigame-skip" turns it on at start-up, and the
// debug title's minigame menu flips it. Read and written on the logic thread.
#include <cstdint>

void SetMinigameSkip(int32_t on);
int32_t IsMinigameSkipSet();
