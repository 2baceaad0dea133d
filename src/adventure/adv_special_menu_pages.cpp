// The chapter-6 menu's pages. Each ends the same way: steps 9 to 12 take a
// frame each and step 12 reports 1; a closing entry enters at step 10.
#include <cstdio>
#include <initializer_list>

#include "adventure/adv_special_menu.h"
#include "flash/flash_slots.h"
#include "tables/game_resident_manager.h"

namespace {

// The page's state: page 0 -> 5, 1 -> 6, 2 -> 8 ... 12 -> 18, 13 -> 7.
int32_t PageState(int32_t page) { return page == 13 ? 7 : page <= 1 ? 5 + page : page + 6; }
constexpr int32_t kTitleCount = 8;
constexpr int32_t kVisibleTitleCount = 4;

}  // namespace

void AdvSpecialMenuController::_Play(int32_t slot, const char* label) {
  if (slot >= 0) flash_.GotoLabelName(slot, label, 1);
}

void AdvSpecialMenuController::_PlayPanels(int32_t which, const char* label) {
  for (auto& panel : panels_) _Play(panel[which], label);
}

bool AdvSpecialMenuController::_Ended(int32_t main) const { return flash_.IsPlayEnd(main_[main]); }

void AdvSpecialMenuController::_RandomPanels() {
  // Four different animations out of five.
  for (int32_t p = 0; p < 4; ++p) {
    bool taken = true;
    while (taken) {
      panel_order_[p] = host_.RandomSignedInt(4);
      taken = false;
      for (int32_t q = 0; q < p; ++q) taken = taken || panel_order_[q] == panel_order_[p];
    }
  }
  for (int32_t p = 0; p < 4; ++p) {
    char label[24];
    std::snprintf(label, sizeof(label), "fl_in_%d", 2 + panel_order_[p]);
    _Play(panels_[p][kPanelAnim], label);
  }
}

void AdvSpecialMenuController::_PanelsOut() {
  for (int32_t p = 0; p < 4; ++p) {
    char label[24];
    std::snprintf(label, sizeof(label), "fl_out_%d", 2 + panel_order_[p]);
    _Play(panels_[p][kPanelAnim], label);
  }
}

bool AdvSpecialMenuController::_LoadingSequence(int32_t seconds) {
  if (sequence_ == 0) {
    _Play(main_[kLoading], "fl_in");
    _PlayPanels(kPanelLoading, "fl_in");
    timer_ = 0;
    sequence_ = 1;
  }
  flash_.SetChildVisible(main_[kLoading], "p_00", 1);
  flash_.SetChildVisible(main_[kLoading], "p_01", 0);
  flash_.SetChildVisible(main_[kLoading], "p_subtitle", 0);
  ++timer_;
  if (!_Ended(kLoading) || timer_ < seconds * 60) return false;
  _Play(main_[kLoading], "fl_out");
  _PlayPanels(kPanelLoading, "fl_out");
  sequence_ = 0;
  return true;
}

void AdvSpecialMenuController::_Close(int32_t list, int32_t extra) {
  host_.PlaySe("Q7_SE_858");
  _Play(main_[list], "fl_out");
  if (extra >= 0) _Play(main_[extra], "fl_out");
  _PanelsOut();
  step_ = 10;
}

void AdvSpecialMenuController::_ShowTitles() {
  const char* word = GameResidentManager::GetLanguageCode(host_.GetTextLanguage());
  if (word == nullptr) word = "OTHER";
  for (int32_t k = 0; k < kVisibleTitleCount; ++k) {
    char part[8], picture[32];
    std::snprintf(part, sizeof(part), "p_%02d", k + 1);
    std::snprintf(picture, sizeof(picture), "title_%02d_%s.png", scroll_ + k + 1, word);
    flash_.SetChildTextureByName(main_[kTitles], part, picture);
  }
}

void AdvSpecialMenuController::_TitleInput(const AdvSpecialMenuInput& input, bool decide_allowed) {
  if (!host_.IsScriptWaiting()) return;
  if (!input_reported_) _Report("takes input on page", page_);
  input_reported_ = true;
  if (decide_allowed && input.decide) {
    if (scroll_ + cursor_ == kTitleCount - 1)
      _Close(kTitles, kScroll);
    else
      result_ = 2;
    return;
  }
  bool moved = false;
  if (input.up && (cursor_ > 0 || scroll_ > 0)) {
    cursor_ > 0 ? --cursor_ : --scroll_;
    moved = true;
  } else if (input.down && (cursor_ < kVisibleTitleCount - 1 || scroll_ < kTitleCount - kVisibleTitleCount)) {
    cursor_ < kVisibleTitleCount - 1 ? ++cursor_ : ++scroll_;
    moved = true;
  }
  if (!moved) return;
  _Report("title", scroll_ + cursor_);
  host_.PlaySe("Q7_SE_857");
  char label[24];
  std::snprintf(label, sizeof(label), "fl_wait_%d", 1 + cursor_);
  _Play(main_[kTitles], label);
  std::snprintf(label, sizeof(label), "fl_wait_%d", 1 + scroll_ + cursor_);
  _Play(main_[kScroll], label);
  if (!decide_allowed && scroll_ + cursor_ >= kTitleCount - 1) step_ = 9;
}

void AdvSpecialMenuController::_MenuInput(const AdvSpecialMenuInput& input, int32_t menu, int32_t last) {
  if (!host_.IsScriptWaiting()) return;
  if (!input_reported_) _Report("takes input on page", page_);
  input_reported_ = true;
  if (input.decide) {
    if (cursor_ == 0)
      _Close(menu, -1);
    else
      result_ = 2;
    return;
  }
  const int32_t before = cursor_;
  if (input.up && cursor_ > 0)
    --cursor_;
  else if (input.down && cursor_ < last)
    ++cursor_;
  if (cursor_ == before) return;
  _Report("entry", cursor_);
  host_.PlaySe("Q7_SE_857");
  char label[24];
  std::snprintf(label, sizeof(label), "fl_wait_%d", 1 + cursor_);
  _Play(main_[menu], label);
}

void AdvSpecialMenuController::_YesNoInput(const AdvSpecialMenuInput& input) {
  if (!host_.IsScriptWaiting()) return;
  if (!input_reported_) _Report("takes input on page", page_);
  input_reported_ = true;
  if (input.decide) {
    if (cursor_ == 0)
      _Close(kAuto, -1);
    else
      result_ = 2;
    return;
  }
  if (input.left && cursor_ > 0) {
    cursor_ = 0;
    _Play(main_[kAuto], "fl_wait_2_yes");
    _Report("answer", cursor_);
  } else if (input.right && cursor_ == 0) {
    cursor_ = 1;
    _Play(main_[kAuto], "fl_wait_2_no");
    _Report("answer", cursor_);
  }
}

void AdvSpecialMenuController::_Report(const char* what, int32_t n) {
  char event[64];
  std::snprintf(event, sizeof(event), "chapter-6 menu: %s %d", what, n);
  host_.Report(event);
}

void AdvSpecialMenuController::Update(const AdvSpecialMenuInput& input) {
  if (state_ == 1) {
    state_ = 3;
    _SetUp();
    sequence_ = 0;
    if (resume_ != 0) {
      // Back from a save made while the menu was up: the page's look, without its intro.
      switch (page_) {
        case 0:
          _Play(main_[kIntro], "fl_in");
          _PlayPanels(kPanelAnim, "fl_in_1");
          break;
        case 1:
          _Play(main_[kLoading], "fl_in");
          _PlayPanels(kPanelAnim, "fl_in_1");
          flash_.SetChildVisible(main_[kLoading], "p_00", 0);
          flash_.SetChildVisible(main_[kLoading], "p_01", 1);
          flash_.SetChildVisible(main_[kLoading], "p_subtitle", 0);
          break;
        case 2:
        case 3:
        case 13:
          _Play(main_[kTitles], "fl_in");
          _Play(main_[kScroll], "fl_in");
          _RandomPanels();
          break;
        case 4:
        case 5:
          _Play(main_[kMenu4], "fl_in");
          _RandomPanels();
          break;
        case 6:
        case 7:
          _Play(main_[kMenu3], "fl_in");
          _RandomPanels();
          break;
        case 9:
        case 10:
          _Play(main_[kAuto], "fl_in");
          _RandomPanels();
          break;
        default:
          _Play(main_[kFinal], "fl_in");
          _PlayPanels(kPanelAnim, "fl_in_7");
          break;
      }
      step_ = 0;
      return;
    }
    state_ = PageState(page_);
    return;
  }
  if (state_ < 5) return;
  const int32_t before = result_;
  _Page(input);
  if (result_ == before || result_ == 0) return;
  char event[64];
  std::snprintf(event, sizeof(event), "chapter-6 menu: page %d gives %d", page_, result_);
  host_.Report(event);
}

void AdvSpecialMenuController::_Page(const AdvSpecialMenuInput& input) {
  if (step_ >= 9) {
    if (step_ == 12) {
      result_ = 1;
      step_ = 0;
    } else {
      ++step_;
    }
    return;
  }
  if (step_ == 0) {
    // Resting after the page, or waiting for the story after another entry: input pages react again.
    if (result_ != 2) return;
  }
  switch (page_) {
    case 0:
      if (step_ == 1) {
        host_.PlaySe("Q7_SE_856");
        _Play(main_[kIntro], "fl_in");
        _PlayPanels(kPanelAnim, "fl_in_1");
        step_ = 2;
      } else if (_Ended(kIntro)) {
        step_ = 9;
      }
      break;
    case 1:
      if (step_ == 1) {
        _Play(main_[kIntro], "fl_out");
        step_ = 2;
      } else if (step_ == 2 && _Ended(kIntro)) {
        _Play(main_[kLoading], "fl_in");
        step_ = 3;
      }
      if (step_ == 3) {
        flash_.SetChildVisible(main_[kLoading], "p_01", 1);
        flash_.SetChildVisible(main_[kLoading], "p_00", 0);
        flash_.SetChildVisible(main_[kLoading], "p_subtitle", 0);
        if (_Ended(kLoading)) step_ = 9;
      }
      break;
    case 13:
      if (step_ == 1) {
        result_ = cursor_ = scroll_ = 0;
        timer_ = 0;
        _Play(main_[kLoading], "fl_out");
        _PlayPanels(kPanelAnim, "fl_out_1");
        step_ = 2;
      } else if (step_ == 2 && _Ended(kLoading)) {
        step_ = 3;
      } else if (step_ == 3 && _LoadingSequence(1)) {
        _Play(main_[kTitles], "fl_in");
        _Play(main_[kScroll], "fl_in");
        _RandomPanels();
        step_ = 4;
      } else if (step_ == 4 && _Ended(kTitles)) {
        step_ = 9;
      }
      break;
    case 2:
      if (step_ == 1) step_ = 2;
      _TitleInput(input, false);
      break;
    case 3:
      if (step_ == 1 || step_ == 2) {
        ++step_;  // two pass-through frames
        break;
      }
      _TitleInput(input, true);
      break;
    case 4:
    case 6:
    case 8: {
      const int32_t before = page_ == 4 ? kTitles : page_ == 6 ? kMenu4 : kMenu3;
      if (step_ == 1) {
        if (page_ == 4) result_ = cursor_ = 0;
        if (_Ended(before)) step_ = 2;
      } else if (step_ == 2) {
        const bool done = _LoadingSequence(page_ == 8 ? 3 : 1);
        if (page_ == 8) flash_.SetChildVisible(main_[kLoading], "p_subtitle", 1);
        if (done) {
          if (page_ == 8) {
            step_ = 3;
          } else {
            _Play(main_[page_ == 4 ? kMenu4 : kMenu3], "fl_in");
            _RandomPanels();
            step_ = 3;
          }
        }
      } else if (step_ == 3 && _Ended(page_ == 4 ? kMenu4 : page_ == 6 ? kMenu3 : kLoading)) {
        step_ = 9;
      }
      break;
    }
    case 5:
      _MenuInput(input, kMenu4, 3);
      break;
    case 7:
      _MenuInput(input, kMenu3, 2);
      break;
    case 9:
      if (step_ == 1) {
        _Play(main_[kAuto], "fl_in_1");
        _RandomPanels();
        auto_counter_ = 0;
        step_ = 2;
      } else if (step_ == 2 && _Ended(kAuto)) {
        step_ = 3;
      } else if (step_ == 3) {
        if (++auto_counter_ >= kAutoFrames || input.decide) {
          host_.PlaySe("Q7_SE_858");
          _Play(main_[kAuto], "fl_in_2");
          step_ = 4;
        }
      } else if (step_ == 4 && _Ended(kAuto)) {
        step_ = 9;
      }
      break;
    case 10:
      _YesNoInput(input);
      break;
    case 11:
      if (step_ == 1 && _Ended(kAuto)) {
        _Play(main_[kFinal], "fl_in");
        _PlayPanels(kPanelAnim, "fl_in_7");
        step_ = 2;
      } else if (step_ == 2 && _Ended(kFinal)) {
        step_ = 9;
      }
      break;
    case 12:
      if (step_ == 1) {
        for (int32_t m : {kBg, kFinal, kEffect}) _Play(main_[m], "fl_stop");
        for (int32_t j : {kPanelBg, kPanelAnim, kPanelEffect}) _PlayPanels(j, "fl_stop");
        step_ = 2;
      } else if (_Ended(kFinal)) {
        step_ = 9;
      }
      break;
    default:
      break;
  }
  if (page_ == 2 || page_ == 3 || page_ == 13) _ShowTitles();
}
