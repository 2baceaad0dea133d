#include "trial_minigames/imagination_status_hud.h"

#include <cstdio>
#include <initializer_list>

#include "flash/flash_slots.h"
#include "kernel/string_hash.h"

namespace {

constexpr uint32_t kLabelStop = KtStringHash("fl_stop");
constexpr uint32_t kLabelIn = KtStringHash("fl_in");
constexpr uint32_t kLabelOut = KtStringHash("fl_out");
constexpr uint32_t kLabelWait = KtStringHash("fl_wait");
constexpr uint32_t kLabelRedIn = KtStringHash("fl_rd_in");
constexpr uint32_t kLabelRedWait = KtStringHash("fl_rd_wait");
constexpr uint32_t kLabelRedOut = KtStringHash("fl_rd_out");

constexpr int32_t kLayer = -1;
constexpr int32_t kPriority = 100;
constexpr int32_t kGaugeOverrides = 11;
constexpr int32_t kTimeOverrides = 7;
constexpr float kVoiceSlide = 1.0f / 120.0f;

// The gauge's parts and their texture items by level 0 / 1 / 2, in the order they are set.
struct LevelPart {
  const char* part;
  bool voice;  // by the voice level, else the concentration level
  int32_t items[3];
};
constexpr LevelPart kLevelParts[] = {
    {"p_mask_star", false, {4, 3, 5}},         {"p_mask_heart", true, {4, 3, 5}},
    {"p_st_anime", false, {1, 0, 2}},          {"p_damage", true, {12, 11, 13}},
    {"_a_t_hkt_gauge_star", false, {1, 0, 2}}, {"_a_t_hkt_gauge_heart", true, {9, 8, 10}},
    {"p_ht_base", true, {12, 11, 13}},         {"p_st_base", false, {12, 11, 13}},
};

int32_t Level(int32_t level) { return level >= 0 && level <= 2 ? level : 0; }

void Goto(FlashSlots& flash, int32_t slot, uint32_t label) {
  if (slot != -1) flash.GotoLabel(slot, label, 1);
}

void ShowPart(FlashSlots& flash, int32_t slot, const char* part, bool shown) {
  if (slot != -1) flash.SetChildVisible(slot, part, shown ? 1 : 0);
}

}  // namespace

float ImaginationGaugeFraction(uint32_t value, uint32_t maximum) {
  return maximum == 0 ? 0.0f : float(value) / float(maximum);
}

void ImaginationTimeDigits(uint32_t frames, uint32_t digits[7]) {
  uint32_t m = frames * 1000u / 60u;
  static constexpr uint32_t kDivisors[7] = {10, 10, 10, 10, 6, 10, 6};  // from part 6 down to 0
  for (int32_t i = 0; i < 7; ++i) {
    digits[6 - i] = m % kDivisors[i];
    m /= kDivisors[i];
  }
}

float ImaginationMaskTravel(int32_t level) {
  static constexpr float kTravel[3] = {398.0f, 448.0f, 498.0f};
  return kTravel[Level(level)];
}

void ImaginationStatusHud::LoadGauge(FlashSlots& flash, const void* data, size_t size, Kt2ResourceFile* textures) {
  gauge_slot_ = flash.LoadFromMemory(data, size, textures, nullptr, 0, nullptr, -1);
}

void ImaginationStatusHud::LoadTime(FlashSlots& flash, const void* data, size_t size, Kt2ResourceFile* textures) {
  time_slot_ = flash.LoadFromMemory(data, size, textures, nullptr, 0, nullptr, -1);
}

void ImaginationStatusHud::Setup(uint32_t warning_time) {
  load_state_ = kSetUp;
  voice_state_ = concentration_state_ = kOff;
  timer_state_ = kTimerOff;
  time_shown_ = 0;
  shown_voice_ = shown_concentration_ = 0.0f;
  warning_time_ = warning_time;
}

void ImaginationStatusHud::Step(FlashSlots& flash) {
  switch (load_state_) {
    case kSetUp:
      load_state_ = kLoading;
      break;
    case kLoading: {
      // A slot that failed or was never had (-1) does not hold the display up.
      if (!_Settled(flash, gauge_slot_) || !_Settled(flash, time_slot_)) break;
      const struct {
        int32_t slot, overrides;
      } players[] = {{gauge_slot_, kGaugeOverrides}, {time_slot_, kTimeOverrides}};
      for (const auto& p : players) {
        flash.SetLayer(p.slot, kLayer);
        flash.SetPriority(p.slot, kPriority);
        flash.ReserveSpriteLabels(p.slot, p.overrides);
      }
      load_state_ = kLoaded;
      break;
    }
    case kLoaded:
      load_state_ = kIdle;
      break;
    case kShow:
      load_state_ = kShown;
      break;
    case kRelease:
      Destroy(flash);
      load_state_ = kIdle;
      break;
    default:
      break;
  }
}

void ImaginationStatusHud::Show(FlashSlots& flash, uint32_t time_left, const ImaginationGauges& gauges) {
  load_state_ = kShow;
  voice_state_ = concentration_state_ = kSteady;
  voice_level_ = Level(gauges.voice_level);
  concentration_level_ = Level(gauges.concentration_level);
  Goto(flash, gauge_slot_, kLabelWait);
  for (const char* part : {"_a_skill", "p_damage", "p_damage_ico"}) ShowPart(flash, gauge_slot_, part, false);
  if (gauge_slot_ != -1) {
    for (const LevelPart& p : kLevelParts) {
      const int32_t level = p.voice ? voice_level_ : concentration_level_;
      flash.SetChildTextureItem(gauge_slot_, p.part, gauge_slot_, p.items[level]);
    }
  }
  time_shown_ = time_left;
  shown_voice_ = ImaginationGaugeFraction(gauges.voice, gauges.voice_max);
  shown_concentration_ = ImaginationGaugeFraction(gauges.concentration, gauges.concentration_max);
  _DrawGauges(flash);
}

void ImaginationStatusHud::TimerIn(FlashSlots& flash) {
  Goto(flash, time_slot_, _Red() ? kLabelRedIn : kLabelIn);
  _DrawTime(flash);
  timer_state_ = kTimerIn;
}

void ImaginationStatusHud::TimerOut(FlashSlots& flash) {
  Goto(flash, time_slot_, _Red() ? kLabelRedOut : kLabelOut);
  timer_state_ = kTimerOut;
}

void ImaginationStatusHud::SetTime(FlashSlots& flash, uint32_t time_left) {
  if (timer_state_ == kTimerRunning) {
    if (time_shown_ >= warning_time_ && time_left < warning_time_) Goto(flash, time_slot_, kLabelRedWait);
    if (time_shown_ < warning_time_ && time_left >= warning_time_) Goto(flash, time_slot_, kLabelWait);
  }
  time_shown_ = time_left;
}

void ImaginationStatusHud::Update(FlashSlots& flash, const ImaginationGauges& gauges) {
  const float voice = ImaginationGaugeFraction(gauges.voice, gauges.voice_max);
  if (voice_state_ == kSteady) {
    if (shown_voice_ > voice) {
      ShowPart(flash, gauge_slot_, "p_damage", true);
      ShowPart(flash, gauge_slot_, "p_damage_ico", true);
      voice_state_ = kFalling;
    } else {
      shown_voice_ = voice;
    }
  } else if (voice_state_ == kFalling) {
    shown_voice_ -= kVoiceSlide;
    if (shown_voice_ <= voice) {
      ShowPart(flash, gauge_slot_, "p_damage", false);
      ShowPart(flash, gauge_slot_, "p_damage_ico", false);
      voice_state_ = kSteady;
      shown_voice_ = voice;
    }
  }
  const float concentration = ImaginationGaugeFraction(gauges.concentration, gauges.concentration_max);
  if (concentration_state_ == kSteady) {
    if (shown_concentration_ > concentration) {
      ShowPart(flash, gauge_slot_, "_a_skill", true);
      concentration_state_ = kFalling;
    }
    shown_concentration_ = concentration;
  } else if (concentration_state_ == kFalling) {
    if (shown_concentration_ <= concentration) {
      ShowPart(flash, gauge_slot_, "_a_skill", false);
      concentration_state_ = kSteady;
    }
    shown_concentration_ = concentration;
  }
  if (voice_state_ != kOff && concentration_state_ != kOff) _DrawGauges(flash);

  switch (timer_state_) {
    case kTimerIn:
      if (time_slot_ == -1 || flash.IsPlayEnd(time_slot_)) {
        Goto(flash, time_slot_, _Red() ? kLabelRedWait : kLabelWait);
        timer_state_ = kTimerRunning;
      }
      break;
    case kTimerRunning:
      _DrawTime(flash);
      break;
    case kTimerOut:
      if (time_slot_ == -1 || flash.IsPlayEnd(time_slot_)) {
        Goto(flash, time_slot_, kLabelStop);
        timer_state_ = kTimerOff;
      }
      break;
    default:
      break;
  }
}

void ImaginationStatusHud::Release() {
  load_state_ = kRelease;
  voice_state_ = concentration_state_ = kOff;
}

void ImaginationStatusHud::Destroy(FlashSlots& flash) {
  for (int32_t* slot : {&gauge_slot_, &time_slot_}) {
    if (*slot != -1) flash.Release(*slot);
    *slot = -1;
  }
}

void ImaginationStatusHud::_DrawGauges(FlashSlots& flash) {
  if (gauge_slot_ == -1) return;
  flash.SetChildPosition(gauge_slot_, "p_mask_heart", ImaginationMaskTravel(voice_level_) * (1.0f - shown_voice_), 0.0f);
  flash.SetChildPosition(gauge_slot_, "p_mask_star",
                         ImaginationMaskTravel(concentration_level_) * (1.0f - shown_concentration_), 0.0f);
}

void ImaginationStatusHud::_DrawTime(FlashSlots& flash) {
  if (time_slot_ == -1) return;
  uint32_t digits[7];
  ImaginationTimeDigits(time_shown_, digits);
  for (int32_t part = 6; part >= 0; --part) {
    char name[24];
    std::snprintf(name, sizeof(name), "_a_t_time_num_%03d", part);
    flash.SetChildTextureItem(time_slot_, name, time_slot_, int32_t(digits[part]));
  }
}

bool ImaginationStatusHud::_Settled(FlashSlots& flash, int32_t slot) {
  return slot == -1 || flash.IsLoaded(slot) || flash.IsFailed(slot);
}
