// The retry window's states, from the load to the script's jump.
#include "trial_hud/retry_window.h"

#include <cstdio>

#include "flash/flash_slots.h"
#include "kernel/string_hash.h"

namespace {

struct PlayerInfo {
  const char* path;
  int32_t priority;
};

constexpr PlayerInfo kPlayerTable[RetryWindow::kPlayers] = {
    {"flash/trial/retry_window.ktc", 1500},
    {"flash/trial/retry_window_bikkuri.ktc", 1510},
};

constexpr int32_t kDictionary = 7;
constexpr int32_t kConfirmLine = 11;  // of the "Adventure" table

}  // namespace

void RetryWindow::Start(const char16_t* choice0, const char16_t* choice1, const char16_t* choice2,
                        const char16_t* message) {
  choices_[0] = choice0;
  choices_[1] = choice1;
  choices_[2] = choice2;
  message_ = message;
  state_ = kRequest;
}

void RetryWindow::Release() {
  for (TrialHudElement& p : players_) p.Release(*flash_);
}

void RetryWindow::_Play(int32_t p, const char* label) {
  if (players_[p].Has()) flash_->GotoLabelName(players_[p].slot, label, 1);
}

void RetryWindow::_PlayCursor(const char* kind) {
  char label[24];
  std::snprintf(label, sizeof(label), "fl_%s_3_%d", kind, cursor_ + 1);
  _Play(kWindow, label);
}

void RetryWindow::_Text(const char* key, const char16_t* text) {
  if (players_[kWindow].Has()) flash_->SetDictionaryText(players_[kWindow].slot, KtStringHash(key), text);
}

bool RetryWindow::_Stopped(int32_t p) const { return !players_[p].Has() || flash_->IsPlayEnd(players_[p].slot); }

void RetryWindow::Update() {
  switch (state_) {
    case kRequest:
      for (TrialHudElement& p : players_) p.state = 1;
      state_ = kLoading;
      break;
    case kLoading:
      _Load();
      break;
    case kShow:
      cursor_ = 0;
      _Play(kWindow, "fl_in_3_1");
      _Play(kMark, "fl_in");
      _Text("window_message", message_ != nullptr ? message_ : u"");
      state_ = kComingIn;
      break;
    case kComingIn:
      if (!_Stopped(kWindow)) break;
      state_ = kChoosing;
      story_->Report("retry window: choosing, cursor 0");
      break;
    case kChoosing:
      _Choose();
      break;
    case kChosen:
      if (!_Stopped(kWindow)) break;
      if (cursor_ == 2) {
        story_->Report("retry window: asks to confirm giving up");
        story_->OpenDialog(story_->Text("Adventure", kConfirmLine));
        _Text("window_message", u"");
        state_ = kDialog;
      } else {
        state_ = kClose;
      }
      break;
    case kDialog:
      if (story_->IsDialogOpen()) break;
      // Declined: the window comes in again on the first choice, still loaded.
      state_ = story_->DialogAnswer() == 1 ? kClose : kShow;
      story_->Report(state_ == kClose ? "retry window: giving up confirmed" : "retry window: giving up declined");
      break;
    case kClose:
      state_ = kClosing;
      break;
    case kClosing: {
      if (!_Stopped(kWindow) || !_Stopped(kMark)) break;
      Release();
      state_ = kIdle;
      if (cursor_ < 2) story_->CountRetry();
      char label[24];
      std::snprintf(label, sizeof(label), "Choice%d", cursor_);
      story_->JumpToLabel(label);
      story_->ClearScriptWait();
      break;
    }
    default:
      break;
  }
}

void RetryWindow::_Load() {
  static constexpr const char* kKeys[kChoices][2] = {{"00_on", "00_off"}, {"01_on", "01_off"}, {"02_on", "02_off"}};
  for (int32_t i = 0; i < kPlayers; ++i) {
    TrialHudElement& p = players_[i];
    if (p.state == 1) {
      p.Load(*flash_, kPlayerTable[i].path, story_->LanguageWord());
    } else if (p.state == 2 && p.IsLoaded(*flash_)) {
      flash_->SetLayer(p.slot, -1);
      flash_->SetPriority(p.slot, kPlayerTable[i].priority);
      flash_->CreateTextDictionary(p.slot, kDictionary);
      p.state = kReady;
      if (i != kWindow) continue;
      for (int32_t c = 0; c < kChoices; ++c) {
        const char16_t* text = choices_[c] != nullptr ? choices_[c] : u"";
        _Text(kKeys[c][0], text);
        _Text(kKeys[c][1], text);
      }
      _Text("window_message", message_ != nullptr ? message_ : u"");
    }
  }
  if (players_[kWindow].state == kReady && players_[kMark].state == kReady) state_ = kShow;
}

void RetryWindow::_Choose() {
  const TrialHudInput input = story_->ReadInput();
  // A held direction moves inside the list; only a new press wraps round.
  bool moved = false;
  if (input.up && (cursor_ > 0 || input.up_pressed)) {
    cursor_ = cursor_ > 0 ? cursor_ - 1 : kChoices - 1;
    moved = true;
  } else if (input.down && (cursor_ < kChoices - 1 || input.down_pressed)) {
    cursor_ = cursor_ < kChoices - 1 ? cursor_ + 1 : 0;
    moved = true;
  }
  char line[40];
  if (moved) {
    story_->PlaySe("Q7_SE_005", 1.0f);
    _PlayCursor("wait");
    std::snprintf(line, sizeof(line), "retry window: cursor %d", cursor_);
    story_->Report(line);
  } else if (input.decide) {
    std::snprintf(line, sizeof(line), "retry window: chose %d", cursor_);
    story_->Report(line);
    story_->PlaySe("Q7_SE_001", 1.0f);
    _PlayCursor("ok");
    _Play(kMark, "fl_out");
    state_ = kChosen;
  }
}
