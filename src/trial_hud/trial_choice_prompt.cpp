// The choice prompt's four elements: loading, coming in, the answers'
// input with the countdown, and leaving with the script's jump.
#include "trial_hud/trial_choice_prompt.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "flash/flash_slots.h"
#include "kernel/string_hash.h"

namespace {

constexpr TrialHudPackage kElementTable[TrialChoicePrompt::kElements] = {
    {"flash/trial/t_choice.ktc", 1510, 4, 4},
    {"flash/trial/t_choice_frame_%s.ktc", 1500, 7, 0},
    {"flash/trial/t_choice_time.ktc", 1520, 0, 0},
    {"flash/trial/t_kettei.ktc", 1520, 0, 1},
};

constexpr int32_t kGuideLine = 4;  // of the "Adventure" table
constexpr float kGuideAt[2] = {1300.0f, -240.0f};
// The gauge's intro ends at this frame; its run down spans the next 1799.
constexpr int32_t kGaugeRunFrame = 51;
constexpr int32_t kGaugeRunFrames = 1799;

}  // namespace

TrialChoicePrompt::TrialChoicePrompt(FlashSlots& flash, TrialHudStory& story) : flash_(&flash), story_(&story) {
  for (int32_t i = 0; i < kMostAnswers; ++i) story_->SetChoiceChecked(i, false);
}

void TrialChoicePrompt::ReleaseAll() {
  for (TrialHudElement& el : elements_) el.Release(*flash_);
}

bool TrialChoicePrompt::Start(int32_t count, int32_t initial_cursor, int32_t time_limit,
                              const char16_t* const texts[kMostAnswers]) {
  if (count < 2 || count > kMostAnswers || initial_cursor < 0 || initial_cursor >= count) return false;
  count_ = count;
  initial_cursor_ = initial_cursor;
  time_left_ = std::max(time_limit, 0);
  cursor_ = -1;
  for (int32_t i = 0; i < kMostAnswers; ++i) texts_[i] = texts != nullptr ? texts[i] : nullptr;
  for (TrialHudElement& el : elements_) el.state = 1;
  return true;
}

bool TrialChoicePrompt::IsLoaded() const {
  for (const TrialHudElement& el : elements_)
    if (el.Has()) return el.state >= kLoaded;
  return false;
}

void TrialChoicePrompt::CountdownDigits(int32_t t, int32_t out[kDigits]) {
  t = std::max(t, 0);
  const int32_t seconds = (t / 60) % 60;
  const int32_t d[kDigits] = {(2 * t % 60) % 10, (t % 60) % 10, (t % 60) / 6, seconds % 10, seconds / 10, 0, 0};
  std::copy(d, d + kDigits, out);
}

void TrialChoicePrompt::Update() {
  for (int32_t e = 0; e < kElements; ++e) _Element(e);
}

void TrialChoicePrompt::_Element(int32_t e) {
  TrialHudElement& el = elements_[e];
  switch (el.state) {
    case 1:
      story_->SetChoosing(true);
      el.Load(*flash_, kElementTable[e].path, story_->LanguageWord());
      break;
    case 2:
      if (el.IsLoaded(*flash_)) _Loaded(e);
      break;
    case kLoaded:
      if (e == kGuide && std::all_of(elements_, elements_ + kElements, [](const TrialHudElement& x) {
            return x.state == kLoaded;
          }))
        _Begin();
      break;
    case kComingIn:
      _ComingIn(e);
      break;
    case kInput:
      if (e == kAnswers) _Input();
      if (e == kFrame) _Digits();
      if (e == kTimeGauge) FadeTimeGauge(1);
      break;
    case kLeaving:
      if (e == kAnswers) _Leave();
      break;
    default:
      break;
  }
}

void TrialChoicePrompt::_Loaded(int32_t e) {
  TrialHudElement& el = elements_[e];
  el.SetUp(*flash_, kElementTable[e]);
  el.state = kLoaded;
  flash_->SetActive(el.slot, 0);
  if (e == kGuide) {
    const char16_t* guide = story_->Text("Adventure", kGuideLine);
    flash_->SetDictionaryText(el.slot, KtStringHash("t_kettei_guide"), guide != nullptr ? guide : u"");
    flash_->SetPosition(el.slot, kGuideAt[0], kGuideAt[1]);
  }
}

void TrialChoicePrompt::_Play(int32_t e, const char* label) {
  const TrialHudElement& el = elements_[e];
  if (el.state < kLoaded || !el.Has()) return;
  flash_->GotoLabelName(el.slot, label, 1);
  flash_->SetActive(el.slot, 1);
}

void TrialChoicePrompt::_AllStates(int32_t state) {
  for (TrialHudElement& el : elements_) el.state = state;
}

void TrialChoicePrompt::_PlayAnswers(const char* kind, bool with_cursor) {
  char label[24];
  if (with_cursor)
    std::snprintf(label, sizeof(label), "fl_%s_%d_%d", kind, count_, cursor_ + 1);
  else
    std::snprintf(label, sizeof(label), "fl_%s_%d", kind, count_);
  _Play(kAnswers, label);
}

bool TrialChoicePrompt::_Japanese() const { return std::strcmp(story_->LanguageWord(), "JP") == 0; }

void TrialChoicePrompt::_Begin() {
  time_limit_ = time_left_;
  _Play(kTimeGauge, time_limit_ > 0 ? "fl_start" : "fl_in");
  _PlayAnswers("in", false);
  _Play(kFrame, _Japanese() ? "fl_in" : "fl_in_lang");
  _Play(kGuide, "fl_in");
  _Checks();
  _Texts();
  _AllStates(kComingIn);
}

void TrialChoicePrompt::_ComingIn(int32_t e) {
  if (e == kAnswers && cursor_ != initial_cursor_) {
    if (!flash_->IsPlayEnd(elements_[kAnswers].slot)) return;
    cursor_ = initial_cursor_;
    _Texts();
    _PlayAnswers("sele", true);
  }
  if (e == kFrame) _Digits();
  if (e == kTimeGauge) FadeTimeGauge(1);
  // The answers wait for the script's go-ahead once they hold their cursor.
  if ((e != kAnswers || cursor_ == initial_cursor_) && story_->ChoicesOpen()) _AllStates(kInput);
}

void TrialChoicePrompt::_Input() {
  _Checks();
  if (story_->IsWorldPaused()) return;
  const bool heart_zero = story_->Voice() == 0;
  if ((time_limit_ > 0 && time_left_ > 0) || heart_zero) {
    --time_left_;
    const int32_t gauge = elements_[kTimeGauge].slot;
    // No limit (a heart-zero end) leaves the gauge where it is.
    if (time_limit_ > 0 && gauge >= 0 && flash_->GetCurrentFrame(gauge) >= kGaugeRunFrame) {
      flash_->GotoFrame(gauge, (time_limit_ - time_left_) * kGaugeRunFrames / time_limit_ + kGaugeRunFrame, 1);
    }
    if (time_left_ == 0 || heart_zero) {
      cursor_ = -1;
      _PlayAnswers("out", false);
      _Play(kFrame, _Japanese() ? "fl_out" : "fl_out_lang");
      _Play(kGuide, "fl_out");
      _Play(kTimeGauge, "fl_stop");
      _AllStates(kLeaving);
      return;
    }
  }
  const TrialHudInput input = story_->ReadInput();
  if (input.up_pressed || input.down_pressed) {
    cursor_ = input.up_pressed ? (cursor_ + count_ - 1) % count_ : (cursor_ + 1) % count_;
    _Texts();
    _PlayAnswers("sele", true);
    story_->PlaySe("Q7_SE_005", 1.0f);
  } else if (input.y && cursor_ >= 0) {
    story_->SetChoiceChecked(cursor_, true);
    _Checks();
    _PlayAnswers("ok", true);
    _Play(kFrame, _Japanese() ? "fl_out" : "fl_out_lang");
    _Play(kGuide, "fl_out");
    _AllStates(kLeaving);
    story_->PlaySe("Q7_SE_001", 1.0f);
  }
}

void TrialChoicePrompt::_Leave() {
  _Digits();
  if (alpha_ > 0.0f) FadeTimeGauge(0);
  if (!flash_->IsPlayEnd(elements_[kAnswers].slot)) return;
  flash_->SetActive(elements_[kAnswers].slot, 0);
  char label[24];
  if (story_->Voice() == 0)
    std::snprintf(label, sizeof(label), "ChkHeartZero");
  else if (cursor_ < 0)
    std::snprintf(label, sizeof(label), "ChkTimeOut");
  else
    std::snprintf(label, sizeof(label), "Choice%d", cursor_);
  story_->JumpToLabel(label);
  story_->EndChoice();
  _Finish();
}

void TrialChoicePrompt::_Finish() {
  count_ = time_left_ = time_limit_ = 0;
  alpha_ = 1.0f;
  ReleaseAll();
  story_->SetChoosing(false);
}

void TrialChoicePrompt::FadeTimeGauge(int32_t in) {
  alpha_ = std::clamp(alpha_ + (in != 0 ? 0.1f : -0.1f), 0.0f, 1.0f);
  if (elements_[kTimeGauge].Has()) flash_->SetAlpha(elements_[kTimeGauge].slot, alpha_);
}

void TrialChoicePrompt::ClearChecks() {
  for (int32_t i = 0; i < kMostAnswers; ++i) story_->SetChoiceChecked(i, false);
  _Checks();
}

void TrialChoicePrompt::_Checks() {
  const TrialHudElement& el = elements_[kAnswers];
  if (!el.Has() || el.state < kLoaded) return;
  for (int32_t i = 0; i < kMostAnswers; ++i) {
    char child[32];
    std::snprintf(child, sizeof(child), "p_t_choice_check_%03d", i);
    flash_->SetChildVisible(el.slot, child, story_->ChoiceChecked(i) ? 1 : 0);
  }
}

void TrialChoicePrompt::_Texts() {
  const TrialHudElement& el = elements_[kAnswers];
  if (!el.Has()) return;
  for (int32_t i = 0; i < kMostAnswers; ++i) {
    char key[16];
    std::snprintf(key, sizeof(key), "t_choice_%03d", i);
    flash_->SetDictionaryText(el.slot, KtStringHash(key), texts_[i] != nullptr ? texts_[i] : u"");
  }
}

void TrialChoicePrompt::_Digits() {
  const TrialHudElement& el = elements_[kFrame];
  if (!el.Has() || el.state < kLoaded) return;
  int32_t digits[kDigits];
  CountdownDigits(time_left_, digits);
  for (int32_t i = 0; i < kDigits; ++i) {
    char child[40], image[40];
    std::snprintf(child, sizeof(child), "p_t_choice_time_num_%03d", i);
    std::snprintf(image, sizeof(image), "t_choice_time_num_%03d.png", digits[i]);
    flash_->SetChildTextureByName(el.slot, child, image);
  }
}
