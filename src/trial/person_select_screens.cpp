#include "trial/person_select_screens.h"

#include <cstdio>

#include "kernel/string_hash.h"
#include "trial/person_select_world.h"
#include "trial/trial_hud_link.h"

namespace {

constexpr uint32_t kIn = KtStringHash("fl_in");
constexpr uint32_t kOut = KtStringHash("fl_out");
constexpr uint32_t kLeft = KtStringHash("fl_left");
constexpr uint32_t kRight = KtStringHash("fl_right");
constexpr uint32_t kNext = KtStringHash("fl_next");
constexpr uint32_t kOpen = KtStringHash("fl_open");
constexpr uint32_t kClose = KtStringHash("fl_close");
// The package's label is named with a trailing blank.
constexpr uint32_t kOpenOut = KtStringHash("fl_open_out ");

}  // namespace

const PersonSelectScreens::PanelFile PersonSelectScreens::kPanelFiles[kPanels] = {
    {"t_sub_jinbutu_focus", "t_sub_kuro_focus", 100, false},
    {"t_sub_jinbutu_pl", "t_sub_kuro_pl", 110, false},
    {"t_sub_jinbutu_zaseki", "t_sub_kuro_zaseki", 120, true},
    {"t_sub_jinbutu_arrow", "t_sub_kuro_arrow", 130, false},
    {"t_sub_mondai", "t_sub_mondai", 150, false},
    {"t_sub_title", "t_sub_kuro_title", 140, true},
    {"t_sub_jinbutu_kettei", "t_sub_kuro_kettei", 160, true},
};

PersonSelectScreens::PersonSelectScreens(FlashSlots& flash, PersonSelectWorld& world, TrialHudLink& hud,
                                         int32_t kuro_set, const char16_t* question)
    : flash_(flash), world_(world), hud_(hud), kuro_set_(kuro_set), question_(question) {
  for (std::unique_ptr<TrialFlashPanel>& panel : panels_) panel = std::make_unique<TrialFlashPanel>(flash_);
  for (int32_t seat = 0; seat < kSeats; ++seat) dead_shown_[seat] = line_shown_[seat] = -1;
}

const char* PersonSelectScreens::_FileOf(int32_t panel) const {
  return kuro_set_ != 0 ? kPanelFiles[panel].kuro : kPanelFiles[panel].ordinary;
}

const char* PersonSelectScreens::_LanguageOf(int32_t panel) {
  return kPanelFiles[panel].with_language ? world_.GetLanguageWord() : nullptr;
}

void PersonSelectScreens::Start(int32_t mode) {
  if (ready_ == 0) return;
  mode_ = mode;
  step_ = 1;
  ready_ = 0;
}

bool PersonSelectScreens::_AllShownReady() const {
  for (int32_t i = 0; i < kShownPanels; ++i)
    if (!panels_[i]->IsReady()) return false;
  return true;
}

bool PersonSelectScreens::_AllShownEnded() const {
  for (int32_t i = 0; i < kShownPanels; ++i)
    if (!panels_[i]->IsPlayEnd()) return false;
  return true;
}

void PersonSelectScreens::Update() {
  if (ready_ == 0) {
    switch (mode_) {
      case kLoad:
        _Load();
        break;
      case kShow:
        _Show();
        break;
      case kTimer:
        hud_.SetTimerValue(static_cast<int32_t>(time_));
        break;
      case kHide:
        _Hide();
        break;
      case kConfirm:
        _Confirm();
        break;
      default:
        ready_ = 1;
        break;
    }
  }
  _DeadMarks();
  for (std::unique_ptr<TrialFlashPanel>& panel : panels_) panel->Update();
}

void PersonSelectScreens::_Load() {
  if (step_ == 1) {
    for (int32_t i = 0; i < kShownPanels; ++i) panels_[i]->Load(_FileOf(i), kPanelFiles[i].priority, _LanguageOf(i));
    step_ = 2;
  } else if (step_ == 2 && _AllShownReady()) {
    panels_[kFocus]->Set3D();
    panels_[kQuestion]->SetQuestion(question_, world_.GetAdventureLine(kGuideClosedLine));
    panels_[kTitle]->SetTitleArt(kuro_set_ != 0 ? 2 : 1, world_.GetChapterSaveNumber());
    ready_ = 1;
  }
}

void PersonSelectScreens::_Show() {
  if (step_ == 1) {
    for (int32_t i = 0; i < kShownPanels; ++i) panels_[i]->GotoLabel(kIn, 1);
    const PersonSelectSeat seat = world_.GetSeat(seat_);
    panels_[kSeat]->SetSeat(seat_, seat.character);
    panels_[kFocus]->PlaceAt(seat.position, seat.height, seat.scale);
    hud_.ShowTimer(static_cast<int32_t>(time_));
    step_ = 3;
  } else if (step_ == 3 && _AllShownEnded()) {
    ready_ = 1;
  }
}

void PersonSelectScreens::_Hide() {
  if (step_ == 1) {
    for (int32_t i = 0; i < kShownPanels; ++i) {
      if (i == kQuestion) {
        panels_[i]->GotoLabel(guide_open_ != 0 ? kOpenOut : kOut, 1);
      } else {
        panels_[i]->GotoLabel(kOut, i == kSeat ? 0 : 1);
      }
    }
    hud_.HideTimer();
    step_ = 4;
  } else if (step_ == 4 && _AllShownEnded()) {
    for (int32_t i = 0; i < kShownPanels; ++i) panels_[i]->Release();
    ready_ = 1;
  }
}

void PersonSelectScreens::_Confirm() {
  TrialFlashPanel& panel = *panels_[kConfirmation];
  if (step_ == 1) {
    panel.Load(_FileOf(kConfirmation), kPanelFiles[kConfirmation].priority, _LanguageOf(kConfirmation));
    step_ = 5;
  } else if (step_ == 5 && panel.IsReady()) {
    panel.GotoLabel(kIn, 1);
    step_ = 6;
  } else if (step_ == 6 && panel.IsPlayEnd()) {
    panel.Release();
    ready_ = 1;
  }
}

void PersonSelectScreens::ToggleGuide() {
  guide_open_ = guide_open_ != 0 ? 0 : 1;
  TrialFlashPanel& question = *panels_[kQuestion];
  question.SetGuide(guide_open_, world_.GetAdventureLine(guide_open_ != 0 ? kGuideOpenLine : kGuideClosedLine));
  question.GotoLabel(guide_open_ != 0 ? kOpen : kClose, 1);
}

void PersonSelectScreens::CursorMoved(int32_t seat, int32_t character, int32_t direction) {
  if (direction == 1) panels_[kArrow]->GotoLabel(kLeft, 1);
  if (direction == 2) panels_[kArrow]->GotoLabel(kRight, 1);
  panels_[kFocus]->GotoLabel(kNext, 1);
  panels_[kPlate]->GotoLabel(kNext, 1);
  panels_[kSeat]->GotoLabel(kNext, 0);
  const PersonSelectSeat placed = world_.GetSeat(seat);
  panels_[kFocus]->PlaceAt(placed.position, placed.height, placed.scale);
  panels_[kSeat]->SetSeat(seat, character);
}

void PersonSelectScreens::_DeadMarks() {
  TrialFlashPanel& plate = *panels_[kSeat];
  if (!plate.IsReady()) {
    // A plate loaded again is told everything again.
    for (int32_t seat = 0; seat < kSeats; ++seat) dead_shown_[seat] = line_shown_[seat] = -1;
    return;
  }
  char name[24];
  for (int32_t seat = 0; seat < kSeats; ++seat) {
    const PersonSelectSeat occupant = world_.GetSeat(seat);
    const int32_t dead = occupant.character < 0 || occupant.dead != 0 ? 1 : 0;
    const int32_t line = seat == plate.GetSeat() ? 1 : 0;
    if (dead != dead_shown_[seat]) {
      std::snprintf(name, sizeof(name), "_a_dead_%03d", seat);
      plate.SetChildVisible(name, dead);
      dead_shown_[seat] = dead;
    }
    if (line != line_shown_[seat]) {
      std::snprintf(name, sizeof(name), "p_line_%03d", seat);
      plate.SetChildVisible(name, line);
      line_shown_[seat] = line;
    }
  }
}
