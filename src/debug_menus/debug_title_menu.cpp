#include "debug_menus/debug_title_menu.h"

#include <cstdio>
#include <cstring>

#include "debug_menus/debug_main_menu.h"
#include "kernel/log.h"
#include "shell/mode_dispatcher.h"

namespace {

constexpr int32_t kAnyKeyDelayFrames = 15;
constexpr int32_t kListBgmFade = 120;

constexpr const char* kTheoryStages[kDebugTheoryStageCount] = {
    "theory_stage1", "theory_stage2", "theory_stage3", "theory_stage4", "theory_stage5", "theory_stage6",
};

constexpr int32_t kPanelCount = static_cast<int32_t>(DebugTitlePanel::kCount);

int32_t Index(DebugTitlePanel panel) { return static_cast<int32_t>(panel); }

}  // namespace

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
  wait_.Begin();
}

bool DebugTitleMenu::Step(const DebugMenuInput& input) {
  switch (state_) {
    case State::kTitleIn:
      StepTitleIn();
      break;
    case State::kLoadFailed:
      switch (wait_.Choose(input)) {
        case DebugMenuLoadWait::Choice::kGoOn:
          Post(DebugTitlePanel::kTitle, kDebugSeDecide);
          if (resume_ == State::kBackFromLaunch) {
            ReturnToLaunchMenu();
          } else {
            state_ = resume_;
          }
          break;
        case DebugMenuLoadWait::Choice::kBack:
          Post(DebugTitlePanel::kTitle, kDebugSeCancel);
          Leave(kGameModeTitle, true);
          break;
        case DebugMenuLoadWait::Choice::kNone:
          break;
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
          ResetDebugMainMenuState();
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
  const bool flash_failed = flash_slot_ < 0 || services_.IsFlashFailed(flash_slot_);
  const bool flash_loaded = !flash_failed && services_.IsFlashLoaded(flash_slot_);
  const bool resident_failed = services_.IsModeResidentFailed();
  const bool resident_ready = !resident_failed && services_.IsModeResidentReady();
  // The resident set is named when it is what failed or what is still missing.
  const char* what = resident_failed || (!resident_ready && !flash_failed)
                         ? "the mode resident set"
                         : "the title flash \"flash/title/dbg_title.ktc\"";
  switch (wait_.Poll(flash_loaded && resident_ready, flash_failed || resident_failed, what)) {
    case DebugMenuLoadWait::Status::kWaiting:
      return;
    case DebugMenuLoadWait::Status::kReady:
      services_.UpdateModeResident();
      services_.PlayFlashLabel(flash_slot_, "fl_in");
      Show(DebugTitlePanel::kTitle);
      state_ = State::kAnyKey;
      return;
    case DebugMenuLoadWait::Status::kFailed:
      break;
  }
  Failed(State::kAnyKey);
  // The menus work without the title; what did load stays in use.
  if (resident_ready) services_.UpdateModeResident();
  if (flash_slot_ >= 0 && !flash_loaded) {
    services_.ReleaseFlash(flash_slot_);
    flash_slot_ = -1;
  }
}

void DebugTitleMenu::Failed(State resume) {
  resume_ = resume;
  state_ = State::kLoadFailed;
  visible_[Index(DebugTitlePanel::kTitle)] = 1;
  Post(DebugTitlePanel::kTitle, nullptr);
  Report("debug title: a load failed, decide goes on");
}

// For scripted input that waits for it, and for the verbose log.
void DebugTitleMenu::Report(const char* event) {
  KtLog(KtLogLevel::kInfo, "%s", event);
  services_.Report(event);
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
      ResetDebugMainMenuState();
      Leave(kGameModeDebugMain, true);
      break;
    case kDebugTopLoad:
      services_.OpenLoadScreen();
      state_ = State::kLoadScreen;
      break;
    case kDebugTopScript:
      services_.InitNewGame();
      services_.SetTestPlay();
      ResetDebugMainMenuState();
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
  if (minigame == kDebugMinigameSkipRow) {
    // A switch, not a launch: the row's label shows the new state at once.
    services_.SetMinigameSkipOn(services_.IsMinigameSkipOn() != 0 ? 0 : 1);
    Post(DebugTitlePanel::kMinigame, kDebugSeDecide);
    return;
  }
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
      LaunchMinigame({minigame, -1, minigame == kDebugMinigameEscape ? "stage000" : nullptr},
                     DebugTitlePanel::kMinigame);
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
      Report("debug title: new game, everything unlocked");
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
  LaunchMinigame({kDebugMinigameTheoryArming, stage, kTheoryStages[stage]}, DebugTitlePanel::kTheoryStage);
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
  const int32_t minigame = list_ == kDebugListCasino ? int32_t(kDebugMinigameCasino) : list_;
  LaunchMinigame({minigame, row.index, row.stage}, DebugTitlePanel::kList);
}

void DebugTitleMenu::LaunchMinigame(const DebugMinigameLaunch& launch, DebugTitlePanel back) {
  // The stage lists also fade the title's music out; it comes back with the list.
  const bool from_list = back == DebugTitlePanel::kList;
  services_.InitNewGame();
  ResetDebugMainMenuState();
  if (from_list) services_.StopBgm(kListBgmFade);
  services_.PlayFlashLabel(flash_slot_, "fl_stop");
  back_restarts_bgm_ = from_list;
  KtLog(KtLogLevel::kInfo, "debug title: minigame %d row %d stage %s", launch.minigame, launch.row,
        launch.stage != nullptr ? launch.stage : "-");
  // The menu it came from is shown again when it ends; it must not stay
  // drawn over the minigame's screen meanwhile.
  Hide(back, nullptr);
  services_.RunMinigame(launch);
  services_.RequestModeResident();
  services_.ResetDebugModeScreen();
  back_panel_ = back;
  wait_.Begin();
  state_ = State::kBackFromLaunch;
}

void DebugTitleMenu::StepBackFromLaunch() {
  switch (wait_.PollModeResident(services_)) {
    case DebugMenuLoadWait::Status::kWaiting:
      break;
    case DebugMenuLoadWait::Status::kReady:
      ReturnToLaunchMenu();
      break;
    case DebugMenuLoadWait::Status::kFailed:
      Failed(State::kBackFromLaunch);
      break;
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
  wait_.Begin();
  state_ = State::kLeaving;
}

void DebugTitleMenu::StepLeaving() {
  // A title that never ends its "fl_out" cannot hold the mode either.
  if (flash_slot_ >= 0 && !services_.IsFlashPlayEnd(flash_slot_) && !wait_.TimedOut()) return;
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
  if (result == DebugCursorResult::kMoved) {
    Post(panel, kDebugSeCursor);
    char event[64];
    std::snprintf(event, sizeof(event), "debug title: panel %d, cursor on row %d", Index(panel), cursor);
    Report(event);
  }
  return result;
}

void DebugTitleMenu::Show(DebugTitlePanel panel, const char* se) {
  if (panel == DebugTitlePanel::kList) cursors_[Index(panel)] = list_cursors_[list_];
  visible_[Index(panel)] = 1;
  decided_[Index(panel)] = 0;
  Post(panel, se);
  char event[64];
  std::snprintf(event, sizeof(event), "debug title: panel %d shown", Index(panel));
  Report(event);
}

void DebugTitleMenu::Hide(DebugTitlePanel panel, const char* se) {
  visible_[Index(panel)] = 0;
  Post(panel, se);
}

void DebugTitleMenu::MarkDecided(DebugTitlePanel panel) {
  decided_[Index(panel)] = 1;
  Post(panel, kDebugSeDecide);
}

int32_t DebugTitleMenu::Labels(DebugTitlePanel panel, const char16_t** labels) const {
  // The fixed menus by panel; the top menu depends on the level, the list panel on the list shown.
  static const struct {
    const DebugMenuEntry* entries;
    int32_t count;
  } kFixed[kPanelCount] = {
      {nullptr, 0},
      {nullptr, 0},
      {kDebugMinigameMenu, kDebugMinigameCount},
      {kDebugProductMenu, kDebugProductCount},
      {kDebugTheoryStageMenu, kDebugTheoryStageCount},
      {nullptr, 0},
  };
  int32_t count = 0;
  if (panel == DebugTitlePanel::kTop) {
    count = top_count_;
    if (labels != nullptr)
      for (int32_t r = 0; r < count; ++r) labels[r] = top_[r]->label;
  } else if (panel == DebugTitlePanel::kList) {
    const DebugListTable table = DebugTitleList(list_);
    count = table.count;
    if (labels != nullptr)
      for (int32_t r = 0; r < count && r < DebugPanelUpdate::kMaxRows; ++r) labels[r] = table.rows[r].label;
  } else if (Index(panel) >= 0 && Index(panel) < kPanelCount) {
    count = kFixed[Index(panel)].count;
    if (labels != nullptr)
      for (int32_t r = 0; r < count; ++r) labels[r] = kFixed[Index(panel)].entries[r].label;
  }
  if (panel == DebugTitlePanel::kMinigame) {
    if (labels != nullptr) labels[count] = kDebugMinigameSkipLabels[services_.IsMinigameSkipOn() != 0 ? 1 : 0];
    ++count;
  }
  return count;
}

int32_t DebugTitleMenu::RowCount(DebugTitlePanel panel) const { return Labels(panel, nullptr); }

void DebugTitleMenu::Post(DebugTitlePanel panel, const char* se) {
  DebugPanelUpdate update;
  const int32_t i = Index(panel);
  update.panel = panel;
  update.visible = visible_[i];
  update.cursor = cursors_[i];
  update.decided = decided_[i];
  update.se = se;
  update.row_count = Labels(panel, update.rows);
  if (panel == DebugTitlePanel::kTitle) std::memcpy(update.message, wait_.message(), sizeof(update.message));
  services_.PostPanel(update);
}
