#pragma once
// The engine clocks: a monotonic microsecond clock over the performance
// counter, the millisecond tick, the local-time record and the frame rate.
#include <cstdint>

struct KtLocalTime {
  uint16_t year;
  uint16_t month;  // 1-12
  uint16_t day;    // 1-31
  uint16_t hour;
  uint16_t minute;
  uint16_t second;
  uint16_t milliseconds;
  uint16_t day_of_week;  // 0 = Sunday
};

// Takes the counter frequency of the current clock source. Called once at
// start-up; the clock also initialises itself on first use.
void InitTimer();
// Counter ticks divided by ticks per microsecond, truncated.
uint64_t GetTimeMicroseconds();
uint32_t GetTickCountMs();
void GetLocalTimeRecord(KtLocalTime* out);

int32_t GetFrameRate();
float GetFrameRateF();
// Stores the rate and its float; returns the rate.
int32_t SetFrameRate(int32_t rate);
