// The save-and-end window's steps, from the load to the save or the close.
#include "trial_hud/save_and_end_window.h"

#include "flash/flash_slots.h"

namespace {

struct PlayerInfo {
  const char* path;
  int32_t priority;
};

constexpr PlayerInfo kPlayerTable[SaveAndEndWindow::kPlayers] = {
    {"flash/event/t_6zelk_window_%s.ktc", 1500},
    {"flash/event/t_6zelk_window_bikkuri.ktc", 1510},
};

constexpr float kFadeSpeed = 2.0f;

}  // namespace

void SaveAndEndWindow::ReleaseAll() {
  for (TrialHudElement& p : players_) p.Release(*flash_);
}

void SaveAndEndWindow::_Play(int32_t p, const char* label) {
  if (players_[p].Has()) flash_->GotoLabelName(players_[p].slot, label, 1);
}

bool SaveAndEndWindow::_Stopped(int32_t p) const { return !players_[p].Has() || flash_->IsPlayEnd(players_[p].slot); }

void SaveAndEndWindow::Update() {
  switch (step_) {
    case kRequest:
      for (TrialHudElement& p : players_) p.state = 1;
      step_ = kLoading;
      break;
    case kLoading:
      _Load();
      break;
    case kShow:
      cursor_ = 0;
      _Play(kWindow, "fl_in");
      _Play(kMark, "fl_in");
      step_ = kComingIn;
      break;
    case kComingIn:
      if (!_Stopped(kWindow)) break;
      step_ = kFirst;
      host_->Report("save and end: first question");
      break;
    case kFirst:
    case kSecond:
      _Question(step_ == kFirst);
      break;
    case kLeavingFirst:
      if (!_Stopped(kWindow)) break;
      step_ = cursor_ == 1 ? kSecond : kSave;
      if (step_ == kSecond) host_->Report("save and end: second question");
      break;
    case kLeavingSecond:
      if (!_Stopped(kWindow)) break;
      if (cursor_ == 1) {
        step_ = kFirst;
        _Play(kWindow, "fl_no_wait_1");
        _Play(kMark, "fl_in");
        host_->Report("save and end: first question");
      } else {
        step_ = kClosing;
      }
      break;
    case kSave:
      host_->CaptureScriptState();
      host_->BeginSave();
      step_ = kSaving;
      break;
    case kSaving:
      if (!host_->PollSave()) break;
      if (host_->LastSaveSucceeded()) {
        host_->CopyLiveToSaved();
        host_->StartFadeOut(kFadeSpeed);
        step_ = kFadingOut;
        host_->Report("save and end: saved");
      } else {
        // The player is asked again rather than left behind a fade with nothing saved.
        cursor_ = 0;
        _Play(kWindow, "fl_in");
        _Play(kMark, "fl_in");
        step_ = kFirst;
        host_->Report("save and end: the save failed");
      }
      break;
    case kFadingOut:
      if (host_->IsFading()) break;
      ReleaseAll();
      step_ = kClosed;
      host_->RequestEndStory();
      host_->Report("save and end: the story ends");
      break;
    case kClosing:
      if (!_Stopped(kWindow) || !_Stopped(kMark)) break;
      ReleaseAll();
      host_->SetScriptInt(kOpenVariable, 0);
      step_ = kClosed;
      host_->Report("save and end: closed");
      break;
    default:
      break;
  }
}

void SaveAndEndWindow::_Load() {
  for (int32_t i = 0; i < kPlayers; ++i) {
    TrialHudElement& p = players_[i];
    if (p.state == 1) {
      p.Load(*flash_, kPlayerTable[i].path, host_->LanguageWord());
    } else if (p.state == 2 && p.IsLoaded(*flash_)) {
      flash_->SetLayer(p.slot, -1);
      flash_->SetPriority(p.slot, kPlayerTable[i].priority);
      p.state = kReady;
    }
  }
  if (players_[kWindow].state == kReady && players_[kMark].state == kReady) step_ = kShow;
}

void SaveAndEndWindow::_Question(bool first) {
  if (!_Stopped(kWindow)) return;
  if (host_->IsLeftRepeat() || host_->IsRightRepeat()) {
    host_->PlaySe("Q7_SE_005", 1.0f);
    cursor_ = int16_t(cursor_ == 0 ? 1 : 0);
    static constexpr const char* kWait[2][2] = {{"fl_yes_wait_1", "fl_no_wait_1"}, {"fl_yes_wait_2", "fl_no_wait_2"}};
    _Play(kWindow, kWait[first ? 0 : 1][cursor_]);
    host_->Report(cursor_ == 0 ? "save and end: cursor on yes" : "save and end: cursor on no");
    return;
  }
  if (!host_->IsDecideTrigger()) return;
  host_->PlaySe("Q7_SE_001", 1.0f);
  if (cursor_ == 1) {
    _Play(kWindow, first ? "fl_no_change" : "fl_no_ok");
  } else {
    _Play(kWindow, first ? "fl_yes_out_1" : "fl_yes_out_2");
    _Play(kMark, "fl_out");
  }
  step_ = first ? kLeavingFirst : kLeavingSecond;
}
