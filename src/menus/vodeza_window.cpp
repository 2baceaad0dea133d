#include "menus/vodeza_window.h"

#include "flash/flash_slots.h"
#include "kernel/log.h"
#include "kernel/string_hash.h"
#include "menus/vodeza_title_host.h"
#include "tables/game_resident_manager.h"

const char* VodezaTitleHost::GetLanguageWord() const {
  const char* word = GameResidentManager::GetLanguageCode(GetTextLanguage());
  return word != nullptr ? word : "OTHER";
}

void VodezaWindow::Load() {
  if (slot_ < 0) slot_ = flash_.Load(kPackage, kLoadGroup, -1);
  failed_ = false;
  state_ = 4;
}

void VodezaWindow::Open(int32_t kind, const char16_t* text) {
  if (state_ != 5) {
    KtLog(KtLogLevel::kWarning, "date-mode window: opened while not ready (state %d); ignored", state_);
    return;
  }
  kind_ = kind >= kMessage && kind <= kNoFirst ? kind : kMessage;
  cursor_ = kind_ == kNoFirst ? 1 : 0;
  answer_ = 0;
  flash_.SetActive(slot_, 1);
  flash_.SetDictionaryText(slot_, KtStringHash("vodeza_window_text"), text);
  flash_.GotoLabelName(slot_, kind_ == kMessage ? "fl_in_ok" : "fl_in", 1);
  state_ = 6;
}

void VodezaWindow::_PlayCursor() {
  flash_.GotoLabelName(slot_, kind_ == kMessage ? "fl_wait_ok" : cursor_ == 0 ? "fl_wait_yes" : "fl_wait_no", 1);
}

void VodezaWindow::Update(const VodezaInput& input) {
  switch (state_) {
    case 4:
      if (flash_.IsFailed(slot_)) {
        if (!failed_) KtLog(KtLogLevel::kError, "date-mode window: \"%s\" cannot load", kPackage);
        failed_ = true;
      } else if (flash_.IsLoaded(slot_)) {
        flash_.SetPriority(slot_, kPriority);
        flash_.CreateTextDictionary(slot_, 1);
        flash_.SetActive(slot_, 0);
        state_ = 5;
      }
      break;
    case 6:
      if (!flash_.IsPlayEnd(slot_)) break;
      _PlayCursor();
      state_ = 7;
      break;
    case 7:
      if (input.decide) {
        host_.PlaySe("Q7_SE_001");
        answer_ = kind_ == kMessage || cursor_ == 0 ? 1 : 2;
      } else if (input.cancel) {
        host_.PlaySe("Q7_SE_004");
        answer_ = 2;
      } else if (kind_ != kMessage && (input.left || input.right || input.up || input.down)) {
        host_.PlaySe("Q7_SE_005");
        cursor_ = 1 - cursor_;
        _PlayCursor();
        break;
      } else {
        break;
      }
      flash_.GotoLabelName(slot_, "fl_out", 1);
      state_ = 8;
      break;
    case 8:
      if (!flash_.IsPlayEnd(slot_)) break;
      flash_.SetActive(slot_, 0);
      state_ = 5;
      break;
    default:
      break;
  }
}

void VodezaWindow::Close() {
  if (slot_ >= 0) flash_.Release(slot_);
  slot_ = -1;
  state_ = 0;
}
