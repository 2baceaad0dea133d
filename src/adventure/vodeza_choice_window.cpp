#include "adventure/vodeza_choice_window.h"

#include <cstdio>

#include "adventure/adv_ui_sound.h"
#include "adventure/vodeza_host.h"
#include "flash/flash_slots.h"
#include "kernel/log.h"
#include "kernel/string_hash.h"
#include "menus/vodeza_input.h"

namespace {

constexpr const char* kRowKeys[VodezaChoiceWindow::kRows] = {"adv_choices_text_003", "vodeza_sentaku_000",
                                                             "vodeza_sentaku_001", "vodeza_sentaku_002"};
constexpr char16_t kTag[] = u"<CLT=09>";
constexpr int32_t kTagUnits = 8;
constexpr int32_t kSpriteLabels = 4;
constexpr int32_t kKeyIcons = 3;
constexpr int32_t kDayIcons = 6, kNightIcons = 9;
constexpr int32_t kButtonTexture = 2;

}  // namespace

void VodezaChoiceWindow::_PollLoad() {
  if (load_state_ == 0) {
    slot_ = flash_.Load(kPackage, kLoadGroup, -1);
    load_state_ = 1;
    if (state_ == kNotLoaded) state_ = kLoading;
  }
  if (load_state_ != 1) return;
  if (slot_ < 0 || flash_.IsFailed(slot_)) {
    // The answers still work without their picture: the story is never held on it.
    KtLog(KtLogLevel::kError, "date answers: \"%s\" cannot load; the answers are not drawn", kPackage);
    flash_.Release(slot_);
    slot_ = -1;
  } else if (!flash_.IsLoaded(slot_)) {
    return;
  } else {
    flash_.ReserveSpriteLabels(slot_, kSpriteLabels);
    flash_.SetPriority(slot_, kPriority);
    flash_.SetActive(slot_, state_ >= kSlideIn ? 1 : 0);
    // Opened while it loaded: its intro was not played yet.
    if (state_ >= kSlideIn) {
      flash_.CreateTextDictionary(slot_, kRows);
      flash_.GotoLabelName(slot_, "fl_in", 1);
      _UpdateTexts();
    }
  }
  load_state_ = 2;
  if (state_ == kLoading) state_ = kIdle;
}

bool VodezaChoiceWindow::Open(int32_t count, int32_t seconds, const char16_t* const texts[kRows],
                              int32_t cancel_picks_second) {
  if (count < 2 || count > kRows) {
    KtLog(KtLogLevel::kError, "date answers: %d answers, none of 2-4; not opened", count);
    return false;
  }
  count_ = count;
  cursor_ = start_cursor_ = 0;
  seconds_ = seconds;
  cancel_picks_second_ = cancel_picks_second;
  picked_ = false;
  for (int32_t k = 0; k < kRows; ++k) {
    char16_t* out = texts_[k];
    int32_t n = 0;
    for (; n < kTagUnits; ++n) out[n] = kTag[n];
    const char16_t* text = k < count && texts != nullptr ? texts[k] : nullptr;
    for (int32_t i = 0; text != nullptr && text[i] != u'\0' && n < kTextUnits - 1; ++i) out[n++] = text[i];
    out[n] = u'\0';
  }
  if (load_state_ == 2 && slot_ >= 0) {
    flash_.GotoLabelName(slot_, "fl_in", 1);
    flash_.SetActive(slot_, 1);
    flash_.CreateTextDictionary(slot_, kRows);
  }
  _UpdateTexts();
  state_ = kSlideIn;
  return true;
}

void VodezaChoiceWindow::_UpdateTexts() {
  for (int32_t row = 0; row < kRows; ++row) {
    const int32_t k = row - (kRows - count_);
    row_text_[row] = k >= 0 && k < count_ ? texts_[k] : nullptr;
  }
  if (count_ == 3) host_.SetColorTagColumn(1);
  if (slot_ < 0 || load_state_ != 2) return;
  for (int32_t row = 0; row < kRows; ++row) flash_.SetDictionaryText(slot_, KtStringHash(kRowKeys[row]), row_text_[row]);
}

// The cursor's label, or with "ok" the decided one: three answers have
// labels of their own, two and four the choice window's numbering.
void VodezaChoiceWindow::_PlayCursor(const char* kind) {
  char label[24];
  if (count_ == 3) {
    std::snprintf(label, sizeof(label), "fl_%s_%03d", kind[0] == 'o' ? "ok" : "wait", cursor_);
  } else {
    std::snprintf(label, sizeof(label), "fl_%s_%d_%d", kind[0] == 'o' ? "ok" : "sele", count_, cursor_ + 1);
  }
  flash_.GotoLabelName(slot_, label, 1);
}

void VodezaChoiceWindow::_UpdateKeyIcons() {
  if (load_state_ != 2 || slot_ < 0) return;
  const int32_t night = host_.GetNightFlag();
  if (night == night_cache_) return;
  night_cache_ = night;
  const int32_t first = night != 0 ? kNightIcons : kDayIcons;
  for (int32_t i = 0; i < kKeyIcons; ++i) flash_.SetTextureItem(slot_, kDayIcons + i, first + i);
}

void VodezaChoiceWindow::Update(const VodezaInput& input) {
  _PollLoad();
  if (state_ >= kSlideIn) flash_.SetChildTextureIndex(slot_, "p_bt", kButtonTexture);
  switch (state_) {
    case kSlideIn:
      if (cursor_ != start_cursor_) {
        if (!flash_.IsPlayEnd(slot_)) break;
        cursor_ = start_cursor_;
        _UpdateTexts();
        _PlayCursor("sele");
      } else if (host_.IsChoiceWaiting()) {
        state_ = kChoosing;
        host_.Report("date answers: choosing");
      }
      break;
    case kChoosing: {
      if (host_.IsMenuOpen()) break;
      const bool cancel = cancel_picks_second_ != 0 && input.cancel;
      if (input.decide || cancel) {
        if (cancel) cursor_ = 1;
        marks_[_Row(cursor_)] = 1;
        _PlayCursor("ok");
        sound_.PlaySe("Q7_SE_001", 1.0f);
        state_ = kClosing;
      } else if (input.up || input.down) {
        cursor_ = (cursor_ + (input.up ? count_ - 1 : 1)) % count_;
        _UpdateTexts();
        _PlayCursor("sele");
        sound_.PlaySe("Q7_SE_005", 1.0f);
        char event[48];
        std::snprintf(event, sizeof(event), "date answers: cursor on %d", cursor_);
        host_.Report(event);
      }
      break;
    }
    case kClosing:
      if (!flash_.IsPlayEnd(slot_)) break;
      std::snprintf(pick_, sizeof(pick_), "Choice%d", cursor_);
      picked_ = true;
      {
        char event[48];
        std::snprintf(event, sizeof(event), "date answers: %s", pick_);
        host_.Report(event);
      }
      state_ = kIdle;
      flash_.SetActive(slot_, 0);
      count_ = 0;
      break;
    default:
      break;
  }
  _UpdateKeyIcons();
}

bool VodezaChoiceWindow::TakePick(char (&out)[kPickCapacity]) {
  if (!picked_) return false;
  picked_ = false;
  std::snprintf(out, sizeof(out), "%s", pick_);
  return true;
}

void VodezaChoiceWindow::Release() {
  if (slot_ >= 0) flash_.Release(slot_);
  slot_ = -1;
  load_state_ = 0;
  state_ = kNotLoaded;
  night_cache_ = -1;
}
