#include "trial/trial_flash_panel.h"

#include <cstdio>

#include "flash/flash_slots.h"
#include "kernel/log.h"
#include "kernel/string_hash.h"

namespace {

constexpr uint32_t kQuestionKey = KtStringHash("t_sub_mondai");
constexpr uint32_t kGuideKey = KtStringHash("t_sub_mondai_guide");
constexpr int32_t kQuestionDictionarySize = 2;
constexpr int32_t kSeatTexture = 0;
constexpr int32_t kSeatNameTexture = 23;
constexpr int32_t kSeatNameFirstItem = 23;
constexpr int32_t kTitleTexture = 15;
constexpr int32_t kChapterTexture = 10;

}  // namespace

void TrialFlashPanel::Load(const char* name, int32_t priority, const char* language) {
  if (state_ != kIdle || name == nullptr) return;
  if (language != nullptr) {
    std::snprintf(path_, sizeof(path_), "flash/trial/%s_%s.ktc", name, language);
  } else {
    std::snprintf(path_, sizeof(path_), "flash/trial/%s.ktc", name);
  }
  priority_ = priority;
  state_ = kLoading;
  step_ = 1;
}

void TrialFlashPanel::Update() {
  if (state_ == kLoading && step_ == 1) {
    slot_ = flash_->Load(path_, kLoadGroup, -1);
    step_ = 2;
    if (slot_ < 0) {
      KtLog(KtLogLevel::kError, "TrialFlashPanel: no slot for \"%s\"; the panel shows nothing", path_);
      state_ = kReady;
    }
  } else if (state_ == kLoading && step_ == 2) {
    if (flash_->IsFailed(slot_)) {
      KtLog(KtLogLevel::kError, "TrialFlashPanel: \"%s\" cannot load; the panel shows nothing", path_);
      flash_->Release(slot_);
      slot_ = -1;
      state_ = kReady;
    } else if (flash_->IsLoaded(slot_)) {
      flash_->SetPriority(slot_, priority_);
      state_ = kReady;
    }
  } else if (turning_ && _Has()) {
    const float angles[4] = {kFocusPitch, angle_, 0.0f, 0.0f};
    flash_->Set3DAngles(slot_, angles);
    angle_ += 1.0f;
    if (angle_ >= 360.0f) angle_ -= 360.0f;
  }
}

void TrialFlashPanel::GotoLabel(uint32_t label_hash, int32_t play) {
  if (_Has()) flash_->GotoLabel(slot_, label_hash, play);
}

void TrialFlashPanel::SetPriority(int32_t priority) {
  if (!IsReady()) return;
  priority_ = priority;
  if (slot_ >= 0) flash_->SetPriority(slot_, priority);
}

bool TrialFlashPanel::IsPlayEnd() const { return slot_ < 0 || flash_->IsPlayEnd(slot_); }

void TrialFlashPanel::SetChildVisible(const char* name, int32_t visible) {
  if (_Has()) flash_->SetChildVisible(slot_, name, visible);
}

void TrialFlashPanel::Release() {
  if (slot_ >= 0) flash_->Release(slot_);
  slot_ = -1;
  state_ = kIdle;
  step_ = 0;
  turning_ = false;
}

void TrialFlashPanel::SetQuestion(const char16_t* question, const char16_t* guide_closed) {
  question_ = question;
  guide_open_ = 0;
  if (!_Has()) return;
  flash_->CreateTextDictionary(slot_, kQuestionDictionarySize);
  flash_->SetDictionaryText(slot_, kQuestionKey, question);
  flash_->SetDictionaryText(slot_, kGuideKey, guide_closed);
}

void TrialFlashPanel::SetGuide(int32_t open, const char16_t* guide_line) {
  guide_open_ = open;
  if (_Has()) flash_->SetDictionaryText(slot_, kGuideKey, guide_line);
}

void TrialFlashPanel::_SetItem(int32_t index, int32_t item) {
  if (!_Has()) return;
  // A package with fewer pictures than the seats or the characters shows
  // what it has rather than a picture from past its list.
  if (item < 0 || item >= flash_->GetTextureCount(slot_)) {
    KtLog(KtLogLevel::kWarning, "TrialFlashPanel: \"%s\" has no picture %d for texture %d", path_, item, index);
    return;
  }
  flash_->SetTextureItem(slot_, index, item);
}

void TrialFlashPanel::SetSeat(int32_t seat, int32_t character) {
  seat_ = seat;
  _SetItem(kSeatTexture, seat);
  if (character >= 0) _SetItem(kSeatNameTexture, character + kSeatNameFirstItem);
}

void TrialFlashPanel::SetTitleArt(int32_t mode, int32_t chapter_save_number) {
  if (mode != 2) _SetItem(kTitleTexture, mode == 0 ? 15 : 17);
  if (chapter_save_number >= 1 && chapter_save_number <= 6) _SetItem(kChapterTexture, 15 - chapter_save_number);
}

void TrialFlashPanel::Set3D() {
  turning_ = true;
  if (!_Has()) return;
  flash_->SetDraw3D(slot_, 1);
  flash_->SetLayer(slot_, 0);
  const float scale[4] = {kFocusScale, kFocusScale, kFocusScale, 1.0f};
  flash_->Set3DScale(slot_, scale);
}

void TrialFlashPanel::PlaceAt(const float position[3], float height, float scale) {
  if (!_Has()) return;
  const float at[4] = {position[0], kFocusHeightFactor * height, position[2], 1.0f};
  flash_->Set3DPosition(slot_, at);
  const float s = scale * kFocusScale;
  const float scales[4] = {s, s, s, 1.0f};
  flash_->Set3DScale(slot_, scales);
}
