#include "adventure/adv_status_displays.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "flash/flash_slots.h"
#include "kernel/log.h"
#include "kernel/string_hash.h"
#include "text/game_font_manager.h"

namespace {

struct SlotInfo {
  const char* package;  // "%s": the language word
  int32_t priority;
};

constexpr SlotInfo kSlots[AdvStatusDisplays::kSlotCount] = {
    {"flash/adv/adv_bgm_base.ktc", 4000},          {"flash/adv/adv_bgm_%s.ktc", 4100},
    {"flash/adv/adv_chapter_level_%s.ktc", 4100},  {"flash/adv/adv_visualiser.ktc", 4050},
    {nullptr, 4050},                               {nullptr, 4050},
    {nullptr, 4050},                               {nullptr, 4050},
    {nullptr, 4050},                               {nullptr, 4050},
    {nullptr, 4050},                               {"flash/adv/adv_reaction_voice_%s.ktc", 4500},
    {"flash/adv/adv_reaction_voice_icon.ktc", 4510}, {"flash/adv/adv_levelup_%s.ktc", 4100},
    {"flash/adv/adv_casino_coin.ktc", 4000},
};

constexpr float kBarPlace[AdvStatusDisplays::kBars][3] = {
    {139, 195, -30}, {156, 185, -22}, {174, 177, -14}, {193, 172, -5},
    {213, 170, 5},   {233, 172, 14},  {252, 177, 22},  {270, 185, 30},
};

constexpr uint32_t kTitleKey = KtStringHash("ADV_BGMtitle");
constexpr uint32_t kLevelKey = KtStringHash("MESSAGE_WHITE");
constexpr uint32_t kReactionKey = KtStringHash("reactionvoice");
constexpr int32_t kVisualiserFull = 30;

bool IsBar(int32_t i) { return i >= AdvStatusDisplays::kBar0 && i <= AdvStatusDisplays::kBarLast; }

bool Is(const char* label, const char* word) { return label != nullptr && std::strcmp(label, word) == 0; }

// Copies a UTF-16 text after an optional ASCII prefix, cut to the capacity.
void CopyText(char16_t* out, int32_t capacity, const char* prefix, const char16_t* text) {
  int32_t n = 0;
  for (; prefix != nullptr && *prefix != '\0' && n < capacity - 1; ++prefix) out[n++] = static_cast<char16_t>(*prefix);
  for (; text != nullptr && *text != 0 && n < capacity - 1; ++text) out[n++] = *text;
  out[n] = 0;
}

}  // namespace

AdvStatusDisplays::AdvStatusDisplays(FlashSlots& flash, AdvStatusStory& story, BgmVisualizerSource& music)
    : flash_(flash), story_(story), music_(music) {
  for (int32_t i = 0; i < kSlotCount; ++i) {
    slots_[i] = -1;
    active_[i] = -1;
  }
}

AdvStatusDisplays::~AdvStatusDisplays() { Release(); }

void AdvStatusDisplays::Release() {
  // The copies go before the bar whose package they play.
  for (int32_t i = kSlotCount - 1; i >= 0; --i) {
    if (slots_[i] < 0) continue;
    if (i == kBgmTitle) flash_.RemoveDictionaryText(slots_[i], kTitleKey);
    if (i == kChapterLevel) flash_.RemoveDictionaryText(slots_[i], kLevelKey);
    if (i == kReaction) flash_.RemoveDictionaryText(slots_[i], kReactionKey);
    flash_.Release(slots_[i]);
    slots_[i] = -1;
  }
}

void AdvStatusDisplays::_Play(int32_t i, const char* label) {
  if (slots_[i] >= 0) flash_.GotoLabelName(slots_[i], label, 1);
}

void AdvStatusDisplays::_Active(int32_t i, bool on) {
  if (slots_[i] < 0 || active_[i] == (on ? 1 : 0)) return;
  active_[i] = on ? 1 : 0;
  flash_.SetActive(slots_[i], on ? 1 : 0);
}

void AdvStatusDisplays::_Load(int32_t i) {
  char path[256];
  std::snprintf(path, sizeof(path), kSlots[i].package, story_.LanguageWord());
  slots_[i] = flash_.Load(path, 5, -1);
  if (slots_[i] < 0) {
    KtLog(KtLogLevel::kWarning, "status displays: %s refused; shown without it", path);
    states_[i] = kReady;
    return;
  }
  states_[i] = kLoading;
}

void AdvStatusDisplays::_Setup(int32_t i) {
  const int32_t s = slots_[i];
  flash_.SetPriority(s, kSlots[i].priority);
  switch (i) {
    case kBgmTitle:
      flash_.ReserveSpriteLabels(s, 1);
      flash_.CreateTextDictionary(s, 1);
      flash_.SetDictionaryText(s, kTitleKey, u"");
      break;
    case kChapterLevel:
      flash_.ReserveSpriteLabels(s, 8);
      flash_.CreateTextDictionary(s, 1);
      flash_.SetDictionaryText(s, kLevelKey, story_.Text("CharacterName", 5));
      flash_.SetClipMaskMode(s, 1);
      gauge_width_ = 0.0f;
      break;
    case kReaction:
      flash_.CreateTextDictionary(s, 1);
      flash_.SetDictionaryText(s, kReactionKey, story_.Text("CharacterName", 7));
      break;
    case kReactionIcon:
      flash_.SetPosition(s, 1580.0f, 510.0f);
      break;
    case kCoins:
      flash_.ReserveSpriteLabels(s, 9);
      break;
    default:
      break;
  }
  if (IsBar(i)) {
    const float* place = kBarPlace[i - kBar0];
    flash_.SetPosition(s, place[0], place[1]);
    flash_.SetRotation(s, place[2]);
    if (i != kBar0) flash_.SetPlaySpeed(s, 0.0f);
  }
  _Active(i, false);
  states_[i] = kReady;
}

void AdvStatusDisplays::ShowDisplay(int32_t group, const char* label) {
  if (label == nullptr) return;
  const bool in = Is(label, "fl_in"), out = Is(label, "fl_out");
  if (group == kCoins || group == kReaction || group == kReactionIcon || group == kLevelUp) {
    _Play(group, label);
    if (group != kLevelUp && states_[group] >= kReady) {
      if (in) states_[group] = kShown;
      if (out) states_[group] = kOut;
    }
    _Active(group, true);
    return;
  }
  if (!in && !out) return;
  for (int32_t i = kBgmBase; i <= kBarLast; ++i) {
    if (states_[i] >= kReady) continue;
    // Asked for before its packages are in: shown (or not) once they are.
    music_pending_ = in ? 1 : 2;
    return;
  }
  music_pending_ = 0;
  const bool unnormal = story_.DisplayVariant() == 1;
  if (in) {
    ShowObservationFrame(1);
    visualiser_counter_ = 1;
  } else {
    visualiser_counter_ = 0;
    title_shown_ = -1;
    title_text_[0] = 0;
    if (slots_[kBgmTitle] >= 0) flash_.SetDictionaryText(slots_[kBgmTitle], kTitleKey, u"");
  }
  _Play(kBgmBase, in ? (unnormal ? "fl_in_unnormal" : "fl_in") : (unnormal ? "fl_out_unnormal" : "fl_out"));
  _Play(kBgmTitle, label);
  _Play(kChapterLevel, label);
  for (int32_t i = kBgmBase; i <= kBarLast; ++i) {
    if (states_[i] < kReady) continue;
    states_[i] = in ? kShown : kOut;
    if (in) {
      if (slots_[i] >= 0) flash_.SetVisible(slots_[i], 1);
      _Active(i, true);
    }
    if (IsBar(i)) bar_shown_[i - kBar0] = false;
  }
}

void AdvStatusDisplays::ShowObservationFrame(int32_t leave) {
  const int16_t want = leave == 0 ? 1 : 0;
  refresh_ = true;
  if (observation_ == want) return;  // entered or left once
  observation_ = want;
  const char* frame = leave == 0 ? "fl_kansatu_in" : "fl_kansatu_out";
  const char* base = story_.DisplayVariant() == 0 ? (leave == 0 ? "fl_kansatu_in_nomal" : "fl_kansatu_out_nomal")
                                                  : (leave == 0 ? "fl_kansatu_in_un" : "fl_kansatu_out_un");
  _Play(kBgmTitle, frame);
  _Play(kChapterLevel, frame);
  _Play(kBgmBase, base);
}

bool AdvStatusDisplays::IsAllLoaded() const {
  for (int32_t state : states_)
    if (state < kReady) return false;
  return true;
}

void AdvStatusDisplays::Update(const AdvStatusInput& input, bool message_waiting) {
  float sx = input.stick_x, sy = input.stick_y;
  if (story_.IsStickLocked() || story_.IsUiHidden()) sx = sy = 0.0f;
  _Visualiser();
  _Coins();
  for (int32_t i = 0; i < kSlotCount; ++i) _StepSlot(i, input, message_waiting, sx, sy);
  if (music_pending_ != 0) ShowDisplay(0, music_pending_ == 1 ? "fl_in" : "fl_out");
  if (IsAllLoaded()) _Theme();
  const bool shown = !story_.IsUiHidden();
  for (int32_t i = 0; i < kSlotCount; ++i)
    if (states_[i] > kReady) _Active(i, shown);
}

void AdvStatusDisplays::_StepSlot(int32_t i, const AdvStatusInput& input, bool message_waiting, float sx, float sy) {
  const int32_t s = slots_[i];
  switch (states_[i]) {
    case kRequest:
      if (IsBar(i) && i != kBar0) {
        states_[i] = kCopy;
      } else {
        _Load(i);
      }
      return;
    case kLoading:
    case kCopyLoading:
      _StepLoading(i);
      return;
    case kCopy:
      if (states_[kBar0] < kReady) return;
      if (slots_[kBar0] < 0) {
        states_[i] = kReady;  // no bar to copy
        return;
      }
      slots_[i] = flash_.CreateInstance(slots_[kBar0], "VISUALISER0_COPY", -1);
      states_[i] = slots_[i] >= 0 ? kCopyLoading : kReady;
      return;
    case kReady:
      if (s < 0) return;
      flash_.SetPlaySpeed(s, 1.0f);
      if (i == kLevelUp) _LevelUp();
      if (i == kReaction) _OpenReaction(message_waiting, sx, sy);
      return;
    case kShown:
      if (s >= 0) _StepShown(i, sx, sy, input);
      return;
    case kOut:
      if (s < 0) {
        states_[i] = kReady;
      } else if (IsBar(i)) {
        flash_.GotoFrame(s, 0, 0);
        _Active(i, false);
        states_[i] = kReady;
      } else {
        flash_.SetPlaySpeed(s, story_.SpeedFactor());
        if (flash_.IsPlayEnd(s)) {
          flash_.SetPlaySpeed(s, 1.0f);
          _Active(i, false);
          states_[i] = kReady;
        }
      }
      return;
    default:
      return;
  }
}

void AdvStatusDisplays::_StepLoading(int32_t i) {
  const int32_t s = slots_[i];
  if (flash_.IsFailed(s)) {
    KtLog(KtLogLevel::kWarning, "status displays: slot %d's package failed; shown without it", i);
    flash_.Release(s);
    slots_[i] = -1;
    states_[i] = kReady;
  } else if (flash_.IsLoaded(s)) {
    _Setup(i);
  }
}

void AdvStatusDisplays::_StepShown(int32_t i, float sx, float sy, const AdvStatusInput& input) {
  if (i == kBgmTitle) _Title();
  if (i == kChapterLevel) _Level();
  if (IsBar(i)) _Bar(i);
  if (i == kReaction) _Reaction(sx, sy, input);
  if (i == kLevelUp) _LevelUp();
}

void AdvStatusDisplays::_Visualiser() {
  if (states_[kBarLast] < kReady || visualiser_counter_ == 0) return;
  if (visualiser_counter_ < kVisualiserFull) ++visualiser_counter_;
  music_.GetBgmVisualizer(targets_);
  for (int32_t b = 0; b < kBars; ++b) {
    const float target = targets_[b];
    if (levels_[b] < target) {
      levels_[b] = std::fmin(std::fmin(levels_[b] + 0.15f, target), 1.0f);
    } else {
      levels_[b] = std::fmax(std::fmax(levels_[b] - levels_[b] * 0.1f, target), 0.0f);
    }
  }
}

void AdvStatusDisplays::_Bar(int32_t i) {
  const int32_t b = i - kBar0;
  if (visualiser_counter_ < kVisualiserFull) {
    flash_.GotoFrame(slots_[i], 0, 1);
    bar_shown_[b] = false;
  } else if (!bar_shown_[b]) {
    _Play(i, "fl_in");
    bar_shown_[b] = true;
  } else {
    flash_.GotoFrame(slots_[i], static_cast<int32_t>(levels_[b] * 60.0f), 0);
  }
}

void AdvStatusDisplays::_Coins() {
  if (states_[kCoins] < kReady || slots_[kCoins] < 0) return;
  int64_t coins = story_.CasinoCoins();
  if (coins < 0) coins = 0;
  static constexpr const char* kParts[9] = {"p_coin_no_0", "p_coin_no_1", "p_coin_no_2", "p_coin_no_3", "p_coin_no_4",
                                            "p_coin_no_5", "p_coin_no_6", "p_coin_no_7", "p_coin_no_8"};
  int32_t items[9];
  for (int32_t k = 0; k < 9; ++k, coins /= 10) items[k] = 2 + static_cast<int32_t>(coins % 10);
  flash_.SetChildTextureItems(slots_[kCoins], kParts, slots_[kCoins], items, 9);
}

void AdvStatusDisplays::_Title() {
  const int32_t id = story_.MusicTitleId();
  if (id == title_shown_ && observation_ == observation_applied_) return;
  title_shown_ = id;
  observation_applied_ = observation_;
  if (id < 0) {
    title_text_[0] = 0;
  } else {
    CopyText(title_text_, kTitleText, observation_ != 0 ? "<CLT=cltNORMAL>" : nullptr, story_.Text("Bgm", id));
  }
  flash_.SetDictionaryText(slots_[kBgmTitle], kTitleKey, title_text_);
}

void AdvStatusDisplays::_Level() {
  const int32_t level = story_.ShownLevel();
  if (level != level_shown_) {
    level_shown_ = level;
    const int32_t numbers[1] = {level};
    GameFontManager::ReplaceDigitTags(level_text_, kLevelText, story_.Text("Adventure", 0), numbers, 1, -1);
    flash_.SetDictionaryText(slots_[kChapterLevel], kLevelKey, level_text_);
  }
  _Gauge();
}

void AdvStatusDisplays::_Gauge() {
  float x = 0.0f;
  if (level_shown_ == 99) {
    x = 132.0f;
  } else {
    float width = static_cast<float>(kGaugeFull);
    const int32_t saved = story_.SavedLevel();
    if (level_shown_ == saved && levelup_state_ == 0) {
      const int64_t current = story_.LevelExperience(saved);
      const int64_t span = static_cast<int64_t>(story_.LevelExperience(saved + 1)) - current;
      // Two levels at the same experience leave nothing to fill: full.
      if (span > 0) {
        const int64_t gained = story_.Experience() - current;
        width = static_cast<float>(kGaugeFull) * static_cast<float>(gained) / static_cast<float>(span);
        width = std::fmin(std::fmax(width, 0.0f), static_cast<float>(kGaugeFull));
      }
    }
    gauge_width_ = width;
    x = width - 4.0f;
  }
  if (x == gauge_posted_) return;
  gauge_posted_ = x;
  flash_.SetChildPosition(slots_[kChapterLevel], "p_guage", x, 0.0f);
}

void AdvStatusDisplays::_Theme() {
  const int32_t t = story_.TimeOfDay(), v = story_.DisplayVariant(), chapter = story_.Chapter();
  if (!refresh_ && t == time_applied_ && v == variant_applied_ && chapter == chapter_applied_) return;
  refresh_ = false;
  time_applied_ = static_cast<int16_t>(t);
  variant_applied_ = static_cast<int16_t>(v);
  chapter_applied_ = static_cast<int16_t>(chapter);
  const int32_t tt = t >= 0 && t <= 2 ? t : 0;
  const bool obs = observation_ != 0;
  auto by_time = [tt](int32_t a, int32_t b, int32_t c) { return tt == 0 ? a : tt == 1 ? b : c; };
  auto put = [this](int32_t slot, int32_t target, int32_t source) {
    if (slots_[slot] >= 0) flash_.SetTextureItem(slots_[slot], target, source);
  };
  put(kBgmBase, 6, by_time(6, 7, 5));
  put(kBgmBase, 1, by_time(1, 3, 0));
  put(kBgmTitle, 24, by_time(24, 25, 23));
  put(kBgmTitle, 28, obs ? (tt == 0 ? 1 : 0) : (v == 0 ? (tt == 0 ? 28 : 30) : (tt == 0 ? 29 : 31)));
  put(kBgmTitle, 26, v == 0 ? 26 : 27);
  put(kBgmTitle, 21, v == 0 ? 21 : 22);
  put(kChapterLevel, 38, by_time(38, 42, 34));
  put(kChapterLevel, 27, obs ? 13 : by_time(27, 28, 26));
  put(kChapterLevel, 29, chapter == 0 ? 32 : chapter == 7 ? 30 : chapter == 9 ? 33 : chapter == 10 ? 31 : 29);
  constexpr int32_t kChapterArt[7] = {19, 19, 20, 21, 23, 22, 24};
  put(kChapterLevel, 19, chapter >= 1 && chapter <= 6 ? kChapterArt[chapter] : 19);
  put(kChapterLevel, 39, obs ? 4 : by_time(39, 43, 35));
  put(kChapterLevel, 40, obs ? 3 : by_time(40, 44, 36));
  put(kChapterLevel, 41, obs ? 2 : by_time(41, 45, 37));
  put(kChapterLevel, 15, by_time(15, 17, 14));
  // Every bar takes the image from bar 1's list.
  for (int32_t i = kBar0; i <= kBarLast; ++i) put(i, 2, obs ? 0 : by_time(2, 3, 1));
  // The chapter's parts.
  if (slots_[kBgmTitle] >= 0) flash_.SetChildVisible(slots_[kBgmTitle], "p_time", tt != 2 ? 1 : 0);
  if (slots_[kChapterLevel] >= 0) {
    const int32_t on = chapter >= 1 && chapter <= 6 ? 1 : 0;
    for (const char* part : {"p_ep_no", "p_move", "p_ef_s", "p_ef_l"})
      flash_.SetChildVisible(slots_[kChapterLevel], part, on);
  }
}
