#include "debug_menus/debug_main_menu.h"

#include <cstring>

#include "kernel/log.h"
#include "save/save_data.h"
#include "shell/mode_dispatcher.h"
#include "shell/wrapping_step.h"

namespace {

constexpr int32_t Index(DebugMainPanel panel) { return static_cast<int32_t>(panel); }

// The volume a level row sets on the window thread (none for the text speed).
constexpr int32_t kOptionVolumeBits[kDebugOptionValueRows] = {
    DebugMainPanelUpdate::kBgm, DebugMainPanelUpdate::kSe, DebugMainPanelUpdate::kVoice, 0, 0, 0, 0, 0,
};

DebugMainMenuMemory g_kept;

}  // namespace

DebugMainMenuMemory& DebugMainMenuKept() { return g_kept; }

void ResetDebugMainMenuState() {
  g_kept.return_to_extra = 0;
  g_kept.main_cursor = 0;
}

// The option rows 0-7 are the save image's settings in this order.
int32_t GetDebugOption(int32_t row) {
  switch (row) {
    case 0: return int32_t(SaveData::GetBgmVolume());
    case 1: return int32_t(SaveData::GetSeVolume());
    case 2: return int32_t(SaveData::GetVoiceVolume());
    case 3: return int32_t(SaveData::GetTextSpeed());
    case 4: return int32_t(SaveData::GetCursorSpeed());
    case 5: return SaveData::IsCameraSwayOn();
    case 6: return int32_t(SaveData::GetVerticalCameraInvert());
    case 7: return int32_t(SaveData::GetMoveControlType());
    default: return 0;
  }
}

void SetDebugOption(int32_t row, int32_t value) {
  switch (row) {
    case 0: SaveData::SetBgmVolume(value); break;
    case 1: SaveData::SetSeVolume(value); break;
    case 2: SaveData::SetVoiceVolume(value); break;
    case 3: SaveData::SetTextSpeed(value); break;
    case 4: SaveData::SetCursorSpeed(value); break;
    case 5: SaveData::SetCameraSway(value); break;
    case 6: SaveData::SetVerticalCameraInvert(value); break;
    case 7: SaveData::SetMoveControlType(value); break;
    default: break;
  }
}

DebugMainMenu::DebugMainMenu(DebugMainMenuServices& services) : services_(services), kept_(g_kept) {}

void DebugMainMenu::Start() {
  has_continue_ = SaveData::IsTestPlay();
  chapter_count_ = 0;
  services_.RequestModeResident(kMenuResident);
  services_.CreatePanels();
  services_.StartMenuBgm();
  wait_.Begin();
  state_ = State::kStarting;
}

bool DebugMainMenu::Step(const DebugMenuInput& input) {
  switch (state_) {
    case State::kLoadFailed:
      StepFailed(input);
      break;
    case State::kMain:
      StepMain(input);
      break;
    case State::kChapterList:
      StepChapterList(input);
      break;
    case State::kChapterWindow:
      StepChapterWindow(input);
      break;
    case State::kScore:
      StepScore(input);
      break;
    case State::kOption:
      StepOption(input);
      break;
    case State::kExtra:
      StepExtra(input);
      break;
    case State::kStarting:
    case State::kLeaving:
    case State::kBackFromPrizeMachine:
      StepWaitResident();
      break;
    case State::kCasinoScript:
      StepCasinoScript();
      break;
    case State::kDone:
      break;
  }
  return state_ == State::kDone;
}

void DebugMainMenu::StepWaitResident() {
  switch (wait_.PollModeResident(services_)) {
    case DebugMenuLoadWait::Status::kWaiting:
      break;
    case DebugMenuLoadWait::Status::kReady:
      Resume(state_);
      break;
    case DebugMenuLoadWait::Status::kFailed:
      Failed(state_);
      break;
  }
}

void DebugMainMenu::Resume(State waited) {
  switch (waited) {
    case State::kStarting:
      Opened();
      break;
    case State::kBackFromPrizeMachine:
      Show(DebugMainPanel::kExtra, kept_.extra_cursor);
      state_ = State::kExtra;
      break;
    default:  // leaving: the chosen mode goes on, with its set or without it
      Exit();
      break;
  }
}

void DebugMainMenu::Opened() {
  chapter_count_ = services_.ReadChapters(chapters_, kDebugMaxChapters);
  if (chapter_count_ < 0 || chapter_count_ > kDebugMaxChapters) chapter_count_ = 0;
  if (kept_.return_to_extra != 0) {
    Show(DebugMainPanel::kExtra, kept_.extra_cursor);
    state_ = State::kExtra;
  } else {
    Show(DebugMainPanel::kMain, kept_.main_cursor);
    state_ = State::kMain;
  }
}

void DebugMainMenu::Failed(State resume) {
  resume_ = resume;
  state_ = State::kLoadFailed;
  Show(DebugMainPanel::kMessage, 0);
}

void DebugMainMenu::StepFailed(const DebugMenuInput& input) {
  switch (wait_.Choose(input)) {
    case DebugMenuLoadWait::Choice::kNone:
      return;
    case DebugMenuLoadWait::Choice::kGoOn:
      Hide(DebugMainPanel::kMessage, kDebugSeDecide);
      Resume(resume_);
      return;
    case DebugMenuLoadWait::Choice::kBack:
      Hide(DebugMainPanel::kMessage, kDebugSeCancel);
      SetGameMode(kGameModeDebugTitle);
      Exit();
      return;
  }
}

void DebugMainMenu::StepMain(const DebugMenuInput& input) {
  const DebugCursorResult result = Move(DebugMainPanel::kMain, kDebugMainRowCount, &kept_.main_cursor, input);
  if (result == DebugCursorResult::kCancelled) {
    SetGameMode(kGameModeDebugTitle);
    LeaveAfterResident(kMenuResident, kDebugSeCancel);
    return;
  }
  if (result != DebugCursorResult::kDecided) return;
  const DebugMainRow& row = kDebugMainRows[kept_.main_cursor];
  switch (row.action) {
    case DebugMainAction::kStory:
      if (SaveData::IsTestPlay() != 0) {
        StartStory(kDebugContinueScript);
      } else if (chapter_count_ > 0 && chapters_[0].scripts[kDebugChapterStart] != nullptr) {
        StartStory(chapters_[0].scripts[kDebugChapterStart]);
      } else {
        KtLog(KtLogLevel::kWarning, "debug main menu: the chapter table has no first chapter to start");
        return;
      }
      LeaveAfterResident(row.resident, kDebugSeDecide);
      break;
    case DebugMainAction::kMode:
      kept_.return_to_extra = 0;
      SetGameMode(row.mode);
      LeaveAfterResident(row.resident, kDebugSeDecide);
      break;
    case DebugMainAction::kChapters:
      kept_.chapter_cursor = 0;
      Hide(DebugMainPanel::kMain, kDebugSeDecide);
      Show(DebugMainPanel::kChapter, 0);
      state_ = State::kChapterList;
      break;
    case DebugMainAction::kOptions:
      Hide(DebugMainPanel::kMain, kDebugSeDecide);
      kept_.option_cursor = 0;
      Show(DebugMainPanel::kOption, 0);
      state_ = State::kOption;
      break;
    case DebugMainAction::kExtra:
      kept_.extra_cursor = 0;
      Hide(DebugMainPanel::kMain, kDebugSeDecide);
      Show(DebugMainPanel::kExtra, 0);
      state_ = State::kExtra;
      break;
    default:
      break;
  }
}

void DebugMainMenu::StartStory(const char* script) {
  kept_.return_to_extra = 0;
  // A test play continues from then on ("ツヅキカラ").
  if (std::strcmp(script, kDebugContinueScript) != 0) SaveData::SetTestPlay(1);
  SetStoryStartScript(script);
  SetGameMode(kGameModeStory);
}

void DebugMainMenu::LeaveAfterResident(int32_t resident, const char* se) {
  Hide(DebugMainPanel::kMain, se);
  services_.RequestModeResident(resident);
  wait_.Begin();
  state_ = State::kLeaving;
}

void DebugMainMenu::StepChapterList(const DebugMenuInput& input) {
  const DebugCursorResult result = Move(DebugMainPanel::kChapter, chapter_count_, &kept_.chapter_cursor, input);
  if (result == DebugCursorResult::kCancelled) {
    Hide(DebugMainPanel::kChapter, kDebugSeCancel);
    Show(DebugMainPanel::kMain, kept_.main_cursor);
    state_ = State::kMain;
    return;
  }
  if (result != DebugCursorResult::kDecided || kept_.chapter_cursor >= chapter_count_) return;
  kept_.window_kind = kDebugChapterStart;
  window_count_ = DebugChapterWindowKinds(chapters_[kept_.chapter_cursor], window_kinds_);
  window_cursor_ = 0;
  Hide(DebugMainPanel::kChapter, kDebugSeDecide);
  Show(DebugMainPanel::kChapterWindow, 0);
  state_ = State::kChapterWindow;
}

void DebugMainMenu::StepChapterWindow(const DebugMenuInput& input) {
  const DebugCursorResult result = Move(DebugMainPanel::kChapterWindow, window_count_, &window_cursor_, input);
  kept_.window_kind = window_kinds_[window_cursor_];
  if (result == DebugCursorResult::kCancelled) {
    Hide(DebugMainPanel::kChapterWindow, kDebugSeCancel);
    Show(DebugMainPanel::kChapter, kept_.chapter_cursor);
    state_ = State::kChapterList;
    return;
  }
  if (result != DebugCursorResult::kDecided) return;
  Hide(DebugMainPanel::kChapterWindow, kDebugSeDecide);
  Hide(DebugMainPanel::kChapter);
  if (kept_.window_kind == kDebugChapterScore) {
    Show(DebugMainPanel::kScore, 0);
    state_ = State::kScore;
    return;
  }
  // A chapter's start points start at once, without a resident request.
  StartStory(chapters_[kept_.chapter_cursor].scripts[kept_.window_kind]);
  Exit();
}

void DebugMainMenu::StepScore(const DebugMenuInput& input) {
  if (!input.decide && !input.cancel) return;
  Hide(DebugMainPanel::kScore, kDebugSeCancel);
  Show(DebugMainPanel::kChapterWindow, window_cursor_);
  state_ = State::kChapterWindow;
}

void DebugMainMenu::StepOption(const DebugMenuInput& input) {
  if (input.cancel) {
    Hide(DebugMainPanel::kOption, kDebugSeCancel);
    Show(DebugMainPanel::kMain, kept_.main_cursor);
    state_ = State::kMain;
    return;
  }
  // A frame that changed a value ends there.
  if (ChangeOption(input)) return;
  DebugMenuInput moves = input;
  moves.decide = false;
  Move(DebugMainPanel::kOption, kDebugOptionRowCount, &kept_.option_cursor, moves);
}

bool DebugMainMenu::ChangeOption(const DebugMenuInput& input) {
  const int32_t row = kept_.option_cursor;
  if (row < 0 || row >= kDebugOptionRowCount) return false;
  const DebugOptionRow& option = kDebugOptionRows[row];
  if (option.shape == DebugOptionShape::kReset) {
    if (!input.decide) return false;
    SaveData::ResetOptions();
    Post(DebugMainPanel::kOption, kDebugSeDecide,
         DebugMainPanelUpdate::kBgm | DebugMainPanelUpdate::kSe | DebugMainPanelUpdate::kVoice);
    return true;
  }
  int32_t value = GetDebugOption(row);
  bool changed = false;
  if (option.shape == DebugOptionShape::kTwoWay) {
    // The other label is chosen by a fresh press towards it.
    if (input.right_trigger && value == option.choice_values[0]) {
      value = option.choice_values[1];
      changed = true;
    } else if (input.left_trigger && value == option.choice_values[1]) {
      value = option.choice_values[0];
      changed = true;
    }
  } else if (input.left_repeat || input.left_trigger) {
    changed = StepWrapping(&value, -1, option.first, option.last, input.left_trigger);
  } else if (input.right_repeat || input.right_trigger) {
    changed = StepWrapping(&value, +1, option.first, option.last, input.right_trigger);
  }
  if (!changed) return false;
  SetDebugOption(row, value);
  Post(DebugMainPanel::kOption, kDebugSeCursor, kOptionVolumeBits[row]);
  return true;
}

void DebugMainMenu::StepExtra(const DebugMenuInput& input) {
  const DebugCursorResult result = Move(DebugMainPanel::kExtra, kDebugExtraRowCount, &kept_.extra_cursor, input);
  if (result == DebugCursorResult::kCancelled) {
    Hide(DebugMainPanel::kExtra, kDebugSeCancel);
    Show(DebugMainPanel::kMain, kept_.main_cursor);
    state_ = State::kMain;
    return;
  }
  if (result != DebugCursorResult::kDecided) return;
  const DebugMainRow& row = kDebugExtraRows[kept_.extra_cursor];
  switch (row.action) {
    case DebugMainAction::kMode:
      // The next run of the mode opens here again.
      kept_.return_to_extra = 1;
      SetGameMode(row.mode);
      Hide(DebugMainPanel::kExtra, kDebugSeDecide);
      Exit();
      break;
    case DebugMainAction::kPrizeMachine:
      Hide(DebugMainPanel::kExtra, kDebugSeDecide);
      services_.RunPrizeMachine();
      services_.RequestModeResident(kMenuResident);
      wait_.Begin();
      state_ = State::kBackFromPrizeMachine;
      break;
    case DebugMainAction::kCasinoScript:
      if (!services_.StartCasinoScript()) {
        KtLog(KtLogLevel::kWarning, "debug main menu: the casino script \"%s\" cannot start", kDebugCasinoScript);
        Post(DebugMainPanel::kExtra, kDebugSeCancel);
        break;
      }
      Hide(DebugMainPanel::kExtra, kDebugSeDecide);
      state_ = State::kCasinoScript;
      break;
    default:
      break;
  }
}

void DebugMainMenu::StepCasinoScript() {
  if (services_.StepCasinoScript()) return;
  services_.StopCasinoScript();
  Show(DebugMainPanel::kExtra, kept_.extra_cursor);
  state_ = State::kExtra;
}

void DebugMainMenu::Exit() {
  services_.KillPanels();
  services_.ResetFrameDrawList();
  state_ = State::kDone;
}

DebugCursorResult DebugMainMenu::Move(DebugMainPanel panel, int32_t rows, int32_t* cursor,
                                      const DebugMenuInput& input) {
  const DebugCursorResult result = MoveDebugCursor(input, rows, cursor);
  if (result == DebugCursorResult::kMoved) {
    cursors_[Index(panel)] = *cursor;
    Post(panel, kDebugSeCursor);
  }
  return result;
}

void DebugMainMenu::Show(DebugMainPanel panel, int32_t cursor, const char* se) {
  visible_[Index(panel)] = 1;
  cursors_[Index(panel)] = cursor;
  Post(panel, se);
}

void DebugMainMenu::Hide(DebugMainPanel panel, const char* se) {
  visible_[Index(panel)] = 0;
  Post(panel, se);
}

void DebugMainMenu::Post(DebugMainPanel panel, const char* se, int32_t apply_volumes) {
  DebugMainPanelUpdate update;
  const int32_t i = Index(panel);
  update.panel = panel;
  update.visible = visible_[i];
  update.cursor = cursors_[i];
  update.se = se;
  update.has_continue = has_continue_;
  update.chapter_index = kept_.chapter_cursor;
  update.chapter_count = chapter_count_;
  for (int32_t c = 0; c < chapter_count_; ++c) update.chapter_names[c] = chapters_[c].name;
  update.window_row_count = window_count_;
  for (int32_t k = 0; k < window_count_; ++k) update.window_kinds[k] = window_kinds_[k];
  if (panel == DebugMainPanel::kOption) {
    for (int32_t row = 0; row < kDebugOptionValueRows; ++row) update.options[row] = GetDebugOption(row);
    if (update.cursor >= 0 && update.cursor < kDebugOptionRowCount)
      update.note = services_.OptionNote(kDebugOptionRows[update.cursor].key);
  }
  update.apply_volumes = apply_volumes;
  update.volumes[0] = SaveData::GetBgmVolume();
  update.volumes[1] = SaveData::GetSeVolume();
  update.volumes[2] = SaveData::GetVoiceVolume();
  if (panel == DebugMainPanel::kMessage) std::memcpy(update.message, wait_.message(), sizeof(update.message));
  services_.PostPanel(update);
}
