#pragma once
// Play time: the image keeps it in logic ticks of 1/60 s, and each save adds
// the time since the last accounting, measured on the engine's microsecond clock.
#include <cstdint>

// Ticks between two microsecond stamps, as the game counts them: the difference
// modulo 2^64 (a clock that went back counts as a very long time), divided by
// 16666.666015625 in single precision, truncated.
uint64_t PlayTimeTicksBetween(uint64_t stamp_us, uint64_t now_us);

// The live image's play time += ticks since the control header's stamp; the
// stamp becomes `now_us`. Nothing without the SaveData object.
void AccountPlayTime(uint64_t now_us);
