#include "shell/debug_title_menu.h"

#include <cstdio>
#include <cstring>

#include "kernel/log.h"
#include "shell/mode_dispatcher.h"

namespace {

constexpr int32_t kAnyKeyDelayFrames = 15;
constexpr int32_t kListBgmFade = 120;

constexpr const char* kTheoryStages[kDebugTheoryStageCount] = {
    "theory_stage1", "theory_stage2", "theory_stage3", "theory_stage4", "theory_stage5", "theory_stage6",
};

int32_t Index(DebugTitlePanel panel) { return static_cast<int32_t>(panel); }

}  // namespace

DebugCursorResult MoveDebugCursor(const DebugMenuInput& input, int32_t rows, int32_t* cursor) {
  if (input.decide) return DebugCursorResult::kDecided;
  if (input.cancel) return DebugCursorResult::kCancelled;
  if (rows <= 0) return DebugCursorResult::kNone;
  const int32_t old = *cursor;
  if (input.up_repeat || input.up_trigger) {
    if (*cursor > 0) {
      --*cursor;
    } else if (input.up_trigger) {
      *cursor = rows - 1;
    }
  } else if (input.down_repeat || input.down_trigger) {
    if (*cursor < rows - 1) {
      ++*cursor;
    } else if (input.down_trigger) {
      *cursor = 0;
    }
  }
  return *cursor != old ? DebugCursorResult::kMoved : DebugCursorResult::kNone;
}

DebugTitleMenu::DebugTitleMenu(DebugTitleServices& services) : services_(services) {}

void DebugTitleMenu::Start() {
  services_.ResetDebugModeScreen();
  flash_slot_ = -1;
  services_.RequestModeResident();
  flash_slot_ = services_.LoadTitleFlash();
  top_count_ = DebugTitleTopEntries(services_.DebugMenuLevel(), top_);
  services_.CreatePanels();
  services_.StartTitleBgm();
  state_ = State::kTitleIn;
  wait_frames_ = 0;
}

bool DebugTitleMenu::Step(const DebugMenuInput& input) {
  switch (state_) {
    case State::kTitleIn:
      StepTitleIn();
      break;
    case State::kLoadFailed:
      if (input.decide) {
        message_[0] = '\0';
        Post(DebugTitlePanel::kTitle, kDebugSeDecide);
        if (resume_ == State::kBackFromLaunch) {
          ReturnToLaunchMenu();
        } else {
          state_ = resume_;
        }
      } else if (input.cancel) {
        message_[0] = '\0';
        Post(DebugTitlePanel::kTitle, kDebugSeCancel);
        Leave(kGameModeTitle, true);
      }
      break;
    case State::kAnyKey:
      if (input.any_key) {
        services_.PlayFlashLabel(flash_slot_, "fl_start");
        Post(DebugTitlePanel::kTitle, kDebugSeDecide);
        wait_frames_ = 0;
        state_ = State::kAnyKeyDelay;
      }
      break;
    case State::kAnyKeyDelay:
      if (++wait_frames_ >= kAnyKeyDelayFrames) {
        Show(DebugTitlePanel::kTop);
        state_ = State::kTopMenu;
      }
      break;
    case State::kTopMenu:
      StepTop(input);
      break;
    case State::kLoadScreen:
      if (services_.PollLoadScreen() != 0) {
        if (services_.WasLoaded()) {
          services_.ResetDebugMainMenuState();
          Leave(kGameModeDebugMain, true);
        } else {
          Show(DebugTitlePanel::kTop);
          state_ = State::kTopMenu;
        }
      }
      break;
    case State::kMinigameMenu:
      StepMinigame(input);
      break;
    case State::kProductMenu:
      StepProduct(input);
      break;
    case State::kTheoryStageMenu:
      StepTheoryStage(input);
      break;
    case State::kListMenu:
      StepList(input);
      break;
    case State::kCasinoOpening:
      if (services_.IsCasinoWindowOpen()) {
        list_ = kDebugListCasino;
        Show(DebugTitlePanel::kList);
        state_ = State::kListMenu;
      }
      break;
    case State::kBackFromLaunch:
      StepBackFromLaunch();
      break;
    case State::kLeaving:
      StepLeaving();
      break;
    case State::kDone:
      break;
  }
  return state_ == State::kDone;
}

void DebugTitleMenu::StepTitleIn() {
  ++wait_frames_;
  const bool flash_failed = flash_slot_ < 0 || services_.IsFlashFailed(flash_slot_);
  const bool flash_loaded = !flash_failed && services_.IsFlashLoaded(flash_slot_);
  const bool resident_failed = services_.IsModeResidentFailed();
  const bool resident_ready = !resident_failed && services_.IsModeResidentReady();
  if (flash_loaded && resident_ready) {
    services_.UpdateModeResident();
    services_.PlayFlashLabel(flash_slot_, "fl_in");
    Show(DebugTitlePanel::kTitle);
    state_ = State::kAnyKey;
    return;
  }
  if (resident_failed) {
    Fail("the mode resident set could not be loaded", State::kAnyKey);
  } else if (flash_failed) {
    Fail("the title flash \"flash/title/dbg_title.ktc\" could not be loaded", State::kAnyKey);
  } else if (wait_frames_ >= kDebugTitleLoadTimeout) {
    Fail(resident_ready ? "the title flash \"flash/title/dbg_title.ktc\" did not load in time"
                        : "the mode resident set did not load in time",
         State::kAnyKey);
  } else {
    return;
  }
  // The menus work without the title; what did load stays in use.
  if (resident_ready) services_.UpdateModeResident();
  if (flash_slot_ >= 0 && !flash_loaded) {
    services_.ReleaseFlash(flash_slot_);
    flash_slot_ = -1;
  }
}

void DebugTitleMenu::Fail(const char* what, State resume) {
  std::snprintf(message_, sizeof(message_), "%s. Decide: go on without it. Cancel: back to the title.", what);
  KtLog(KtLogLevel::kWarning, "debug title: %s", what);
  resume_ = resume;
  state_ = State::kLoadFailed;
  visible_[Index(DebugTitlePanel::kTitle)] = 1;
  Post(DebugTitlePanel::kTitle, nullptr);
}

void DebugTitleMenu::StepTop(const DebugMenuInput& input) {
  const DebugCursorResult result = Move(DebugTitlePanel::kTop, input);
  if (result == DebugCursorResult::kCancelled) {
    Hide(DebugTitlePanel::kTop, kDebugSeCancel);
    state_ = State::kAnyKey;
    return;
  }
  if (result != DebugCursorResult::kDecided) return;
  const DebugMenuEntry* entry = top_entry(cursors_[Index(DebugTitlePanel::kTop)]);
  if (entry == nullptr) return;
  MarkDecided(DebugTitlePanel::kTop);
  switch (entry->kind) {
    case kDebugTopMainMenu:
      services_.InitNewGame();
      services_.ResetDebugMainMenuState();
      Leave(kGameModeDebugMain, true);
      break;
    case kDebugTopLoad:
      services_.OpenLoadScreen();
      state_ = State::kLoadScreen;
      break;
    case kDebugTopScript:
      services_.InitNewGame();
      services_.SetTestPlay();
      services_.ResetDebugMainMenuState();
      SetStoryStartScript(kTestMenuScript);
      Leave(kGameModeStory, false);
      break;
    case kDebugTopMinigame:
      Hide(DebugTitlePanel::kTop);
      Show(DebugTitlePanel::kMinigame);
      state_ = State::kMinigameMenu;
      break;
    case kDebugTopProduct:
      Hide(DebugTitlePanel::kTop);
      Show(DebugTitlePanel::kProduct);
      state_ = State::kProductMenu;
      break;
  }
}

void DebugTitleMenu::StepMinigame(const DebugMenuInput& input) {
  const DebugCursorResult result = Move(DebugTitlePanel::kMinigame, input);
  if (result == DebugCursorResult::kCancelled) {
    Hide(DebugTitlePanel::kMinigame, kDebugSeCancel);
    Show(DebugTitlePanel::kTop);
    state_ = State::kTopMenu;
    return;
  }
  if (result != DebugCursorResult::kDecided) return;
  const int32_t minigame = cursors_[Index(DebugTitlePanel::kMinigame)];
  MarkDecided(DebugTitlePanel::kMinigame);
  Hide(DebugTitlePanel::kMinigame);
  switch (minigame) {
    case kDebugMinigameBrainDrive:
    case kDebugMinigameAnagram:
    case kDebugMinigameImagination:
      list_ = minigame;  // the lists share the minigames' numbers
      Show(DebugTitlePanel::kList);
      state_ = State::kListMenu;
      break;
    case kDebugMinigameEscape:
    case kDebugMinigameSafeDial:
      services_.InitNewGame();
      services_.ResetDebugMainMenuState();
      services_.PlayFlashLabel(flash_slot_, "fl_stop");
      back_restarts_bgm_ = false;
      Launch({minigame, -1, minigame == kDebugMinigameEscape ? "stage000" : nullptr}, DebugTitlePanel::kMinigame);
      break;
    case kDebugMinigameTheoryArming:
      Show(DebugTitlePanel::kTheoryStage);
      state_ = State::kTheoryStageMenu;
      break;
    case kDebugMinigameCasino:
      state_ = State::kCasinoOpening;
      break;
  }
}

void DebugTitleMenu::StepProduct(const DebugMenuInput& input) {
  const DebugCursorResult result = Move(DebugTitlePanel::kProduct, input);
  if (result == DebugCursorResult::kCancelled) {
    Hide(DebugTitlePanel::kProduct, kDebugSeCancel);
    Show(DebugTitlePanel::kTop);
    state_ = State::kTopMenu;
    return;
  }
  if (result != DebugCursorResult::kDecided) return;
  // The bar keeps its colour: only the sound tells the choice.
  Post(DebugTitlePanel::kProduct, kDebugSeDecide);
  switch (cursors_[Index(DebugTitlePanel::kProduct)]) {
    case 0:
      SetTitleMenuCursor(0, 0);
      services_.InitNewGame();
      Leave(kGameModeTitle, true);
      break;
    case 1:
      SetTitleMenuCursor(1, 0);
      services_.InitNewGame();
      services_.UnlockAll();
      Leave(kGameModeTitle, true);
      break;
    default:
      services_.InitNewGame();
      Leave(kGameModeLogo, true);
      break;
  }
}

void DebugTitleMenu::StepTheoryStage(const DebugMenuInput& input) {
  const DebugCursorResult result = Move(DebugTitlePanel::kTheoryStage, input);
  if (result == DebugCursorResult::kCancelled) {
    Hide(DebugTitlePanel::kTheoryStage, kDebugSeCancel);
    Show(DebugTitlePanel::kMinigame);
    state_ = State::kMinigameMenu;
    return;
  }
  if (result != DebugCursorResult::kDecided) return;
  const int32_t stage = cursors_[Index(DebugTitlePanel::kTheoryStage)];
  MarkDecided(DebugTitlePanel::kTheoryStage);
  services_.InitNewGame();
  services_.ResetDebugMainMenuState();
  services_.PlayFlashLabel(flash_slot_, "fl_stop");
  back_restarts_bgm_ = false;
  Launch({kDebugMinigameTheoryArming, stage, kTheoryStages[stage]}, DebugTitlePanel::kTheoryStage);
}

void DebugTitleMenu::StepList(const DebugMenuInput& input) {
  const DebugCursorResult result = Move(DebugTitlePanel::kList, input);
  list_cursors_[list_] = cursors_[Index(DebugTitlePanel::kList)];
  if (result == DebugCursorResult::kCancelled) {
    Hide(DebugTitlePanel::kList, kDebugSeCancel);
    if (list_ == kDebugListCasino) services_.DestroyCasinoWindow();
    Show(DebugTitlePanel::kMinigame);
    state_ = State::kMinigameMenu;
    return;
  }
  if (result != DebugCursorResult::kDecided) return;
  const DebugListTable table = DebugTitleList(list_);
  const DebugListRow& row = table.rows[cursors_[Index(DebugTitlePanel::kList)]];
  MarkDecided(DebugTitlePanel::kList);
  services_.InitNewGame();
  services_.ResetDebugMainMenuState();
  services_.StopBgm(kListBgmFade);
  services_.PlayFlashLabel(flash_slot_, "fl_stop");
  back_restarts_bgm_ = true;
  const int32_t minigame = list_ == kDebugListCasino ? int32_t(kDebugMinigameCasino) : list_;
  Launch({minigame, row.index, row.stage}, DebugTitlePanel::kList);
}

void DebugTitleMenu::Launch(const DebugMinigameLaunch& launch, DebugTitlePanel back) {
  KtLog(KtLogLevel::kInfo, "debug title: minigame %d row %d stage %s", launch.minigame, launch.row,
        launch.stage != nullptr ? launch.stage : "-");
  services_.RunMinigame(launch);
  services_.RequestModeResident();
  services_.ResetDebugModeScreen();
  back_panel_ = back;
  wait_frames_ = 0;
  state_ = State::kBackFromLaunch;
}

void DebugTitleMenu::StepBackFromLaunch() {
  ++wait_frames_;
  if (services_.IsModeResidentFailed()) {
    Fail("the mode resident set could not be loaded again", State::kBackFromLaunch);
  } else if (services_.IsModeResidentReady()) {
    services_.UpdateModeResident();
    ReturnToLaunchMenu();
  } else if (wait_frames_ >= kDebugTitleLoadTimeout) {
    Fail("the mode resident set did not load again in time", State::kBackFromLaunch);
  }
}

void DebugTitleMenu::ReturnToLaunchMenu() {
  Show(back_panel_);
  services_.PlayFlashLabel(flash_slot_, "fl_wait");
  if (back_restarts_bgm_) services_.StartTitleBgm();
  switch (back_panel_) {
    case DebugTitlePanel::kList:
      state_ = State::kListMenu;
      break;
    case DebugTitlePanel::kTheoryStage:
      state_ = State::kTheoryStageMenu;
      break;
    default:
      state_ = State::kMinigameMenu;
      break;
  }
}

void DebugTitleMenu::Leave(int32_t mode, bool hide_title) {
  SetGameMode(mode);
  services_.PlayFlashLabel(flash_slot_, "fl_out");
  if (hide_title) Hide(DebugTitlePanel::kTitle);
  wait_frames_ = 0;
  state_ = State::kLeaving;
}

void DebugTitleMenu::StepLeaving() {
  // A title that never ends its "fl_out" cannot hold the mode either.
  if (flash_slot_ >= 0 && !services_.IsFlashPlayEnd(flash_slot_) && ++wait_frames_ < kDebugTitleLoadTimeout) return;
  Exit();
}

void DebugTitleMenu::Exit() {
  services_.KillPanels();
  services_.ResetFrameDrawList();
  if (flash_slot_ >= 0) services_.ReleaseFlash(flash_slot_);
  flash_slot_ = -1;
  state_ = State::kDone;
}

DebugCursorResult DebugTitleMenu::Move(DebugTitlePanel panel, const DebugMenuInput& input) {
  int32_t& cursor = cursors_[Index(panel)];
  const DebugCursorResult result = MoveDebugCursor(input, RowCount(panel), &cursor);
  if (result == DebugCursorResult::kMoved) Post(panel, kDebugSeCursor);
  return result;
}

void DebugTitleMenu::Show(DebugTitlePanel panel, const char* se) {
  if (panel == DebugTitlePanel::kList) cursors_[Index(panel)] = list_cursors_[list_];
  visible_[Index(panel)] = 1;
  decided_[Index(panel)] = 0;
  Post(panel, se);
}

void DebugTitleMenu::Hide(DebugTitlePanel panel, const char* se) {
  visible_[Index(panel)] = 0;
  Post(panel, se);
}

void DebugTitleMenu::MarkDecided(DebugTitlePanel panel) {
  decided_[Index(panel)] = 1;
  Post(panel, kDebugSeDecide);
}

int32_t DebugTitleMenu::RowCount(DebugTitlePanel panel) const {
  switch (panel) {
    case DebugTitlePanel::kTop:
      return top_count_;
    case DebugTitlePanel::kMinigame:
      return kDebugMinigameCount;
    case DebugTitlePanel::kProduct:
      return kDebugProductCount;
    case DebugTitlePanel::kTheoryStage:
      return kDebugTheoryStageCount;
    case DebugTitlePanel::kList:
      return DebugTitleList(list_).count;
    default:
      return 0;
  }
}

void DebugTitleMenu::Post(DebugTitlePanel panel, const char* se) {
  DebugPanelUpdate update;
  const int32_t i = Index(panel);
  update.panel = panel;
  update.visible = visible_[i];
  update.cursor = cursors_[i];
  update.decided = decided_[i];
  update.se = se;
  update.row_count = RowCount(panel);
  switch (panel) {
    case DebugTitlePanel::kTitle:
      std::memcpy(update.message, message_, sizeof(update.message));
      break;
    case DebugTitlePanel::kTop:
      update.kind = DebugPanelKind::kTop;
      for (int32_t r = 0; r < top_count_; ++r) update.rows[r] = top_[r]->label;
      break;
    case DebugTitlePanel::kMinigame:
      update.kind = DebugPanelKind::kMinigame;
      for (int32_t r = 0; r < kDebugMinigameCount; ++r) update.rows[r] = kDebugMinigameMenu[r].label;
      break;
    case DebugTitlePanel::kProduct:
      update.kind = DebugPanelKind::kProduct;
      for (int32_t r = 0; r < kDebugProductCount; ++r) update.rows[r] = kDebugProductMenu[r].label;
      break;
    case DebugTitlePanel::kTheoryStage:
      update.kind = DebugPanelKind::kTheoryStage;
      for (int32_t r = 0; r < kDebugTheoryStageCount; ++r) update.rows[r] = kDebugTheoryStageMenu[r].label;
      break;
    case DebugTitlePanel::kList: {
      update.kind = DebugPanelKind::kList;
      const DebugListTable table = DebugTitleList(list_);
      for (int32_t r = 0; r < table.count && r < DebugPanelUpdate::kMaxRows; ++r) update.rows[r] = table.rows[r].label;
      break;
    }
    case DebugTitlePanel::kCount:
      break;
  }
  services_.PostPanel(update);
}
