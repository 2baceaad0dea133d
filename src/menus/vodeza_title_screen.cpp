#include "menus/vodeza_title_screen.h"

#include <cstdio>

#include "flash/flash_slots.h"
#include "kernel/log.h"
#include "menus/vodeza_title_host.h"
#include "menus/vodeza_window.h"

namespace {

constexpr const char* kPackages[2] = {"flash/vodeza/vodeza_title_%s.ktc", "flash/vodeza/vodeza_title_sele_%s.ktc"};
constexpr int32_t kPriorities[2] = {10, 11};
constexpr const char* kCursorWithDate[3] = {"fl_wait_start", "fl_wait_load", "fl_wait_back"};
constexpr const char* kCursorWithout[2] = {"fl_wait_start_1", "fl_wait_back_1"};

}  // namespace

bool VodezaTitleScreen::_Load() {
  for (int32_t i = 0; i < 2; ++i) {
    if (load_states_[i] == 1) {
      char path[128];
      std::snprintf(path, sizeof(path), kPackages[i], host_.GetLanguageWord());
      slots_[i] = flash_.Load(path, kLoadGroup, -1);
      load_states_[i] = 2;
    }
    if (load_states_[i] == 2 && flash_.IsFailed(slots_[i])) {
      KtLog(KtLogLevel::kError, "date-mode title: \"%s\" cannot load; back to the title", kPackages[i]);
      return false;
    }
    if (load_states_[i] == 2 && flash_.IsLoaded(slots_[i])) {
      flash_.SetLayer(slots_[i], -1);
      flash_.SetPriority(slots_[i], kPriorities[i]);
      flash_.ReserveSpriteLabels(slots_[i], 5);
      load_states_[i] = 3;
    }
  }
  return true;
}

void VodezaTitleScreen::_PlayMenu(const char* with_date, const char* without) {
  flash_.GotoLabelName(slots_[kMenu], has_continue_ != 0 ? with_date : without, 1);
}

void VodezaTitleScreen::_PlayCursor() {
  flash_.GotoLabelName(slots_[kMenu], has_continue_ != 0 ? kCursorWithDate[cursor_] : kCursorWithout[cursor_], 1);
}

void VodezaTitleScreen::_Input(const VodezaInput& input) {
  if (input.cancel) {
    host_.PlaySe("Q7_SE_004");
    answer_ = kBack;
    _PlayMenu("fl_out", "fl_out_1");
    state_ = 10;
    return;
  }
  if (input.decide) {
    host_.PlaySe("Q7_SE_001");
    state_ = 10;
    if (has_continue_ == 0) {
      answer_ = cursor_ == 0 ? kNewDate : kBack;
      flash_.GotoLabelName(slots_[kMenu], cursor_ == 0 ? "fl_start_ok_1" : "fl_back_ok_1", 1);
      return;
    }
    answer_ = cursor_ + 1;
    if (cursor_ == 1 && host_.IsDateStoryTooNew()) {
      window_.Open(VodezaWindow::kMessage, host_.GetMenuText(kTooNewLine));
      state_ = 9;
    } else if (cursor_ == 0) {
      window_.Open(VodezaWindow::kNoFirst, host_.GetMenuText(kConfirmNewLine));
      state_ = 8;
    } else {
      flash_.GotoLabelName(slots_[kMenu], cursor_ == 1 ? "fl_load_ok" : "fl_back_ok", 1);
    }
    return;
  }
  if (MoveVodezaCursor(input, _Entries(), &cursor_)) {
    host_.PlaySe("Q7_SE_005");
    _PlayCursor();
    char event[48];
    std::snprintf(event, sizeof(event), "date title: cursor on %d", cursor_);
    host_.Report(event);
  }
}

int32_t VodezaTitleScreen::Update(const VodezaInput& input) {
  switch (state_) {
    case 1:
      answer_ = kBack;
      has_continue_ = cursor_ = host_.HasDateStory() ? 1 : 0;
      load_states_[kTitle] = load_states_[kMenu] = 1;
      host_.ShowLoadingScreen();
      state_ = 2;
      break;
    case 2:
      if (!_Load()) {
        // Nothing to show: back to the title sequence rather than a black screen for ever.
        host_.HideLoadingScreen();
        Release();
        state_ = 0;
        return kBack;
      }
      if (load_states_[kTitle] == 3 && load_states_[kMenu] == 3) {
        host_.HideLoadingScreen();
        state_ = 3;
      }
      break;
    case 3:
      host_.PlayBgm("Q7_BGM_013");
      host_.StartFade(1, 60.0f);
      flash_.GotoLabelName(slots_[kTitle], "fl_in", 1);
      state_ = 4;
      break;
    case 4:
      if (input.any_key) {
        flash_.GotoLabelName(slots_[kTitle], "fl_wait", 1);
        state_ = 6;
      }
      if (flash_.IsPlayEnd(slots_[kTitle])) state_ = 5;
      break;
    case 5:
      _PlayMenu("fl_in", "fl_in_1");
      state_ = 6;
      break;
    case 6:
      if (!flash_.IsPlayEnd(slots_[kMenu])) break;
      _PlayCursor();
      state_ = 7;
      host_.Report("date title: menu open");
      break;
    case 7:
      _Input(input);
      break;
    case 8:
      if (window_.IsBusy()) break;
      if (window_.GetResult() == 1) {
        flash_.GotoLabelName(slots_[kMenu], "fl_start_ok", 1);
        state_ = 11;
      } else {
        state_ = 7;
      }
      break;
    case 9:
      if (!window_.IsBusy()) state_ = 7;
      break;
    case 10:
      state_ = 11;
      break;
    case 11:
      if (flash_.IsPlayEnd(slots_[kMenu])) state_ = 12;
      break;
    case 12:
      host_.StartFade(0, 2.0f);
      host_.StopBgm(120);
      state_ = 13;
      break;
    case 13:
      if (!host_.IsFadeDone()) break;
      Release();
      state_ = 0;
      return answer_;
    default:
      break;
  }
  return kRunning;
}

void VodezaTitleScreen::Release() {
  for (int32_t i = 0; i < 2; ++i) {
    if (slots_[i] >= 0) flash_.Release(slots_[i]);
    slots_[i] = -1;
    load_states_[i] = 0;
  }
}
