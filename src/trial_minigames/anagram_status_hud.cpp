#include "trial_minigames/anagram_status_hud.h"

#include <cstdio>

#include "flash/flash_slots.h"
#include "kernel/string_hash.h"
#include "trial_minigames/anagram_part_cycle.h"

namespace {

constexpr uint32_t kLabelStop = KtStringHash("fl_stop");
constexpr uint32_t kLabelIn = KtStringHash("fl_in");
constexpr uint32_t kLabelOut = KtStringHash("fl_out");
constexpr uint32_t kLabelWait = KtStringHash("fl_wait");
constexpr uint32_t kLabelDecrease = KtStringHash("fl_decrease");
constexpr uint32_t kLabelWarnIn = KtStringHash("fl_rd_in");
constexpr uint32_t kLabelWarnWait = KtStringHash("fl_rd_wait");
constexpr uint32_t kLabelWarnOut = KtStringHash("fl_rd_out");

void Goto(FlashSlots& flash, int32_t slot, uint32_t label) {
  if (slot != -1) flash.GotoLabel(slot, label, 1);
}

}  // namespace

AnagramGaugeSegments AnagramComputeSegments(uint32_t segments, uint32_t value, uint32_t maximum) {
  if (maximum == 0) return {};
  if (value > maximum) value = maximum;
  const uint64_t scaled = uint64_t(segments) * value;
  return {uint32_t(scaled / maximum), (scaled % maximum) >= segments / 4 ? 1u : 0u};
}

void AnagramClockDigits(uint32_t frames, uint32_t digits[7]) {
  uint32_t value = uint32_t(uint64_t(frames) * 1000 / 60);
  static constexpr struct {
    int part;
    uint32_t base;
  } kOrder[] = {{6, 10}, {5, 10}, {4, 10}, {3, 10}, {2, 6}, {1, 10}, {0, 6}};
  for (const auto& o : kOrder) {
    digits[o.part] = value % o.base;
    value /= o.base;
  }
}

void AnagramStatusHud::Load(FlashSlots& flash, int32_t player, const void* data, size_t size,
                            Kt2ResourceFile* textures) {
  if (player < 0 || player >= kPlayers) return;
  slots_[player] = flash.LoadFromMemory(data, size, textures, nullptr, 0, nullptr, -1);
}

void AnagramStatusHud::Setup(uint32_t warning_time, int32_t voice_level, int32_t concentration_level) {
  state_ = kSetUp;
  warning_time_ = warning_time;
  time_shown_ = 0;
  gauge_[0] = Gauge{};
  gauge_[1] = Gauge{};
  gauge_[0].segments = SegmentsForLevel(voice_level);
  gauge_[1].segments = SegmentsForLevel(concentration_level);
}

void AnagramStatusHud::Step(FlashSlots& flash) {
  const AnagramPartWork work = AnagramStepPartCycle(&state_);
  if (work == AnagramPartWork::kRelease) Destroy(flash);
  if (work != AnagramPartWork::kPlaceWhenLoaded) return;
  // A player that could not be had draws nothing; it must not hold the game.
  for (int32_t slot : slots_) {
    if (slot != -1 && !flash.IsLoaded(slot) && !flash.IsFailed(slot)) return;
  }
  static constexpr int32_t kPriority[kPlayers] = {100, 105, 105, 100};
  static constexpr int32_t kLabels[kPlayers] = {0, 30, 30, 7};
  for (int32_t p = 0; p < kPlayers; ++p) {
    flash.SetLayer(slots_[p], -1);
    flash.SetPriority(slots_[p], kPriority[p]);
    if (kLabels[p] > 0) flash.ReserveSpriteLabels(slots_[p], kLabels[p]);
  }
  state_ = kPlaced;
}

void AnagramStatusHud::_Draw(FlashSlots& flash, int32_t player, Gauge& gauge, AnagramGaugeSegments now) {
  const int32_t slot = slots_[player];
  // The segments lost since the last drawing show their decrease marks.
  const uint32_t lost_to = gauge.shown.filled + gauge.shown.partial;
  char name[24];
  for (uint32_t k = 0; k < gauge.segments && slot != -1; ++k) {
    std::snprintf(name, sizeof(name), "p_%02u", k);
    flash.SetChildVisible(slot, name, k < now.filled ? 1 : 0);
    std::snprintf(name, sizeof(name), "p_act_%02u", k);
    flash.SetChildVisible(slot, name, now.partial != 0 && k == now.filled ? 1 : 0);
    std::snprintf(name, sizeof(name), "p_de_%02u", k);
    flash.SetChildVisible(slot, name, k >= now.filled + now.partial && k < lost_to ? 1 : 0);
  }
  gauge.shown = now;
}

void AnagramStatusHud::Show(FlashSlots& flash, uint32_t time, const AnagramGauges& gauges) {
  state_ = kShowRequested;
  for (int32_t g = 0; g < 2; ++g) {
    gauge_[g].state = 1;
    gauge_[g].shown = {gauge_[g].segments, 0};
  }
  Goto(flash, slots_[kBase], kLabelIn);
  Goto(flash, slots_[kHearts], kLabelIn);
  Goto(flash, slots_[kStars], kLabelIn);
  _Draw(flash, kHearts, gauge_[0], AnagramComputeSegments(gauge_[0].segments, gauges.voice, gauges.voice_max));
  _Draw(flash, kStars, gauge_[1],
        AnagramComputeSegments(gauge_[1].segments, gauges.concentration, gauges.concentration_max));
  time_shown_ = time;
}

void AnagramStatusHud::TimerIn(FlashSlots& flash) {
  Goto(flash, slots_[kClock], _Below() ? kLabelWarnIn : kLabelIn);
  _DrawDigits(flash);
  clock_state_ = 1;
}

void AnagramStatusHud::TimerOut(FlashSlots& flash) {
  Goto(flash, slots_[kClock], _Below() ? kLabelWarnOut : kLabelOut);
  clock_state_ = 3;
}

void AnagramStatusHud::SetTime(FlashSlots& flash, uint32_t frames) {
  if (clock_state_ == 2) {
    const bool below_now = frames < warning_time_;
    if (!_Below() && below_now) Goto(flash, slots_[kClock], kLabelWarnWait);
    if (_Below() && !below_now) Goto(flash, slots_[kClock], kLabelWait);
  }
  time_shown_ = frames;
}

void AnagramStatusHud::_DrawDigits(FlashSlots& flash) {
  const int32_t slot = slots_[kClock];
  if (slot == -1) return;
  uint32_t digits[7];
  AnagramClockDigits(time_shown_, digits);
  char name[24];
  for (int32_t part = 0; part < 7; ++part) {
    std::snprintf(name, sizeof(name), "_a_t_time_num_%03d", part);
    flash.SetChildTextureIndex(slot, name, int32_t(digits[part] + 1));
  }
}

void AnagramStatusHud::_UpdateGauge(FlashSlots& flash, int32_t player, Gauge& gauge, uint32_t value,
                                    uint32_t maximum) {
  const AnagramGaugeSegments now = AnagramComputeSegments(gauge.segments, value, maximum);
  if (gauge.state == 1) {
    if (now.filled == gauge.shown.filled && now.partial == gauge.shown.partial) return;
    if (now.filled + now.partial < gauge.shown.filled + gauge.shown.partial) {
      Goto(flash, slots_[player], kLabelDecrease);
      _Draw(flash, player, gauge, now);
      gauge.state = 2;
      return;
    }
    _Draw(flash, player, gauge, now);  // a refill only redraws
  } else if (gauge.state == 2) {
    if (slots_[player] != -1 && !flash.IsPlayEnd(slots_[player])) return;
    Goto(flash, slots_[player], kLabelWait);
    gauge.state = 1;
    _Draw(flash, player, gauge, now);  // the decrease marks vanish
  }
}

void AnagramStatusHud::Update(FlashSlots& flash, const AnagramGauges& gauges) {
  const int32_t clock = slots_[kClock];
  if (clock_state_ == 1) {
    if (clock == -1 || flash.IsPlayEnd(clock)) {
      Goto(flash, clock, _Below() ? kLabelWarnWait : kLabelWait);
      clock_state_ = 2;
    }
  } else if (clock_state_ == 2) {
    _DrawDigits(flash);
  } else if (clock_state_ == 3) {
    if (clock == -1 || flash.IsPlayEnd(clock)) {
      Goto(flash, clock, kLabelStop);
      clock_state_ = 0;
    }
  }
  _UpdateGauge(flash, kHearts, gauge_[0], gauges.voice, gauges.voice_max);
  _UpdateGauge(flash, kStars, gauge_[1], gauges.concentration, gauges.concentration_max);
}

void AnagramStatusHud::Release() {
  state_ = kReleasing;
  gauge_[0].state = gauge_[1].state = 0;
}

void AnagramStatusHud::Destroy(FlashSlots& flash) {
  for (int32_t& slot : slots_) {
    if (slot != -1) flash.Release(slot);
    slot = -1;
  }
}
