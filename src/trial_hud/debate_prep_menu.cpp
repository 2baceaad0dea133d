// The debate preparation screen's menu and its begin question.
#include "trial_hud/debate_prep_menu.h"

const char* DebatePrepMenu::WaitLabel(int32_t item) {
  static constexpr const char* kWait[4] = {"fl_wait_sele_000", "fl_wait_sele_001", "fl_wait_sele_002",
                                           "fl_wait_sele_start"};
  return kWait[item >= 0 && item < 4 ? item : 0];
}

int32_t DebatePrepMenu::MenuInput(const DebatePrepInput& input) {
  int32_t moved = menu_cursor_;
  // A held direction walks to the end and stops; only a new press wraps.
  if (input.up && (menu_cursor_ > kSkills || input.up_pressed)) moved = menu_cursor_ == kSkills ? kBegin : menu_cursor_ - 1;
  else if (input.down && (menu_cursor_ < kBegin || input.down_pressed))
    moved = menu_cursor_ == kBegin ? kSkills : menu_cursor_ + 1;
  if (moved != menu_cursor_) {
    menu_cursor_ = moved;
    players_->PlaySe("Q7_SE_005");
    players_->Play(DebatePrepPlayers::kMenu, WaitLabel(menu_cursor_));
    return kMenuInput;
  }
  if (!input.decide) return kMenuInput;
  players_->PlaySe("Q7_SE_001");
  if (menu_cursor_ == kBegin) {
    players_->Play(DebatePrepPlayers::kWindow, "fl_in");
    players_->Play(DebatePrepPlayers::kChoices, "fl_in");
    confirm_cursor_ = 0;
    return kConfirmComing;
  }
  static constexpr const char* kOk[3] = {"fl_ok_sele_000", "fl_ok_sele_001", "fl_ok_sele_002"};
  players_->Play(DebatePrepPlayers::kMenu, kOk[menu_cursor_]);
  players_->Play(DebatePrepPlayers::kExplanation, "fl_out");
  if (menu_cursor_ == kHandbook) players_->PlayTitle("fl_out");
  return kItemChosen;
}

int32_t DebatePrepMenu::ConfirmInput(const DebatePrepInput& input, bool rebriefing) {
  if (input.left || input.right) {
    confirm_cursor_ = confirm_cursor_ == 0 ? 1 : 0;
    players_->PlaySe("Q7_SE_005");
    players_->Play(DebatePrepPlayers::kChoices, confirm_cursor_ == 0 ? "fl_wait_2_1" : "fl_wait_2_2");
    return kConfirmInput;
  }
  if (input.decide) {
    players_->PlaySe("Q7_SE_001");
    if (confirm_cursor_ == 1) {
      players_->Play(DebatePrepPlayers::kMenu, "fl_wait_sele_start");
      players_->Play(DebatePrepPlayers::kWindow, "fl_ok_2_2");
      players_->Play(DebatePrepPlayers::kChoices, "fl_ok_2_2");
      return kMenuInput;
    }
    players_->Play(DebatePrepPlayers::kMenu, "fl_ok_sele_start");
    players_->Play(DebatePrepPlayers::kExplanation, "fl_out");
    players_->Play(DebatePrepPlayers::kWindow, "fl_ok_2_1");
    players_->Play(DebatePrepPlayers::kChoices, "fl_ok_2_1");
    started_ = true;
    if (rebriefing) return kRebriefed;
    // A resumed trial keeps what it has won so far; a first briefing starts clean.
    players_->ClearTrialResults();
    return kBeginning;
  }
  if (input.cancel) {
    players_->PlaySe("Q7_SE_004");
    players_->Play(DebatePrepPlayers::kWindow, "fl_out");
    players_->Play(DebatePrepPlayers::kChoices, "fl_out");
    players_->Play(DebatePrepPlayers::kMenu, "fl_wait_sele_start");
    return kMenuInput;
  }
  return kConfirmInput;
}
