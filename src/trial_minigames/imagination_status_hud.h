#pragma once
// The picture dig's status display: the voice gauge as hearts and the
// concentration gauge as stars (one flash player, "t_hkt_gauge", whose masks
// slide by the gauges' levels) and the play timer as seven digits ("t_hkt_time",
// red below the warning time). A voice loss shows the damage parts while the
// heart mask slides 1/120 of its travel a frame; the concentration follows at
// once and shows its skill part while it falls. Logic thread; the flash
// player's calls are posted by it.
#include <cstddef>
#include <cstdint>

class FlashSlots;
class Kt2ResourceFile;

// What the gauges show, read from the save each frame.
struct ImaginationGauges {
  uint32_t voice = 0, voice_max = 0;
  uint32_t concentration = 0, concentration_max = 0;
  int32_t voice_level = 0, concentration_level = 0;  // 0-2
};

// value / maximum as the gauge draws it; a maximum of 0 shows an empty gauge.
float ImaginationGaugeFraction(uint32_t value, uint32_t maximum);
// The seven timer digits from "_a_t_time_num_000" on: tens of minutes,
// minutes, tens of seconds, seconds, tenths, hundredths, thousandths.
void ImaginationTimeDigits(uint32_t frames, uint32_t digits[7]);
// How far a gauge's mask travels for a level (0-2; others as 0).
float ImaginationMaskTravel(int32_t level);

class ImaginationStatusHud {
 public:
  enum LoadState : int32_t { kIdle = 0, kSetUp = 1, kLoading = 2, kLoaded = 3, kShow = 4, kShown = 5, kRelease = 6 };
  enum GaugeState : int32_t { kOff = 0, kSteady = 1, kFalling = 2 };
  enum TimerState : int32_t { kTimerOff = 0, kTimerIn = 1, kTimerRunning = 2, kTimerOut = 3 };

  ImaginationStatusHud() = default;
  ImaginationStatusHud(const ImaginationStatusHud&) = delete;
  ImaginationStatusHud& operator=(const ImaginationStatusHud&) = delete;

  // "t_hkt_gauge" and "t_hkt_time" from flash data and textures the caller keeps.
  void LoadGauge(FlashSlots& flash, const void* data, size_t size, Kt2ResourceFile* textures);
  void LoadTime(FlashSlots& flash, const void* data, size_t size, Kt2ResourceFile* textures);
  void Setup(uint32_t warning_time);
  void Step(FlashSlots& flash);
  void Show(FlashSlots& flash, uint32_t time_left, const ImaginationGauges& gauges);
  void TimerIn(FlashSlots& flash);
  void TimerOut(FlashSlots& flash);
  void SetTime(FlashSlots& flash, uint32_t time_left);
  void Update(FlashSlots& flash, const ImaginationGauges& gauges);
  void Release();
  // The players given back (the game's end).
  void Destroy(FlashSlots& flash);
  bool IsIdle() const { return load_state_ == kIdle; }

  int32_t GetLoadState() const { return load_state_; }
  int32_t GetVoiceState() const { return voice_state_; }
  int32_t GetConcentrationState() const { return concentration_state_; }
  int32_t GetTimerState() const { return timer_state_; }
  int32_t GetGaugeSlot() const { return gauge_slot_; }
  int32_t GetTimeSlot() const { return time_slot_; }
  uint32_t GetTimeShown() const { return time_shown_; }
  float GetShownVoice() const { return shown_voice_; }
  float GetShownConcentration() const { return shown_concentration_; }

 private:
  static bool _Settled(FlashSlots& flash, int32_t slot);
  void _DrawGauges(FlashSlots& flash);
  void _DrawTime(FlashSlots& flash);
  bool _Red() const { return time_shown_ < warning_time_; }

  int32_t load_state_ = kIdle;
  int32_t voice_state_ = kOff;
  int32_t concentration_state_ = kOff;
  int32_t timer_state_ = kTimerOff;
  int32_t gauge_slot_ = -1;
  int32_t time_slot_ = -1;
  uint32_t warning_time_ = 0;
  uint32_t time_shown_ = 0;
  float shown_voice_ = 0.0f;
  float shown_concentration_ = 0.0f;
  int32_t voice_level_ = 0;
  int32_t concentration_level_ = 0;
};
