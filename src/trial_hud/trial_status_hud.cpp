// The status display's elements: loading, labels, the timer and the speaker
// plate. The gauges are in trial_status_hud_gauges.cpp.
#include "trial_hud/trial_status_hud.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "kernel/string_hash.h"

namespace {

struct ElementInfo {
  const char* path;
  int32_t priority;
  int32_t labels;  // override records reserved once loaded
};

constexpr ElementInfo kElements[TrialStatusHud::kElementCount] = {
    {"flash/trial/t_status_base_%s.ktc", 4000, 20}, {"flash/trial/t_status_heart5.ktc", 4010, 30},
    {"flash/trial/t_status_heart7.ktc", 4010, 30},  {"flash/trial/t_status_heart10.ktc", 4010, 30},
    {"flash/trial/t_status_star5.ktc", 4020, 30},   {"flash/trial/t_status_star7.ktc", 4020, 30},
    {"flash/trial/t_status_star10.ktc", 4020, 30},  {"flash/trial/t_status_damage.ktc", 4030, 2},
    {"flash/trial/t_time.ktc", 2100, 20},           {"flash/trial/t_time_plus.ktc", 2110, 0},
    {"flash/trial/t_speaker_%s.ktc", 4000, 45},     {"flash/trial/t_hr_slash_%s.ktc", 4000, 0},
};

constexpr const char* kSlashLabelNames[TrialStatusHud::kSlashLabels] = {
    "fl_in_02",  "fl_in_03",  "fl_in_04",  "fl_in_05",  "fl_in_06",  "fl_in_07",  "fl_in_08",  "fl_in_09",
    "fl_out_02", "fl_out_03", "fl_out_04", "fl_out_05", "fl_out_06", "fl_out_07", "fl_out_08", "fl_out_09"};

// Character 12's speaker picture by the statement's variant key.
struct Substitute {
  int32_t shown;
  int32_t first, last;  // a range of keys, or ...
  int32_t keys[7];      // ... a list (0 ends it)
};
constexpr Substitute kSubstitutes[] = {
    {115, 341, 355, {}},
    {104, 0, -1, {312, 313}},
    {103, 0, -1, {269, 310, 311}},
    {125, 0, -1, {286, 287, 370, 371, 372}},
    {120, 0, -1, {285, 356, 357, 358}},
    {100, 0, -1, {267, 268, 300, 301, 302, 303, 304}},
    {123, 0, -1, {365, 366, 367}},
    {135, 0, -1, {395, 396}},
    {113, 0, -1, {336, 337}},
};

bool Is(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

}  // namespace

TrialStatusHud::TrialStatusHud(FlashSlots& flash, TrialHudStory& story) : flash_(&flash), story_(&story) {
  elements_[kBase].state = elements_[kDamage].state = elements_[kSpeaker].state = 1;
  shown_voice_ = target_voice_ = story.Voice() / 20;
  max_voice_ = story.MaxVoice() / 20;
  max_concentration_ = story.MaxConcentration() / 20;
  shown_concentration_ = target_concentration_ = story.Concentration() / 20;
  _SelectKinds();
}

void TrialStatusHud::ReleaseAll() {
  for (TrialHudElement& e : elements_) {
    if (e.slot >= 0) flash_->Release(e.slot);
    e.slot = -1;
  }
}

int32_t TrialStatusHud::_Count(int32_t maximum) {
  return std::clamp(maximum / 100, 0, kMostHearts);
}

void TrialStatusHud::_SelectKinds() {
  const int32_t max_voice = story_->MaxVoice();
  if (max_voice == 10000) heart_kind_ = 0;
  if (max_voice == 14000) heart_kind_ = 1;
  if (max_voice == 20000) heart_kind_ = 2;
  const int32_t max_concentration = story_->MaxConcentration() / 20;
  if (max_concentration == 500) star_kind_ = 0;
  if (max_concentration == 700) star_kind_ = 1;
  if (max_concentration == 1000) star_kind_ = 2;
  const int32_t chosen[2] = {kHeart5 + heart_kind_, kStar5 + star_kind_};
  for (int32_t group = 0; group < 2; ++group) {
    const int32_t first = group == 0 ? kHeart5 : kStar5;
    if (elements_[chosen[group]].state != 0) continue;
    for (int32_t e = first; e < first + kGaugeKinds; ++e)
      if (elements_[e].state != 0 && elements_[e].Has()) elements_[e].Release(*flash_);
    elements_[chosen[group]].state = 1;
  }
}

void TrialStatusHud::Update() {
  _SelectKinds();
  for (int32_t e = 0; e < kElementCount; ++e) _StepElement(e);
}

void TrialStatusHud::_Active(int32_t e, int32_t on) {
  if (elements_[e].Has()) flash_->SetActive(elements_[e].slot, on);
}

void TrialStatusHud::_Play(int32_t e, const char* label) {
  if (elements_[e].Has()) flash_->GotoLabelName(elements_[e].slot, label, 1);
}

void TrialStatusHud::_StepElement(int32_t e) {
  TrialHudElement& el = elements_[e];
  switch (el.state) {
    case 1:
      el.Load(*flash_, e == kTimer && timer_variant_ == 2 ? "flash/trial/t_scrum_time.ktc" : kElements[e].path,
              story_->LanguageWord());
      break;
    case 2:
      if (el.IsLoaded(*flash_)) _Loaded(e);
      break;
    case 3:
      // The timer comes in once loaded only while it is still wanted: a hide
      // asked during its load leaves it loaded and out of sight.
      if (e == kTimer) {
        if (timer_shown_ != 0) PlayElement(kTimer, "fl_in", 1);
      } else if (e == kTimePlus) {
        el.state = 4;
      }
      break;
    case 4:
      // Shown: the gauges follow the save through the heart element.
      _StepShown(e, _HeartElement());
      break;
    case 5:
      // Playing out: through the base while the group leaves.
      _StepShown(e, kBase);
      if (el.Has() && flash_->IsPlayEnd(el.slot)) {
        el.state = 3;
        _Active(e, 0);
        if (e >= kStar5 && e < kStar5 + kGaugeKinds) {
          story_->SetConcentration(story_->MaxConcentration());
          shown_concentration_ = target_concentration_ = max_concentration_;
        }
      }
      break;
    default:
      break;
  }
}

void TrialStatusHud::_StepShown(int32_t e, int32_t gauges) {
  if (e == gauges) {
    target_voice_ = story_->Voice() / 20;
    target_concentration_ = story_->Concentration() / 20;
    _Gauges();
  } else if (e == kTimer) {
    _Timer();
  } else if (e == kSpeaker) {
    _Speaker();
  }
}

void TrialStatusHud::_Loaded(int32_t e) {
  const int32_t slot = elements_[e].slot;
  flash_->SetPriority(slot, kElements[e].priority);
  if (kElements[e].labels > 0) flash_->ReserveSpriteLabels(slot, kElements[e].labels);
  if (e == kBase) _RefreshImages();
  elements_[e].state = 3;
  if (e != kSlash) flash_->SetActive(slot, 0);
}

void TrialStatusHud::PlayElement(int32_t element, const char* label, int32_t flag) {
  if (element < 0 || element >= kElementCount || label == nullptr) return;
  if (element == kBase) {
    both_ = flag;
    if (Is(label, "fl_in")) {
      if (status_shown_ != 0) return;
      status_shown_ = 1;
      shown_voice_ = target_voice_ = story_->Voice() / 20;
      max_voice_ = story_->MaxVoice() / 20;
      max_concentration_ = story_->MaxConcentration() / 20;
      shown_concentration_ = target_concentration_ = story_->Concentration() / 20;
      if (_Koko()) shown_voice_ = target_voice_ = max_voice_;
      preview_ = 0;
      _RefreshImages();
      static constexpr float kDamageAt[kGaugeKinds][2] = {{1813, 135}, {1790, 144}, {1801, 145}};
      const int32_t max_voice = story_->MaxVoice();
      const bool known = max_voice == 10000 || max_voice == 14000 || max_voice == 20000;
      if (elements_[kDamage].Has())
        flash_->SetPosition(elements_[kDamage].slot, known ? kDamageAt[heart_kind_][0] : 0.0f,
                            known ? kDamageAt[heart_kind_][1] : 0.0f);
    } else {
      if (status_shown_ == 0) return;
      status_shown_ = 0;
    }
    const bool in = Is(label, "fl_in");
    for (int32_t e = kBase; e <= kDamage; ++e) {
      if (e >= kStar5 && e < kStar5 + kGaugeKinds && both_ != 1) continue;
      if (elements_[e].state < 3) continue;
      _Active(e, 1);
      if (!(e == kDamage && Is(label, "fl_out"))) _Play(e, label);
      elements_[e].state = in ? 4 : 5;
    }
    return;
  }
  if (element == _HeartElement()) {
    if (elements_[element].state == 4) {
      _Play(element, lie_ != 0 ? "fl_uso_break" : "fl_break");
      _Play(kDamage, "fl_in");
    }
    return;
  }
  // The timer's hide is taken even while its player loads (the load's end
  // would otherwise bring it in), and takes the "time plus" mark with it.
  if (element == kTimer && Is(label, "fl_out")) {
    timer_shown_ = 0;
    if (time_plus_ == 1) {
      _Play(kTimePlus, "fl_out");
      time_plus_ = 0;
    }
  }
  if (elements_[element].state < 3) return;
  _Active(element, 1);
  _Play(element, label);
  if (Is(label, "fl_in")) {
    if (element == kTimer) {
      timer_shown_ = 1;
      elements_[kTimer].state = 4;
    }
    if (element == kSpeaker) elements_[kSpeaker].state = 4;
  } else if (Is(label, "fl_out")) {
    if (element == kSpeaker) elements_[kSpeaker].state = 3;
  }
  shown_speaker_ = -1;
}

void TrialStatusHud::ShowTimer(float frames) {
  timer_value_ = std::max(frames, 0.0f);
  const int32_t wanted = story_->DebateKind() == 4 ? 2 : 1;
  if (timer_variant_ == wanted) {
    PlayElement(kTimer, "fl_in", 1);
  } else {
    if (timer_variant_ != 0) {
      elements_[kTimer].Release(*flash_);
      elements_[kTimePlus].Release(*flash_);
    }
    elements_[kTimer].state = elements_[kTimePlus].state = 1;
    timer_variant_ = wanted;
    time_plus_ = 0;
  }
  timer_shown_ = 1;
}

void TrialStatusHud::SetTimerValue(float frames) {
  // A timer run past its end shows 0:00, not a wrapped time.
  frames = std::max(frames, 0.0f);
  if (timer_variant_ == 1) {
    if (timer_shown_ == 0) return;
    const TrialHudElement& plus = elements_[kTimePlus];
    if (plus.state >= 4 && plus.Has()) {
      if (time_plus_ == 0 && frames < timer_value_) {
        _Active(kTimePlus, 1);
        _Play(kTimePlus, "fl_in");
        time_plus_ = 1;
      } else if (time_plus_ == 1 && frames >= timer_value_) {
        _Play(kTimePlus, "fl_out");
        time_plus_ = 2;
      } else if (time_plus_ == 2 && flash_->IsPlayEnd(plus.slot)) {
        _Active(kTimePlus, 0);
        time_plus_ = 0;
      }
    }
  }
  timer_value_ = frames;
}

void TrialStatusHud::SetDamagePreview(int32_t amount) {
  preview_ = std::min(amount / 20, target_voice_);
  preview_on_ = amount != 0 ? 1 : 0;
}

void TrialStatusHud::SetStatementCount(int32_t count) {
  statement_count_ = count;
  preview_on_ = 0;
  preview_ = 0;
}

int32_t TrialStatusHud::SubstituteSpeaker(int32_t key) {
  for (const Substitute& row : kSubstitutes) {
    if (key >= row.first && key <= row.last) return row.shown;
    for (int32_t k : row.keys)
      if (k != 0 && k == key) return row.shown;
  }
  return 12;
}

void TrialStatusHud::SetSpeaker(int32_t statement, int32_t character, int32_t variant_key) {
  if (character == 12) character = SubstituteSpeaker(variant_key);
  statement_ = statement;
  speaker_id_ = character == 35 ? 26 : character;
}

void TrialStatusHud::SetLieMode(int32_t on) {
  const int32_t shown[] = {kBase, kTimer, kSpeaker, _HeartElement(), _StarElement()};
  for (int32_t e : shown) {
    if (on != 0) {
      if (elements_[e].Has()) flash_->GotoLabel(elements_[e].slot, KtStringHash("fl_uso_in"), 1);
    } else if ((e == kTimer && timer_shown_ != 0) || (e != kTimer && elements_[e].state == 4)) {
      if (elements_[e].Has()) flash_->GotoLabel(elements_[e].slot, KtStringHash("fl_uso_out"), 1);
    }
  }
  lie_ = on;
}

void TrialStatusHud::RequestSlash(int32_t op) {
  if (op == 0) elements_[kSlash].state = 1;
  if (op == 1) elements_[kSlash].Release(*flash_);
}

void TrialStatusHud::PlaySlash(int32_t index) {
  if (index < 0 || index >= kSlashLabels || !elements_[kSlash].Has()) return;
  _Active(kSlash, 1);
  flash_->GotoLabel(elements_[kSlash].slot, KtStringHash(kSlashLabelNames[index]), 1);
}

bool TrialStatusHud::IsLoaded() const {
  for (const TrialHudElement& e : elements_)
    if (e.Has()) return e.state >= 3;
  return false;
}

void TrialStatusHud::_Speaker() {
  const int32_t slot = elements_[kSpeaker].slot;
  if (slot < 0) return;
  if (speaker_id_ != shown_speaker_) {
    char name[128];
    std::snprintf(name, sizeof(name), "t_speaker_tx_%03d_%s.png", speaker_id_, story_->LanguageWord());
    flash_->SetChildTextureByName(slot, "p_t_speaker_tx", name);
    if (shown_speaker_ != -1) flash_->GotoLabelName(slot, lie_ != 0 ? "fl_uso_next" : "fl_next", 1);
    shown_speaker_ = speaker_id_;
  }
  for (int32_t i = 0; i < kMarks; ++i) {
    char now[48], base[48];
    std::snprintf(now, sizeof(now), "_a_t_speaker_memori_now_%03d", i);
    std::snprintf(base, sizeof(base), "p_t_speaker_memori_base_%03d", i);
    flash_->SetChildVisible(slot, now, i == statement_ ? 1 : 0);
    flash_->SetChildVisible(slot, base, i < statement_count_ && i != statement_ ? 1 : 0);
  }
}

void TrialStatusHud::TimerDigits(float frames, int32_t out[7]) {
  const int32_t t = frames > 0.0f ? static_cast<int32_t>(frames) : 0;
  const int32_t minutes = (t / 3600) % 60, seconds = (t / 60) % 60, rest = t % 60;
  // Child 0 shows the highest digit.
  const int32_t d[7] = {(2 * t % 60) % 10, rest % 10, rest / 6, seconds % 10, seconds / 10, minutes % 10, minutes / 10};
  for (int32_t n = 0; n < 7; ++n) out[n] = d[6 - n];
}

void TrialStatusHud::_Timer() {
  const int32_t slot = elements_[kTimer].slot;
  if (timer_shown_ == 0 || slot < 0) return;
  int32_t digits[7];
  TimerDigits(timer_value_, digits);
  for (int32_t n = 0; n < 7; ++n) {
    char child[32], lie_child[32], image[32], lie_image[32];
    std::snprintf(child, sizeof(child), "_a_t_time_num_%03d", n);
    std::snprintf(lie_child, sizeof(lie_child), "p_t_time_num_%03d_uso", n);
    std::snprintf(image, sizeof(image), "t_time_num_%03d.png", digits[n]);
    std::snprintf(lie_image, sizeof(lie_image), "t_time_num_%03d_uso.png", digits[n]);
    flash_->SetChildTextureByName(slot, child, image);
    flash_->SetChildTextureByName(slot, lie_child, lie_image);
  }
  const int32_t mode = story_->TrialMode();
  if (mode == 10 || mode == 13 || mode == 14) {
    flash_->SetChildVisible(slot, "_a_t_time_ico", 0);
    flash_->SetChildVisible(slot, "p_t_time_base_s", 0);
    flash_->SetChildVisible(slot, "_a_t_time_ico_anime", 0);
    return;
  }
  const int32_t kind = story_->DebateKind();
  const char* icon = "play";
  if (kind >= 0 && kind <= 4) {
    const float scale = story_->DebateTimeScale();
    if (scale != 1.0f && scale == story_->SlowTimeScale()) icon = "slow";
    if (scale != 1.0f && scale == story_->FastTimeScale()) icon = "ff";
  }
  char image[40], lie_image[40];
  std::snprintf(image, sizeof(image), "t_time_ico_%s.png", icon);
  std::snprintf(lie_image, sizeof(lie_image), "t_time_ico_%s_uso.png", icon);
  flash_->SetChildTextureByName(slot, "_a_t_time_ico", image);
  flash_->SetChildTextureByName(slot, "p_t_time_ico_uso", lie_image);
}
