#pragma once
// The Sarn-run casino race, run to its end on the logic thread (own frame
// loop). Until the race itself exists it ends at once, not won. The story
// starts it through the casino's side-game entry (casino_side_games.h),
// which records the runs and lets tests give the result.
#include <cstdint>

// Nonzero when won.
int32_t SarnRunGame();
