// The debate HUD's elements: tables, loading and copies, and the per-frame
// step. The operations the debates call are in debate_hud_effects.cpp.
#include "trial_hud/debate_hud.h"

#include <cmath>
#include <cstdio>

#include "flash/flash_slots.h"
#include "kernel/string_hash.h"

namespace {

struct Package {
  const char* path;
  int32_t priority;
  float x, y;
};

constexpr Package kPackageTable[DebateHud::kPackages] = {
    {"t_hr_zan_pointer_line.ktc", 0, 0, 0},      {"t_hr_zan_pointer_ico.ktc", 20, 0, 0},
    {"t_hr_zan_pointer_l_ico.ktc", 20, 0, 0},    {"t_hr_zan_pointer_guide.ktc", 10, 0, 0},
    {"t_hr_zan_pointer_l_guide.ktc", 10, 0, 0},  {"t_gre_ef.ktc", 0, 960, 540},
    {"t_cursor.ktc", 1000, 960, 540},            {"t_ef_hit.ktc", 500, 0, 0},
    {"t_concentrate_%s.ktc", 10, 0, 0},          {"t_ef_vpoint.ktc", 1500, 960, 540},
    {"t_ef_hit_fail.ktc", 500, 960, 540},        {"t_ef_silencer.ktc", 2000, 960, 540},
    {"t_ef_gaya_hit_tx_%s.ktc", 500, 960, 540},  {"t_skill_shootgun.ktc", 500, 960, 540},
    {"t_fast_forward.ktc", 500, 0, 0},           {"t_ef_gaya_fail.ktc", 500, 960, 540},
    {"t_ef_gaya_hit.ktc", 500, 960, 540},        {"t_ef_vekto_hit_tx_%s.ktc", 510, 960, 540},
    {"t_untrue_gauge_%s.ktc", 1010, 960, 540},   {"t_untrue_frame_%s.ktc", 510, 960, 540},
    {"t_untrue_bg_%s.ktc", 0, 0, 0},             {"t_panic_line.ktc", 10, 960, 540},
    {"t_panic_word_off.ktc", 0, 0, 0},           {"t_hr_line_%s.ktc", 10, 0, 0},
    {"t_hr_slash_ef.ktc", 500, 0, 0},            {"t_hr_slash_ef_l.ktc", 500, 0, 0},
    {"t_hr_bomb.ktc", 510, 0, 0},                {"t_hr_bomb_02.ktc", 510, 0, 0},
    {"t_hr_frame.ktc", 600, 0, 0},               {"t_hr_break_%s.ktc", 500, 0, 0},
    {"t_hr_ef_hit.ktc", 500, 0, 0},              {"t_hr_ef_hit_ok.ktc", 500, 0, 0},
    {"t_hr_ef_hit_ng.ktc", 500, 0, 0},           {"t_hr_seri_cutin_%s.ktc", 500, 0, 0},
    {"t_hr_seri_push.ktc", 500, 0, 0},           {"t_hr_hatten_%s.ktc", 500, 0, 0},
    {"t_hr_gyaku_hatten_%s.ktc", 500, 0, 0},     {"t_hr_seri_clear_%s.ktc", 500, 0, 0},
    {"t_hr_seri_fail_%s.ktc", 500, 0, 0},
};

struct Copies {
  int32_t first, last, source;
  const char* name;
};
constexpr Copies kCopies[] = {
    {39, 41, 16, "DEBATE_GAYA_COPY"},         {42, 44, 15, "DEBATE_SILENCER_COPY"},
    {45, 46, 9, "DEBATE_VPOINT_COPY"},        {47, 48, 11, "DEBATE_SILENCER_SHOT_COPY"},
    {49, 56, 12, "DEBATE_GAYA_HIT_COPY"},     {57, 57, 21, "DEBATE_PANIC_LINE_COPY"},
    {58, 58, 22, "DEBATE_PANIC_WORD_OFF_COPY"}, {59, 60, 13, "DEBATE_SKILL_SHOOTGUN_COPY"},
    {61, 68, 30, "DEBATE_HANRON_HIT_DAMAGE_COPY"}, {69, 76, 31, "DEBATE_HANRON_HIT_BREAK_COPY"},
};

const Copies* CopyOf(int32_t e) {
  for (const Copies& c : kCopies)
    if (e >= c.first && e <= c.last) return &c;
  return nullptr;
}

constexpr const char* kLabels[DebateHud::kLabelCount] = {
    "fl_stop",       "fl_in",         "fl_wait",       "fl_out",        "fl_lock",        "fl_unlock",
    "fl_lock_in",    "fl_lock_out",   "fl_stop",       "fl_in_uso",     "fl_wait_uso",    "fl_out_uso",
    "fl_lock_uso",   "fl_unlock_uso", "fl_lock_in_uso", "fl_lock_out_uso", "fl_gre",       "fl_lock_gre",
    "fl_gre_ok",     "fl_in_v",       "fl_in_san",     "fl_in_uso",     "fl_in_v_san",    "fl_in_v_uso",
    "fl_out_v",      "fl_out_san",    "fl_out_uso",    "fl_out_v_san",  "fl_out_v_uso",   "fl_in",
    "fl_out",        "fl_right_in_1", "fl_right_out_1", "fl_right_in_2", "fl_right_out_2", "fl_left_in_1",
    "fl_left_out_1", "fl_left_in_2",  "fl_left_out_2", "fl_in_01",      "fl_in_02",       "fl_press",
    "fl_out_01",     "fl_break_out_01", "fl_reflect_01", "fl_max_out",  "fl_in_1",        "fl_in_2",
    "fl_in_3",       "fl_in_shootgun", "fl_shuchu_in", "fl_shuchu_out"};

bool IsShot(int32_t e) { return e == DebateHud::kShot || e == 47 || e == 48; }

}  // namespace

const char* DebateHud::LabelName(int32_t n) { return n >= 0 && n < kLabelCount ? kLabels[n] : ""; }

float DebateHud::ShotAngle(float x, float y) {
  return std::atan2(540.0f - y, 1920.0f - x) * 180.0f / 3.14159265f - 90.0f;
}

DebateHud::DebateHud(FlashSlots& flash, TrialHudStory& story) : flash_(&flash), story_(&story) {}

void DebateHud::ReleaseAll() {
  // Copies go before the packages they draw on.
  for (int32_t e = kElementCount - 1; e >= 0; --e) {
    if (elements_[e].slot >= 0) flash_->Release(elements_[e].slot);
    elements_[e].slot = -1;
  }
}

void DebateHud::_Place(int32_t e, float x, float y) {
  if (_In(e) && elements_[e].slot >= 0) flash_->SetPosition(elements_[e].slot, x, y);
}

void DebateHud::_PlayLabel(int32_t e, int32_t n) {
  if (!_Ready(e) || n < 0 || n >= kLabelCount) return;
  const int32_t label = e == kCursor && lie_ != 0 && n < 8 ? n + 8 : n;
  const int32_t slot = elements_[e].slot;
  flash_->GotoLabel(slot, KtStringHash(kLabels[label]), 1);
  flash_->SetActive(slot, 1);
  flash_->SetVisible(slot, 1);
  if (n == 3) elements_[e].state = kOnce;
}

void DebateHud::_PlayName(int32_t e, const char* label) {
  if (!_Ready(e)) return;
  flash_->GotoLabelName(elements_[e].slot, label, 1);
  flash_->SetActive(elements_[e].slot, 1);
}

void DebateHud::_ShotImage(int32_t e) {
  if (elements_[e].slot < 0) return;
  const int32_t image = weapon_ == 2 ? 1 : weapon_ == 3 ? 2 : 0;
  // Copies draw from their source's list.
  flash_->SetTextureFrom(elements_[e].slot, 0, elements_[kShot].slot, image);
}

void DebateHud::Update() {
  for (int32_t e = 0; e < kElementCount; ++e) _Step(e);
  if (_Ready(kLieGauge)) _LieGaugeDisplay();
  if (elements_[kCursor].state == kIdle) _GrenadeDisplay();
}

void DebateHud::_Loaded(int32_t e) {
  const Copies* copy = CopyOf(e);
  const int32_t source = copy != nullptr ? copy->source : e;
  const int32_t slot = elements_[e].slot;
  flash_->SetPriority(slot, e == 57 ? 9 : kPackageTable[source].priority);
  flash_->SetPosition(slot, kPackageTable[source].x, kPackageTable[source].y);
  if (e == kPositionLine) flash_->ReserveSpriteLabels(slot, 2);
  if (IsShot(e)) _ShotImage(e);
  if (e == kLieBack) flash_->SetLayer(slot, 10);
  elements_[e].state = kIdle;
  flash_->SetActive(slot, 0);
}

void DebateHud::_Step(int32_t e) {
  TrialHudElement& el = elements_[e];
  switch (el.state) {
    case 1:
      if (e < kPackages) {
        char format[TrialHudElement::kPathSize];
        std::snprintf(format, sizeof(format), "flash/trial/%s", kPackageTable[e].path);
        el.Load(*flash_, format, story_->LanguageWord());
      } else {
        el.state = 3;
      }
      break;
    case 2:
    case 4:
      if (el.IsLoaded(*flash_)) _Loaded(e);
      break;
    case 3:
      if (const Copies* copy = CopyOf(e); copy != nullptr && elements_[copy->source].state >= kIdle) {
        el.slot = flash_->CreateInstance(elements_[copy->source].slot, copy->name, -1);
        el.state = 4;
      }
      break;
    case kIdle:
      if (e == kPositionLine) {
        _PlayName(e, "fl_in");
        flash_->SetVisible(el.slot, 1);
        _Place(e, gauge_ * 1920.0f / 100.0f - 960.0f, 0.0f);
        el.state = kPointerShown;
      } else if (e == kCutIn || (e >= 35 && e <= 38)) {
        _PlayLabel(e, 1);
        el.state = kOnceRelease;
      }
      break;
    case kRequested:
      flash_->SetActive(el.slot, 1);
      if (e == kRefute)
        flash_->GotoLabel(el.slot, KtStringHash(LabelName(refute_label_)), 1);
      else if (weapon_ == 2 && IsShot(e))
        flash_->GotoLabel(el.slot, KtStringHash(kLabels[49]), 1);
      else
        flash_->GotoLabel(el.slot, KtStringHash(kLabels[1]), 1);
      el.state = kOnce;
      break;
    case kOnce:
      if (el.slot < 0 || flash_->IsPlayEnd(el.slot)) _Ended(e);
      break;
    case kOnceRelease:
      SetLieGauge(0.0f);
      if (el.slot >= 0 && flash_->IsPlayEnd(el.slot)) el.Release(*flash_);
      _ResetShared();
      break;
    case kLineShown: {
      const int32_t line = e == kPanicLine ? 0 : 1;
      _Place(e, panic_at_[line][0] + 960.0f, panic_at_[line][1] + 544.0f);
      if (el.slot >= 0) flash_->SetRotation(el.slot, panic_angle_[line]);
      break;
    }
    case kOutBack:
    case kOutBackWord:
      if (el.slot < 0 || flash_->IsPlayEnd(el.slot)) {
        el.state = kIdle;
        if (el.slot >= 0) flash_->SetActive(el.slot, 0);
      }
      break;
    case kPointerShown:
      if (e == kGuide || e == kGuideLarge) {
        if (el.slot >= 0) flash_->SetRotation(el.slot, pointer_angle_ + 0.5f);
      } else if (e <= kPointerIconLarge && el.slot >= 0 && flash_->GetCurrentFrame(el.slot) >= 3) {
        flash_->SetPlaySpeed(el.slot, 0.0f);
        flash_->GotoFrame(el.slot, static_cast<int32_t>(pointer_angle_ + 3.0f), 0);
        pointer_height_ = 0.0f;
        _Place(kPointerIcon, 0.0f, 0.0f);
        _Place(kPointerIconLarge, 0.0f, 0.0f);
      }
      break;
    case kPushShown:
      _Place(e, gauge_ * 1920.0f / 100.0f - 960.0f, 0.0f);
      _PushGlyphs(e);
      break;
    case kAfterGrenade:
      if (el.slot >= 0) flash_->GotoFrame(el.slot, 0, 1);
      grenade_ = 0.0f;
      if (elements_[kGrenade].slot < 0 || flash_->IsPlayEnd(elements_[kGrenade].slot)) {
        el.state = kIdle;
        _PlayName(kCursor, lie_ != 0 ? "fl_in_uso" : "fl_in");
        if (el.slot >= 0) flash_->SetVisible(el.slot, 1);
      }
      break;
    default:
      break;
  }
}

void DebateHud::_Ended(int32_t e) {
  TrialHudElement& el = elements_[e];
  for (int32_t i = 0; i < kShots; ++i)
    if (e == (i == 0 ? kShot : 46 + i)) shot_pending_[i] = 0;
  el.state = kIdle;
  if (el.slot >= 0) flash_->SetActive(el.slot, 0);
  if (!IsShot(e)) return;
  if (weapon_ == 2) {
    static constexpr int32_t kBursts[3] = {kShotgun, 59, 60};
    const int32_t burst = kBursts[shotgun_];
    shotgun_ = (shotgun_ + 1) % 3;
    if (_Ready(burst)) {
      _Place(burst, shot_at_[0], shot_at_[1]);
      flash_->GotoLabel(elements_[burst].slot, KtStringHash(kLabels[46 + (burst == kShotgun ? 0 : burst - 58)]), 1);
      flash_->SetActive(elements_[burst].slot, 1);
    }
  } else if (weapon_ == 3) {
    if (_Ready(kCursor)) {
      flash_->GotoLabel(elements_[kCursor].slot, KtStringHash(kLabels[18]), 1);
      elements_[kCursor].state = kAfterGrenade;
    }
    if (_Ready(kGrenade)) {
      flash_->SetActive(elements_[kGrenade].slot, 1);
      _Place(kGrenade, shot_at_[0], shot_at_[1]);
      flash_->GotoLabelName(elements_[kGrenade].slot, "fl_in", 1);
    }
  }
}

void DebateHud::_ResetShared() {
  cursor_mode_ = 0;
  noise_hits_ = noise_misses_ = shotgun_ = hit_numbers_ = 0;
  rebuttal_hits_ = rebuttal_hits_ok_ = 0;
  for (int32_t& pending : shot_pending_) pending = 0;
  lie_gauge_ = -1.0f;
  lie_frame_hidden_ = 1;
  grenade_ = -1.0f;
  gauge_ = 50.0f;
  shot_speed_ = 1.0f;
}

void DebateHud::_PushGlyphs(int32_t e) {
  static constexpr int32_t kGlyphs[4][2] = {{0, 1}, {6, 9}, {5, 8}, {7, 10}};
  const int32_t set = story_->PromptGlyphSet();
  if (set < 0 || set > 3 || elements_[e].slot < 0) return;
  flash_->SetTextureItem(elements_[e].slot, 0, kGlyphs[set][0]);
  flash_->SetTextureItem(elements_[e].slot, 1, kGlyphs[set][1]);
}

void DebateHud::_LieGaugeDisplay() {
  const int32_t slot = elements_[kLieGauge].slot;
  if (lie_gauge_ > 0.0f) {
    flash_->SetActive(slot, 1);
    flash_->GotoFrame(slot, static_cast<int32_t>(lie_gauge_ * 85.0f / 100.0f + 11.0f), 0);
    flash_->SetPosition(slot, cursor_at_[0], cursor_at_[1]);
  } else {
    flash_->SetActive(slot, 0);
  }
}

void DebateHud::_GrenadeDisplay() {
  const int32_t slot = elements_[kCursor].slot;
  if (slot < 0 || grenade_ <= 0.0f || grenade_ >= 100.0f) return;
  const bool locked = cursor_mode_ == 4 || grenade_ >= 6.956f;
  const float base = locked ? 105.0f : 277.0f;
  flash_->GotoFrame(slot, static_cast<int32_t>(grenade_ * 115.0f / 100.0f + base), 1);
  flash_->SetPosition(slot, cursor_at_[0], cursor_at_[1]);
}

int32_t DebateHud::IsReady() const {
  for (const TrialHudElement& e : elements_)
    if (e.state >= 1 && e.state <= 4) return 0;
  return 1;
}

int32_t DebateHud::IsCutInFree(int32_t code) const {
  int32_t e = -1;
  switch (code) {
    case 32: e = kCutIn; break;
    case 36: e = 35; break;
    case 37: e = 36; break;
    case 38: e = 37; break;
    case 39: e = 38; break;
    default: return 1;
  }
  return elements_[e].state == 0 ? 1 : 0;
}

int32_t DebateHud::IsEffectDone(int32_t index) const {
  return index < 0 || index >= kShots || shot_pending_[index] == 0 ? 1 : 0;
}
