// The program world's choice window: load, open, the cursor and the choice.
#include "trial_hud/program_world_choice.h"

#include <algorithm>
#include <cstdio>

#include "flash/flash_slots.h"
#include "kernel/string_hash.h"
#include "trial_hud/program_world_story.h"

namespace {

constexpr char16_t kTag[] = u"<CLT=09>";
constexpr int32_t kTagLength = 8;
constexpr const char* kKeys[ProgramWorldChoice::kMaxOptions] = {"adv_choices_text_003", "vodeza_sentaku_000",
                                                               "vodeza_sentaku_001", "vodeza_sentaku_002"};
constexpr int32_t kOverrideRecords = 4;

// The labels of an option count: the three-option timeline names its labels
// without the count ("fl_wait_000", "fl_ok_000"), the others with it and
// from 1 ("fl_sele_2_1", "fl_ok_4_4").
void OptionLabel(char* out, size_t size, int32_t count, const char* kind, int32_t option) {
  if (count == 3) {
    std::snprintf(out, size, "fl_%s_%03d", kind[0] == 's' ? "wait" : kind, option);
  } else {
    std::snprintf(out, size, "fl_%s_%d_%d", kind, count, option + 1);
  }
}

void CountLabel(char* out, size_t size, int32_t count, const char* kind) {
  if (count == 3) {
    std::snprintf(out, size, "fl_%s", kind);
  } else {
    std::snprintf(out, size, "fl_%s_%d", kind, count);
  }
}

}  // namespace

ProgramWorldChoice::ProgramWorldChoice(FlashSlots& flash, ProgramWorldStory& story) : flash_(&flash), story_(&story) {
  for (auto& copy : texts_)
    for (char16_t* text : copy) std::copy(kTag, kTag + kTagLength + 1, text);
}

void ProgramWorldChoice::Release() {
  if (player_ >= 0) flash_->Release(player_);
  player_ = -1;
}

void ProgramWorldChoice::_Play(const char* label) {
  if (player_ >= 0) flash_->GotoLabelName(player_, label, 1);
}

void ProgramWorldChoice::_PlayCursorLabel(const char* kind) {
  char label[32];
  OptionLabel(label, sizeof(label), count_, kind, cursor_);
  _Play(label);
}

void ProgramWorldChoice::Open(int32_t count, int32_t time, const char16_t* const texts[kMaxOptions]) {
  count_ = static_cast<int16_t>(std::clamp(count, 2, kMaxOptions));
  cursor_ = shown_cursor_ = 0;
  time_ = time;
  time_frames_ = time * 60;
  for (int32_t i = 0; i < count_; ++i) {
    const char16_t* text = texts != nullptr && texts[i] != nullptr ? texts[i] : u"";
    // Longer texts are cut so the tag and the terminator still fit.
    int32_t n = 0;
    while (text[n] != 0 && n < kTextSize - kTagLength - 1) ++n;
    for (auto& copy : texts_) {
      std::copy(text, text + n, copy[i] + kTagLength);
      copy[i][kTagLength + n] = 0;
    }
  }
  if (state_ < kIdle) {
    // The window comes up when its package is in; the load goes on.
    open_pending_ = true;
    return;
  }
  _Opened();
}

void ProgramWorldChoice::_Opened() {
  open_pending_ = false;
  char label[16];
  CountLabel(label, sizeof(label), count_, "in");
  if (player_ >= 0) {
    flash_->GotoLabelName(player_, label, 1);
    flash_->SetActive(player_, 1);
    flash_->CreateTextDictionary(player_, kMaxOptions);
  }
  _WriteKeys();
  state_ = kOpened;
}

void ProgramWorldChoice::_WriteKeys() {
  if (player_ < 0) return;
  for (int32_t k = 0; k < kMaxOptions; ++k) {
    const int32_t option = k - (kMaxOptions - count_);
    const uint32_t key = KtStringHash(kKeys[k]);
    if (option < 0) {
      flash_->RemoveDictionaryText(player_, key);
      continue;
    }
    flash_->SetDictionaryText(player_, key, texts_[option == cursor_ ? 0 : 1][option]);
  }
  if (count_ == 3) story_->SetFontTextFlag(1);
}

void ProgramWorldChoice::PlayLabelName(const char* label) {
  if (state_ < kIdle || player_ < 0) return;
  flash_->GotoLabelName(player_, label, 1);
  flash_->SetActive(player_, 1);
}

void ProgramWorldChoice::Update() {
  switch (state_) {
    case kNotLoaded:
      player_ = flash_->Load(kPackage, kLoadGroup, -1);
      state_ = kLoading;
      break;
    case kLoading:
      if (player_ < 0 || !flash_->IsLoaded(player_)) break;
      flash_->ReserveSpriteLabels(player_, kOverrideRecords);
      flash_->SetPriority(player_, kPriority);
      flash_->SetActive(player_, 0);
      state_ = kIdle;
      if (open_pending_) _Opened();
      break;
    case kOpened:
      if (story_->ChoicesOpen()) {
        state_ = kInput;
        char line[48];
        std::snprintf(line, sizeof(line), "program world: choice of %d open", count_);
        story_->Report(line);
      }
      break;
    case kInput: {
      // The backlog or the handbook over the story takes the input.
      if (story_->IsMenuOpen()) break;
      const TrialHudInput input = story_->ReadInput();
      if (input.up_pressed || input.down_pressed) {
        cursor_ = static_cast<int16_t>(input.up_pressed ? (cursor_ + count_ - 1) % count_ : (cursor_ + 1) % count_);
        _WriteKeys();
        _PlayCursorLabel("sele");
        story_->PlaySe("Q7_SE_005", 1.0f);
        char line[48];
        std::snprintf(line, sizeof(line), "program world: cursor on %d", cursor_);
        story_->Report(line);
      } else if (input.decide) {
        chosen_[KeySlot(count_, cursor_)] = true;
        _PlayCursorLabel("ok");
        story_->PlaySe("Q7_SE_001", 1.0f);
        state_ = kChosen;
      }
      break;
    }
    case kChosen: {
      if (player_ >= 0 && !flash_->IsPlayEnd(player_)) break;
      char label[16];
      std::snprintf(label, sizeof(label), "Choice%d", cursor_);
      story_->JumpToLabel(label);
      story_->EndChoice();
      state_ = kIdle;
      if (player_ >= 0) flash_->SetActive(player_, 0);
      count_ = 0;
      break;
    }
    default:
      break;
  }
}
