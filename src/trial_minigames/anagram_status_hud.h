#pragma once
// The anagram's status display: the voice gauge as hearts, the concentration
// gauge as stars (5, 7 or 10 of each by the player's levels) and the time
// left as a clock of minutes, seconds and milliseconds, from four flash
// players of the stage package. A gauge that falls plays its decrease look,
// showing the segments just lost until the animation ends; a refill only
// redraws. The clock turns to its warning look below the warning time.
#include <cstddef>
#include <cstdint>

class FlashSlots;
class Kt2ResourceFile;

// One gauge's segments: `filled` whole ones and maybe one partial after them.
struct AnagramGaugeSegments {
  uint32_t filled = 0;
  uint32_t partial = 0;
};
// N segments of value / maximum; a maximum of 0 shows none.
AnagramGaugeSegments AnagramComputeSegments(uint32_t segments, uint32_t value, uint32_t maximum);
// The seven clock digits, parts 0-1 minutes, 2-3 seconds, 4-6 milliseconds.
void AnagramClockDigits(uint32_t frames, uint32_t digits[7]);

struct AnagramGauges {
  uint32_t voice = 0, voice_max = 0;
  uint32_t concentration = 0, concentration_max = 0;
};

class AnagramStatusHud {
 public:
  enum Player : int32_t { kBase = 0, kHearts = 1, kStars = 2, kClock = 3, kPlayers = 4 };
  enum State : int32_t { kIdle = 0, kSetUp = 1, kLoading = 2, kPlaced = 3, kShowRequested = 4, kShown = 5, kReleasing = 6 };

  AnagramStatusHud() = default;
  AnagramStatusHud(const AnagramStatusHud&) = delete;
  AnagramStatusHud& operator=(const AnagramStatusHud&) = delete;

  // One of the four players from flash data and textures the caller keeps.
  void Load(FlashSlots& flash, int32_t player, const void* data, size_t size, Kt2ResourceFile* textures);
  // Segments by level: 0 → 5, 1 → 7, 2 → 10.
  void Setup(uint32_t warning_time, int32_t voice_level, int32_t concentration_level);
  void Step(FlashSlots& flash);
  void Show(FlashSlots& flash, uint32_t time, const AnagramGauges& gauges);
  void TimerIn(FlashSlots& flash);
  void TimerOut(FlashSlots& flash);
  void SetTime(FlashSlots& flash, uint32_t frames);
  // Every simulation step: the clock's and the gauges' small machines.
  void Update(FlashSlots& flash, const AnagramGauges& gauges);
  void Release();
  // The players given back (the game's end).
  void Destroy(FlashSlots& flash);
  bool IsIdle() const { return state_ == kIdle; }

  static uint32_t SegmentsForLevel(int32_t level) { return level <= 0 ? 5 : level == 1 ? 7 : 10; }
  int32_t GetState() const { return state_; }
  int32_t GetSlot(int32_t player) const { return player >= 0 && player < kPlayers ? slots_[player] : -1; }
  int32_t GetClockState() const { return clock_state_; }
  AnagramGaugeSegments GetHearts() const { return gauge_[0].shown; }
  AnagramGaugeSegments GetStars() const { return gauge_[1].shown; }

 private:
  struct Gauge {
    int32_t state = 0;  // 0 off, 1 steady, 2 decreasing
    uint32_t segments = 5;
    AnagramGaugeSegments shown;  // drawn last: the decrease marks run from the new value up to it
  };
  void _Draw(FlashSlots& flash, int32_t player, Gauge& gauge, AnagramGaugeSegments now);
  void _UpdateGauge(FlashSlots& flash, int32_t player, Gauge& gauge, uint32_t value, uint32_t maximum);
  void _DrawDigits(FlashSlots& flash);
  bool _Below() const { return time_shown_ < warning_time_; }

  int32_t state_ = kIdle;
  int32_t clock_state_ = 0;  // 0 off, 1 coming in, 2 running, 3 going out
  int32_t slots_[kPlayers] = {-1, -1, -1, -1};
  uint32_t warning_time_ = 0;
  uint32_t time_shown_ = 0;
  Gauge gauge_[2];  // hearts, stars
};
