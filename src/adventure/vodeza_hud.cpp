#include "adventure/vodeza_hud.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "adventure/vodeza_host.h"
#include "flash/flash_slots.h"
#include "kernel/log.h"
#include "kernel/string_hash.h"
#include "media/bgm_visualizer_source.h"

namespace {

struct Package {
  const char* path;  // null: a copy of bar 0
  int32_t priority;
  int32_t sprite_labels;
  bool clip_mask;
};
constexpr Package kPackages[VodezaHud::kFlashes] = {
    {"flash/vodeza/vodeza_bgm_base_%s.ktc", 4000, 0, true},
    {"flash/vodeza/vodeza_bgm.ktc", 4100, 10, true},
    {"flash/vodeza/vodeza_visualiser.ktc", 4050, 0, true},
    {nullptr, 4050, 0, false}, {nullptr, 4050, 0, false}, {nullptr, 4050, 0, false}, {nullptr, 4050, 0, false},
    {nullptr, 4050, 0, false}, {nullptr, 4050, 0, false}, {nullptr, 4050, 0, false},
    {"flash/vodeza/vodeza_drink.ktc", 4000, 0, true},
    {"flash/vodeza/vodeza_date_ticket.ktc", 4000, 3, true},
    {"flash/adv/adv_casino_coin.ktc", 4000, 9, true},
};
constexpr const char* kCopyName = "VISUALISER0_COPY";
// The bars' fan over the music panel: x, y and rotation in degrees.
constexpr float kBarPlaces[VodezaHud::kBars][3] = {{139, 195, -30}, {156, 185, -22}, {174, 177, -14}, {193, 172, -5},
                                                   {213, 170, 5},    {233, 172, 14},  {252, 177, 22},  {270, 185, 30}};
constexpr int32_t kLastBar = VodezaHud::kBar0 + VodezaHud::kBars - 1;
constexpr int32_t kStars = 10;
constexpr int32_t kCoinDigits = 9;
constexpr int32_t kTicketLine = 12;
constexpr float kRise = 0.15f;
constexpr float kFramesPerLevel = 60.0f;
constexpr char16_t kTitleTag[] = u"<CLT=cltNORMAL>";

bool Is(const char* label, const char* name) { return label != nullptr && std::strcmp(label, name) == 0; }
bool IsBar(int32_t i) { return i >= VodezaHud::kBar0 && i <= kLastBar; }

}  // namespace

void VodezaHud::_Play(int32_t i, const char* label) {
  if (slots_[i] >= 0) flash_.GotoLabelName(slots_[i], label, 1);
}

void VodezaHud::_ShowStars(bool on) {
  char part[24];
  for (int32_t k = 0; k < kStars; ++k) {
    std::snprintf(part, sizeof(part), "p_night_star_%03d", k);
    flash_.SetChildVisible(slots_[kPanel], part, on ? 1 : 0);
  }
}

void VodezaHud::PlayPart(int32_t part, const char* label) {
  const bool in = Is(label, "fl_in"), out = Is(label, "fl_out");
  if (part == kCoin) {
    if (states_[kCoin] < kReady || label == nullptr) return;
    _Play(kCoin, label);
    if (in) states_[kCoin] = kShown;
    if (out) states_[kCoin] = kStopping;
    return;
  }
  if (part == kTicket || part == kDrink) {
    if (states_[part] < kReady) return;
    int32_t& shown = part == kTicket ? tickets_shown_ : drinks_shown_;
    if (in && host_.GetItemCount(part == kTicket ? "item141" : "item142") > 0) {
      if (part == kTicket) tickets_ = host_.GetItemCount("item141");
      shown = 1;
      states_[part] = kShown;
      _Play(part, "fl_in");
    } else if (out && shown != 0) {
      _Play(part, "fl_out");
      shown = 0;
      states_[part] = kClosing;
    }
    return;
  }
  if (in) {
    show_counter_ = 1;
    for (int32_t i : {kBase, kPanel}) {
      if (states_[i] < kReady) continue;
      _Play(i, "fl_in");
      states_[i] = kShown;
    }
    for (int32_t i = kBar0; i <= kLastBar; ++i)
      if (states_[i] >= kReady) states_[i] = kShown;
    _ShowStars(night_cache_ != 0);
  } else if (out) {
    show_counter_ = 0;
    for (int32_t i : {kBase, kPanel}) {
      if (states_[i] < kReady) continue;
      _Play(i, "fl_stop");
      states_[i] = kStopping;
    }
    for (int32_t i = kBar0; i <= kLastBar; ++i)
      if (states_[i] >= kReady) states_[i] = kStopping;
  }
}

void VodezaHud::ShowObservation(int32_t mode) {
  if (mode != 0 && mode != 1) return;
  observation_ = mode == 0 ? 1 : 0;
  _Play(kPanel, mode == 0 ? "fl_kansatu_in" : "fl_kansatu_out");
  _Play(kBase, mode == 0 ? "fl_kansatu_in_nomal" : "fl_kansatu_out_nomal");
}

bool VodezaHud::_AllReady() const {
  for (int32_t state : states_)
    if (state < kReady) return false;
  return true;
}

bool VodezaHud::IsLoaded() const { return _AllReady(); }

void VodezaHud::_SetUp(int32_t i) {
  const int32_t slot = slots_[i];
  const Package& p = kPackages[i];
  flash_.SetPriority(slot, p.priority);
  if (p.sprite_labels > 0) flash_.ReserveSpriteLabels(slot, p.sprite_labels);
  if (i == kPanel || i == kTicket) flash_.CreateTextDictionary(slot, 1);
  if (i == kPanel) flash_.SetDictionaryText(slot, KtStringHash("vodeza_bgmtitle"), nullptr);
  if (i == kTicket) flash_.SetDictionaryText(slot, KtStringHash("vodeza_ticket"), host_.GetAdventureText(kTicketLine));
  if (IsBar(i)) {
    const float* place = kBarPlaces[i - kBar0];
    flash_.SetPosition(slot, place[0], place[1]);
    flash_.SetRotation(slot, place[2]);
  }
  if (p.clip_mask) flash_.SetClipMaskMode(slot, 1);
  flash_.SetActive(slot, 0);
  active_[i] = 0;
}

void VodezaHud::_StepSlot(int32_t i) {
  switch (states_[i]) {
    case kToLoad:
      if (kPackages[i].path == nullptr) {
        states_[i] = kWaitBar0;
        return;
      }
      {
        char path[128];
        std::snprintf(path, sizeof(path), kPackages[i].path, host_.GetLanguageWord());
        slots_[i] = flash_.Load(path, kLoadGroup, -1);
      }
      states_[i] = kLoading;
      [[fallthrough]];
    case kLoading:
    case kCopyLoading:
      if (slots_[i] < 0 || flash_.IsFailed(slots_[i])) {
        // A part without its picture: the display goes on without it.
        KtLog(KtLogLevel::kError, "date HUD: flash %d cannot load; not drawn", i);
        flash_.Release(slots_[i]);
        slots_[i] = -1;
        states_[i] = kReady;
      } else if (flash_.IsLoaded(slots_[i])) {
        _SetUp(i);
        states_[i] = kReady;
      }
      return;
    case kWaitBar0:
      if (states_[kBar0] < kReady) return;
      slots_[i] = slots_[kBar0] >= 0 ? flash_.CreateInstance(slots_[kBar0], kCopyName, -1) : -1;
      states_[i] = kCopyLoading;
      return;
    case kShown:
      if (i == kPanel) _StepTitle();
      if (IsBar(i)) _StepBar(i);
      return;
    case kStopping:
      if (IsBar(i)) {
        flash_.GotoFrame(slots_[i], 0, 1);
        bar_started_[i - kBar0] = 0;
        states_[i] = kReady;
        return;
      }
      [[fallthrough]];
    case kClosing:
      if (flash_.IsPlayEnd(slots_[i])) states_[i] = kReady;
      return;
    default:
      return;
  }
}

void VodezaHud::_StepTitle() {
  const int32_t number = host_.GetMusicTitle();
  if (number == title_number_ && observation_ == observation_cache_) return;
  title_number_ = number;
  observation_cache_ = observation_;
  const char16_t* line = number >= 0 ? host_.GetBgmText(number) : nullptr;
  int32_t n = 0;
  if (line != nullptr && observation_ != 0)
    for (const char16_t* c = kTitleTag; *c != u'\0'; ++c) title_[n++] = *c;
  for (int32_t k = 0; line != nullptr && line[k] != u'\0' && n < kTitleUnits - 1; ++k) title_[n++] = line[k];
  title_[n] = u'\0';
  flash_.SetDictionaryText(slots_[kPanel], KtStringHash("vodeza_bgmtitle"), line != nullptr ? title_ : nullptr);
}

void VodezaHud::_StepBar(int32_t i) {
  const int32_t bar = i - kBar0;
  if (show_counter_ >= kStillFrames) {
    if (bar_started_[bar] == 0) {
      _Play(i, "fl_in");
      bar_started_[bar] = 1;
    } else {
      flash_.GotoFrame(slots_[i], static_cast<int32_t>(levels_[bar] * kFramesPerLevel), 0);
    }
  } else if (bar_started_[bar] != 0) {
    flash_.GotoFrame(slots_[i], 0, 1);
    bar_started_[bar] = 0;
  }
}

void VodezaHud::_UpdateBars() {
  if (states_[kLastBar] < kReady || show_counter_ == 0) return;
  show_counter_ = std::min(show_counter_ + 1, kStillFrames);
  music_.GetBgmVisualizer(targets_);
  for (int32_t b = 0; b < kBars; ++b) {
    if (levels_[b] < targets_[b]) {
      levels_[b] = std::min(levels_[b] + kRise, 1.0f);
    } else if (levels_[b] > targets_[b]) {
      levels_[b] = std::max(levels_[b] - levels_[b] / 10.0f, 0.0f);
    }
  }
}

void VodezaHud::_UpdateCoins() {
  if (states_[kCoin] < kShown) return;
  int64_t coins = std::max<int64_t>(host_.GetCasinoCoins(), 0);
  char part[16];
  for (int32_t k = 0; k < kCoinDigits; ++k, coins /= 10) {
    std::snprintf(part, sizeof(part), "p_coin_no_%d", k);
    flash_.SetChildTextureIndex(slots_[kCoin], part, static_cast<int32_t>(coins % 10) + 2);
  }
}

void VodezaHud::_UpdateCounters() {
  if (states_[kPanel] >= kReady) _ShowStars(host_.GetNightFlag() != 0);
  tickets_ = std::clamp(host_.GetItemCount("item141"), 0, 999);
  const int32_t digits[3] = {tickets_ % 10, tickets_ / 10 % 10, tickets_ / 100};
  char picture[16];
  for (int32_t k = 0; k < 3; ++k) {
    char part[8];
    std::snprintf(part, sizeof(part), "p_0%d", k);
    std::snprintf(picture, sizeof(picture), "suuzi_0%d.png", digits[k]);
    flash_.SetChildTextureByName(slots_[kTicket], part, picture);
  }
}

void VodezaHud::_UpdateNightTextures() {
  const int32_t night = host_.GetNightFlag();
  if (night == night_cache_) return;
  night_cache_ = night;
  const bool dark = night != 0;
  flash_.SetTextureItem(slots_[kBase], 2, dark ? 3 : 2);
  flash_.SetTextureItem(slots_[kPanel], 1, dark ? 2 : 1);
  flash_.SetTextureItem(slots_[kPanel], 3, dark ? 4 : 3);
  for (int32_t i = kBar0; i <= kLastBar; ++i)
    if (slots_[i] >= 0) flash_.SetTextureFrom(slots_[i], 0, slots_[kBar0], dark ? 1 : 0);
}

void VodezaHud::Update() {
  _UpdateBars();
  _UpdateCoins();
  for (int32_t i = 0; i < kFlashes; ++i) _StepSlot(i);
  if (!_AllReady()) return;
  _UpdateCounters();
  _UpdateNightTextures();
  const bool hidden = host_.IsWindowHidden();
  for (int32_t i = 0; i < kFlashes; ++i) {
    const int32_t active = states_[i] >= kShown && !hidden ? 1 : 0;
    if (slots_[i] < 0 || active == active_[i]) continue;
    flash_.SetActive(slots_[i], active);
    active_[i] = active;
  }
}

void VodezaHud::Release() {
  // The bars' copies go before the flash they copy.
  for (int32_t i = kFlashes - 1; i >= 0; --i) {
    if (slots_[i] >= 0) flash_.Release(slots_[i]);
    slots_[i] = -1;
    states_[i] = kToLoad;
    active_[i] = -1;
  }
}
