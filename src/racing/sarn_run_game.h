#pragma once
// The Sarn-run casino race, run to its end on the logic thread (own frame
// loop). Until the race itself exists it ends at once with the set result.
#include <cstdint>

// Nonzero when won.
int32_t SarnRunGame();

// The result of the next races (tests; 0 not won) and the races run so far.
void SetSarnRunResult(int32_t result);
int32_t GetSarnRunCount();
void ResetSarnRun();
