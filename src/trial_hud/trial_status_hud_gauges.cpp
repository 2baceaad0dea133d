// The status display's gauges: hearts and stars falling and refilling with
// their breaks, the bases and captions, the partly filled heart's mask and
// the damage preview over the hearts.
#include <algorithm>
#include <cstdio>

#include "trial_hud/trial_status_hud.h"

namespace {

constexpr float kMaskHeight[TrialStatusHud::kGaugeKinds] = {66, 74, 72};
constexpr int32_t kHearts[TrialStatusHud::kGaugeKinds] = {5, 7, 10};
constexpr float kHeartHeight[TrialStatusHud::kGaugeKinds][TrialStatusHud::kMostHearts] = {
    {66, 40, 44, 32, 32},
    {74, 45, 47, 36, 36, 28, 28},
    {72, 54, 55, 42, 44, 34, 34, 26, 28, 22}};

const char* GaugeSize(int32_t maximum) {
  if (maximum == 700) return "7";
  if (maximum == 1000) return "10";
  return "5";
}

}  // namespace

void TrialStatusHud::_Gauges() {
  _DropVoice();
  if (shown_voice_ < target_voice_)
    shown_voice_ = target_voice_ == max_voice_ ? target_voice_ : shown_voice_ + 1;
  while (shown_concentration_ > target_concentration_) {
    --shown_concentration_;
    if (shown_concentration_ % 100 == 0 && shown_concentration_ != 0) _StarBreak();
  }
  _FillStars();
  _GaugeChildren();
  _HeartMask();
  _Preview();
}

void TrialStatusHud::_DropVoice() {
  if (shown_voice_ <= target_voice_) return;
  do {
    --shown_voice_;
    if (shown_voice_ % 100 == 0 && shown_voice_ != 0) _HeartBreak();
  } while (instant_drop_ != 0 && shown_voice_ > target_voice_);
  instant_drop_ = 0;
}

void TrialStatusHud::_FillStars() {
  const TrialHudElement& star = elements_[_StarElement()];
  if (shown_concentration_ >= target_concentration_ || !star.Has() || !flash_->IsPlayEnd(star.slot)) return;
  while (shown_concentration_ < target_concentration_) {
    ++shown_concentration_;
    if (shown_concentration_ % 100 == 0) {
      // One star a finished star animation.
      _StarBreak();
      break;
    }
  }
}

void TrialStatusHud::_HeartBreak() { PlayElement(_HeartElement(), "fl_break", 1); }

void TrialStatusHud::_StarBreak() { PlayElement(_StarElement(), lie_ != 0 ? "fl_uso_break" : "fl_break", 1); }

void TrialStatusHud::_RefreshImages() {
  max_voice_ = story_->MaxVoice() / 20;
  max_concentration_ = story_->MaxConcentration() / 20;
}

void TrialStatusHud::_GaugeChildren() {
  const char* koko = _Koko() ? "_koko" : "";
  const int32_t base = elements_[kBase].slot;
  if (base >= 0) {
    char name[128];
    flash_->SetChildVisible(base, "p_t_status_base_star", both_ == 1 ? 1 : 0);
    flash_->SetChildVisible(base, "p_t_status_base_star_uso", both_ == 1 ? 1 : 0);
    const char* both = both_ == 1 ? "both" : "one";
    std::snprintf(name, sizeof(name), "t_status_base_%s%s.png", both, koko);
    flash_->SetChildTextureByName(base, "p_t_status_base", name);
    std::snprintf(name, sizeof(name), "t_status_base_%s_uso.png", both);
    flash_->SetChildTextureByName(base, "p_t_status_base_uso", name);
    std::snprintf(name, sizeof(name), "t_status_base_heart%s%s.png", GaugeSize(max_voice_), koko);
    flash_->SetChildTextureByName(base, "p_t_status_base_heart", name);
    std::snprintf(name, sizeof(name), "t_status_base_heart%s_uso.png", GaugeSize(max_voice_));
    flash_->SetChildTextureByName(base, "p_t_status_base_heart_uso", name);
    std::snprintf(name, sizeof(name), "t_status_base_star%s%s.png", GaugeSize(max_concentration_), koko);
    flash_->SetChildTextureByName(base, "p_t_status_base_star", name);
    std::snprintf(name, sizeof(name), "t_status_base_star%s_uso.png", GaugeSize(max_concentration_));
    flash_->SetChildTextureByName(base, "p_t_status_base_star_uso", name);
    std::snprintf(name, sizeof(name), "t_status_tx%s_%.2s.png", koko, story_->LanguageWord());
    flash_->SetChildTextureByName(base, "p_t_status_tx", name);
  }
  if (const int32_t damage = elements_[kDamage].slot; damage >= 0) {
    const char* image = preview_on_ != 0 ? "t_status_damage_uso.png" : "t_status_damage_org.png";
    flash_->SetChildTextureByName(damage, "_a_t_status_heart5_break_000", image);
    flash_->SetChildTextureByName(damage, "_a_t_status_heart5_break_001", image);
  }
  if (const int32_t speaker = elements_[kSpeaker].slot; speaker >= 0)
    flash_->SetChildTextureByName(speaker, "i_speaker_base_00", _Koko() ? "t_speaker_base_koko.png" : "t_speaker_base_000.png");
  if (const int32_t timer = elements_[kTimer].slot; timer >= 0 && elements_[kTimer].state > 3) {
    flash_->SetChildTextureByName(timer, "p_t_time_base_s", _Koko() ? "t_time_base_s_koko.png" : "t_time_base_s_000.png");
    flash_->SetChildTextureByName(timer, "i_time_base_l_00", _Koko() ? "t_time_base_l_koko.png" : "t_time_base_l_000.png");
  }
  const int32_t heart = elements_[_HeartElement()].slot;
  if (heart >= 0) {
    flash_->SetChildVisible(heart, "_a_t_status_heart5_all_max", shown_voice_ == max_voice_ ? 1 : 0);
    flash_->SetChildVisible(heart, "_a_t_status_heart5_all_max_uso", shown_voice_ == max_voice_ ? 1 : 0);
    flash_->SetChildVisible(heart, "p_t_status_heart5_all_danger", shown_voice_ <= 100 ? 1 : 0);
    flash_->SetChildVisible(heart, "p_t_status_heart5_all_danger_uso", shown_voice_ <= 100 ? 1 : 0);
    // The kind's own heart count bounds the loop: a maximum the table lacks shows what the kind has.
    _Row(heart, "_a_heart_%03d", "p_heart_%03d_uso", std::min(_Count(max_voice_), kHearts[heart_kind_]), shown_voice_);
  }
  const int32_t star = elements_[_StarElement()].slot;
  if (star >= 0) {
    const int32_t full = shown_concentration_ == max_concentration_ ? 1 : 0;
    flash_->SetChildVisible(star, "_a_t_status_star5_all_max", full);
    flash_->SetChildVisible(star, "_a_t_status_star5_all_max_uso", full);
    flash_->SetChildVisible(star, "p_t_status_star5_all_damage", shown_concentration_ <= 100 ? 1 : 0);
    flash_->SetChildVisible(star, "p_t_status_star5_all_damage_uso", shown_concentration_ <= 100 ? 1 : 0);
    _Row(star, "_a_star_%03d", "p_star_uso_%03d", std::min(_Count(max_concentration_), kHearts[star_kind_]),
         shown_concentration_);
  }
}

void TrialStatusHud::_Row(int32_t slot, const char* format, const char* lie_format, int32_t count, int32_t value) {
  for (int32_t n = 1; n < count; ++n) {
    char a[24], uso[24];
    std::snprintf(a, sizeof(a), format, n);
    std::snprintf(uso, sizeof(uso), lie_format, n);
    flash_->SetChildVisible(slot, a, value > 100 * n ? 1 : 0);
    flash_->SetChildVisible(slot, uso, value > 100 * n ? 1 : 0);
  }
}

void TrialStatusHud::_HeartMask() {
  const int32_t heart = elements_[_HeartElement()].slot;
  if (heart >= 0) {
    const float m = kMaskHeight[heart_kind_];
    const float y = shown_voice_ == 0 ? m : (100 - ((shown_voice_ - 1) % 100)) * m / 100.0f;
    flash_->SetChildPosition(heart, "p_mask_gauge", 0.0f, y);
  }
  const int32_t star = elements_[_StarElement()].slot;
  if (star >= 0) {
    float y = 0.0f;
    if (flash_->IsPlayEnd(star)) {
      const float m = kMaskHeight[star_kind_];
      y = shown_concentration_ == 0 ? m : (100 - ((shown_concentration_ - 1) % 100)) * m / 100.0f;
    }
    flash_->SetChildPosition(star, "p_star_uso_000", 0.0f, y);
    flash_->SetChildPosition(star, "_a_star_000", 0.0f, y);
  }
}

void TrialStatusHud::_Preview() {
  const int32_t heart = elements_[_HeartElement()].slot;
  if (heart < 0) return;
  // The missing part of the partly filled heart, then the preview.
  int32_t m = ((std::max(shown_voice_, 1) - 1) / 100 + 1) * 100 - shown_voice_ + preview_;
  const int32_t hearts = std::min(_Count(max_voice_), kHearts[heart_kind_]);
  for (int32_t i = 0; i < hearts; ++i) {
    const float height = kHeartHeight[heart_kind_][i];
    const float y = m >= 100 ? height : m > 0 ? m * height / 100.0f : 0.0f;
    char a[24], uso[24];
    std::snprintf(a, sizeof(a), "_a_heart_%03d", i);
    if (i == 0)
      std::snprintf(uso, sizeof(uso), "i_heart_000_uso");
    else
      std::snprintf(uso, sizeof(uso), "p_heart_%03d_uso", i);
    flash_->SetChildPosition(heart, a, 0.0f, y);
    flash_->SetChildPosition(heart, uso, 0.0f, y);
    m = std::max(m - 100, 0);
  }
}
