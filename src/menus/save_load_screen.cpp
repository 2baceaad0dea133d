#include "menus/save_load_screen.h"

#include <cstdio>
#include <new>

#include "kernel/log.h"
#include "media/pad.h"
#include "media/media_install.h"
#include "media/pad_input_manager.h"
#include "menus/menu_pad_input.h"
#include "menus/menu_text_panel.h"
#include "menus/save_slot_line.h"
#include "save/save_data_job.h"
#include "save/save_slot_manager.h"
#include "shell/loading_screen.h"
#include "platform/input_device.h"
#include "shell/logic_frame_services.h"

namespace {

SaveLoadScreen* g_save_load_screen = nullptr;

// Key actions of the list: pad_up, pad_down, pad_circle (cancel), return_button (decide).
constexpr int32_t kActionUp = 0;
constexpr int32_t kActionDown = 1;
constexpr int32_t kActionCancel = 11;
constexpr int32_t kActionDecide = 34;

// The loading screen while the slots are scanned or one is read (after its
// delay), and at once while one is written.
constexpr int32_t kScanLoadingKind = 1;
constexpr int32_t kWriteLoadingKind = 4;

std::string Format(const char* format, int32_t number) {
  char text[96];
  std::snprintf(text, sizeof(text), format, number);
  return text;
}

// Scripted input may wait for what the screen shows.
void ReportEvent(const std::string& event) {
  if (platform::InputDevice* input = KtMediaGetInputDevice()) input->Report(event);
}

}  // namespace

SaveLoadScreen* SaveLoadScreen::Create() {
  if (g_save_load_screen == nullptr) {
    g_save_load_screen = new (std::nothrow) SaveLoadScreen;
    if (g_save_load_screen == nullptr) {
      KtLog(KtLogLevel::kError, "SaveLoadScreen: no memory");
    } else {
      SetSaveLoadFlows(g_save_load_screen);
    }
  }
  return g_save_load_screen;
}

SaveLoadScreen* SaveLoadScreen::GetInstance() { return g_save_load_screen; }

LogicFrameService& SaveLoadScreen::FrameService() {
  struct Service final : LogicFrameService {
    void StepLogicFrame() override {
      if (SaveLoadScreen* object = GetInstance()) object->Update();
    }
  };
  static Service service;
  return service;
}

void SaveLoadScreen::Destroy() {
  ClearSaveLoadFlows(g_save_load_screen);
  delete g_save_load_screen;
  g_save_load_screen = nullptr;
}

// The manager's destructor waits for a request in flight.
SaveLoadScreen::~SaveLoadScreen() = default;

void SaveLoadScreen::ResetForStartUp() {
  for (int32_t& state : slot_states_) {
    if (state != kSlotStateKept) state = kSlotStateReady;
  }
  screen_state_ = kScreenStateIdle;
}

// --- flows

bool SaveLoadScreen::_StartFlow(int32_t mode, int32_t demo) {
  if (IsBusy()) {
    KtLog(KtLogLevel::kWarning, "save/load screen: a flow is running; the new one is refused");
    return false;
  }
  if (mode != kModeSave && mode != kModeLoad) {
    KtLog(KtLogLevel::kWarning, "save/load screen: no flow of mode %d", mode);
    return false;
  }
  mode_ = mode;
  demo_ = demo;
  saved_ = 0;
  loaded_ = 0;
  message_.clear();
  message_frames_ = 0;
  hint_.clear();
  checking_ = false;
  survey_ = false;
  if (manager_ == nullptr) manager_.reset(new (std::nothrow) SaveSlotManager());
  if (manager_ == nullptr) {
    _Fail("no memory for the save slots");
    return false;
  }
  return true;
}

void SaveLoadScreen::OpenSlots(int32_t mode) { _StartScan(mode, 0); }

void SaveLoadScreen::OpenDemoSlots(int32_t mode) { _StartScan(mode, 1); }

void SaveLoadScreen::_StartScan(int32_t mode, int32_t demo) {
  if (!_StartFlow(mode, demo)) return;
  for (ListEntry& entry : list_) entry = ListEntry();
  scan_slot_ = 0;
  manager_->StartScan(0, 0, demo_);
  LoadingScreen::Show(kScanLoadingKind, -1);
  screen_state_ = kScreenStateScanning;
}

void SaveLoadScreen::Survey() {
  if (!_StartFlow(kModeLoad, 0)) return;
  for (ListEntry& entry : list_) entry = ListEntry();
  survey_ = true;
  scan_slot_ = 0;
  manager_->StartScan(0, 0, 0);
  screen_state_ = kScreenStateScanning;
}

void SaveLoadScreen::ReadSlot(int32_t slot) {
  if (!_StartFlow(kModeLoad, 0)) return;
  if (slot < 0 || slot >= kSaveSlotCount) {
    _Fail(Format("there is no slot %d", slot));
    return;
  }
  _StartRead(slot);
}

void SaveLoadScreen::WriteSlot(int32_t slot) {
  if (!_StartFlow(kModeSave, 0)) return;
  if (slot < 0 || slot >= kSaveSlotCount) {
    _Fail(Format("there is no slot %d", slot));
    return;
  }
  _StartWrite(slot);
}

void SaveLoadScreen::_Select(int32_t slot) {
  if (slot < list_top_) {
    list_top_ = slot;
  } else if (slot >= list_top_ + kVisibleRows) {
    list_top_ = slot - kVisibleRows + 1;
  }
  cursor_row_ = slot - list_top_;
}

void SaveLoadScreen::_StartWrite(int32_t slot) {
  _Select(slot);
  SaveData* data = SaveData::GetInstance();
  SaveSlotHeader* header = SaveData::GetSlotHeader();
  if (data == nullptr || header == nullptr) {
    _Fail("there is no game to save");
    return;
  }
  manager_->StartWrite(slot, &data->live, static_cast<int32_t>(sizeof(SaveImage)), header, demo_);
  if (!manager_->IsBusy()) {
    _Fail(Format("the save into slot %d could not start", slot));
    return;
  }
  writing_frames_ = 0;
  LoadingScreen::Show(kWriteLoadingKind, 0);
  screen_state_ = kScreenStateWriting;
  _Show();
}

void SaveLoadScreen::_StartRead(int32_t slot) {
  _Select(slot);
  if (read_image_ == nullptr) read_image_.reset(new (std::nothrow) SaveImage);
  if (read_image_ == nullptr) {
    _Fail("no memory to read a save");
    return;
  }
  manager_->StartRead(slot, read_image_.get(), static_cast<int32_t>(sizeof(SaveImage)), demo_);
  if (!manager_->IsBusy()) {
    _Fail(Format("the load of slot %d could not start", slot));
    return;
  }
  LoadingScreen::Show(kScanLoadingKind, -1);
  screen_state_ = kScreenStateReading;
  _Show();
}

bool SaveLoadScreen::ChooseSlot(int32_t slot) {
  if (screen_state_ != kScreenStateChoosing || slot < 0 || slot >= kSaveSlotCount) return false;
  if (mode_ == kModeLoad && list_[slot].has_data == 0) return false;  // nothing to load there
  if (mode_ == kModeLoad) {
    _StartRead(slot);
  } else {
    _StartWrite(slot);
  }
  return true;
}

bool SaveLoadScreen::Cancel() {
  if (screen_state_ != kScreenStateChoosing) return false;
  _End();
  return true;
}

int32_t SaveLoadScreen::HasData(int32_t slot) const {
  return slot >= 0 && slot < kSaveSlotCount ? list_[slot].has_data : 0;
}

const SaveSlotHeader* SaveLoadScreen::GetListHeader(int32_t slot) const {
  return HasData(slot) != 0 ? &list_[slot].header : nullptr;
}

bool SaveLoadScreen::IsDamaged(int32_t slot) const { return HasData(slot) != 0 && !list_[slot].damage.empty(); }

const std::string& SaveLoadScreen::GetDamage(int32_t slot) const {
  static const std::string kNone;
  return IsDamaged(slot) ? list_[slot].damage : kNone;
}

int32_t SaveLoadScreen::GetNewestSlot() const {
  int32_t newest = -1;
  uint64_t newest_date = 0;
  for (int32_t slot = 0; slot < kSaveSlotCount; ++slot) {
    if (HasData(slot) == 0 || IsDamaged(slot)) continue;
    const SaveSlotHeader& h = list_[slot].header;
    const uint64_t date = (uint64_t{h.year} << 40) | (uint64_t{h.month} << 32) | (uint64_t{h.day} << 24) |
                          (uint64_t{h.hour} << 16) | (uint64_t{h.minute} << 8) | h.second;
    if (newest < 0 || date > newest_date) {
      newest = slot;
      newest_date = date;
    }
  }
  return newest;
}

std::string SaveLoadScreen::GetSlotLine(int32_t slot) const {
  const SaveSlotLineKind kind = HasData(slot) == 0 ? SaveSlotLineKind::kEmpty
                                : IsDamaged(slot)  ? SaveSlotLineKind::kDamaged
                                                   : SaveSlotLineKind::kSaved;
  return FormatSaveSlotLine(slot, kind, GetListHeader(slot), GetDamage(slot));
}

// --- per frame

void SaveLoadScreen::Update() {
  switch (screen_state_) {
    case kScreenStateScanning:
      _StepScan();
      return;
    case kScreenStateChoosing:
      _StepList();
      return;
    case kScreenStateWriting:
      _StepWrite();
      return;
    case kScreenStateReading:
      _StepRead();
      return;
    case kScreenStateConfirming:
      _StepConfirm();
      return;
    default:
      _StepMessage();
      return;
  }
}

void SaveLoadScreen::_StepScan() {
  manager_->Step();
  if (manager_->IsBusy()) return;
  const int32_t result = manager_->GetResult();
  if (checking_) {
    // The slot's load checks: a refusal marks it damaged, the scan goes on.
    checking_ = false;
    if (result != SaveSlotManager::kSucceeded) {
      list_[scan_slot_].damage =
          result - 2 == SaveDataJob::kDamaged ? manager_->GetRefusal() : _ResultMessage(result, scan_slot_);
      if (list_[scan_slot_].damage.empty()) list_[scan_slot_].damage = "the load checks refuse it";
    }
  } else if (result != SaveSlotManager::kSucceeded && result - 2 != SaveDataJob::kNoStorage) {
    // A file that is there but cannot be read is a save the player has, a
    // damaged one: the list shows it with why, and the scan goes on.
    list_[scan_slot_].has_data = 1;
    list_[scan_slot_].damage = result - 2 == SaveDataJob::kReadIncomplete ? "the file was not read completely"
                               : result - 2 == SaveDataJob::kReadFailed   ? "the file could not be read"
                                                                          : _ResultMessage(result, scan_slot_);
    KtLog(KtLogLevel::kWarning, "save/load screen: %s: %s", GetSaveFileName(scan_slot_, demo_),
          list_[scan_slot_].damage.c_str());
  } else {
    if (result != SaveSlotManager::kSucceeded) {
      _Fail(_ResultMessage(result, scan_slot_));
      return;
    }
    // Each scan clears the manager's records: the list keeps what it found.
    if (const SaveSlotHeader* header = manager_->GetHeader(scan_slot_); header != nullptr) {
      list_[scan_slot_].has_data = manager_->HasData(scan_slot_);
      list_[scan_slot_].header = *header;
    }
    if (list_[scan_slot_].has_data != 0) {
      manager_->StartCheck(scan_slot_, demo_);
      checking_ = true;
      return;
    }
  }
  if (++scan_slot_ < kSaveSlotCount) {
    manager_->StartScan(scan_slot_, scan_slot_, demo_);
    return;
  }
  if (survey_) {
    screen_state_ = kScreenStateIdle;
    return;
  }
  LoadingScreen::Hide();
  screen_state_ = kScreenStateChoosing;
  _Show();
  // The saves the list holds, for a run without a screen (--verbose).
  for (int32_t slot = 0; slot < kSaveSlotCount; ++slot) {
    if (HasData(slot) != 0) KtLog(KtLogLevel::kInfo, "save/load screen: %s", GetSlotLine(slot).c_str());
  }
  ReportEvent(Format(mode_ == kModeSave ? "save/load screen: save list at slot %d" : "save/load screen: load list at slot %d",
                     GetSelectedSlot() + 1));
}

void SaveLoadScreen::_StepList() {
  PadInputManager* input = PadInputManager::GetInstance();
  if (input == nullptr) return;
  const KtPad* pad = input->pad();
  const uint32_t pressed = pad != nullptr ? pad->trigger() | pad->repeat() : 0;
  // The mouse: the right button goes back, the left chooses, pointing at a
  // row puts the cursor there and the wheel moves it.
  if ((pad != nullptr && pad->IsCancelTrigger()) || input->IsKeyActionTrigger(kActionCancel) != 0 ||
      input->IsMousePressed(kGameMouseRight) != 0) {
    Cancel();
    return;
  }
  const MenuPadInput menu = ReadMenuPadInput(input);
  if (panel_ != nullptr && PointMenuCursor(menu, panel_->state(), 0, kVisibleRows, &cursor_row_)) {
    hint_.clear();
    _Show();
    ReportEvent(Format("save/load screen: slot %d", GetSelectedSlot() + 1));
  }
  const int32_t selected = GetSelectedSlot();
  if ((pad != nullptr && pad->IsDecideTrigger()) || input->IsKeyActionTrigger(kActionDecide) != 0 ||
      input->IsMousePressed(kGameMouseLeft) != 0) {
    if (mode_ == kModeSave && HasData(selected) != 0) {
      // A save the player made is not written over without asking.
      confirm_row_ = 1;
      screen_state_ = kScreenStateConfirming;
      _Show();
      ReportEvent(Format("save/load screen: overwrite slot %d?", selected + 1));
    } else if (mode_ == kModeLoad && IsDamaged(selected)) {
      hint_ = Format("Slot %d cannot be loaded: ", selected + 1) + GetDamage(selected);
      KtLog(KtLogLevel::kWarning, "save/load screen: %s", hint_.c_str());
      _Show();
      ReportEvent(Format("save/load screen: slot %d cannot be loaded", selected + 1));
    } else {
      ChooseSlot(selected);
    }
    return;
  }
  const int32_t before = selected;
  if (((pressed & kPadUp) != 0 || input->IsKeyActionTrigger(kActionUp) != 0 || input->IsWheelUp() != 0) &&
      selected > 0) {
    _Select(selected - 1);
  } else if (((pressed & kPadDown) != 0 || input->IsKeyActionTrigger(kActionDown) != 0 || input->IsWheelDown() != 0) &&
             selected < kSaveSlotCount - 1) {
    _Select(selected + 1);
  } else if (menu.left != menu.right) {
    // A page is the rows shown; pages start at a multiple of them.
    int32_t target = selected + (menu.right ? kVisibleRows : -kVisibleRows);
    target = target < 0 ? 0 : target >= kSaveSlotCount ? kSaveSlotCount - 1 : target;
    list_top_ = target / kVisibleRows * kVisibleRows;
    cursor_row_ = target - list_top_;
  }
  if (GetSelectedSlot() != before) {
    hint_.clear();
    _Show();
    ReportEvent(Format("save/load screen: slot %d", GetSelectedSlot() + 1));
  }
}

void SaveLoadScreen::_StepConfirm() {
  const MenuPadInput input = ReadMenuPadInput(PadInputManager::GetInstance());
  // The panel's rows: the slot, then Yes and No.
  if (panel_ != nullptr && PointMenuCursor(input, panel_->state(), 1, 2, &confirm_row_)) _Show();
  if (input.cancel || (input.decide && confirm_row_ == 1)) {
    screen_state_ = kScreenStateChoosing;
    _Show();
  } else if (input.decide) {
    screen_state_ = kScreenStateChoosing;
    ChooseSlot(GetSelectedSlot());
  } else if (input.up != input.down) {
    confirm_row_ ^= 1;
    _Show();
  }
}

void SaveLoadScreen::_StepMessage() {
  if (message_frames_ <= 0) return;
  const MenuPadInput input = ReadMenuPadInput(PadInputManager::GetInstance());
  if (--message_frames_ == 0 || input.decide || input.cancel) {
    message_frames_ = 0;
    _Show();
  }
}

void SaveLoadScreen::_Show() {
  if (panel_ == nullptr && screen_state_ <= kScreenStateScanning && message_frames_ == 0) return;
  if (panel_ == nullptr) panel_.reset(new (std::nothrow) MenuTextPanel("SaveLoadScreenPanel"));
  if (panel_ == nullptr) return;
  MenuTextPanel& panel = *panel_;
  panel.ClearRows();
  panel.SetCursor(-1);
  panel.SetFooterAscii("");
  const int32_t slot = GetSelectedSlot();
  shown_ = true;
  switch (screen_state_) {
    case kScreenStateChoosing: {
      char heading[64];
      std::snprintf(heading, sizeof(heading), "%s    slots %d-%d of %d", mode_ == kModeSave ? "Save" : "Load",
                    list_top_ + 1, list_top_ + kVisibleRows, kSaveSlotCount);
      panel.SetHeadingAscii(heading);
      for (int32_t row = 0; row < kVisibleRows; ++row) panel.AddRowUtf8(GetSlotLine(list_top_ + row).c_str());
      panel.SetCursor(cursor_row_);
      panel.SetFooterUtf8(!hint_.empty() ? hint_.c_str()
                                         : "Up/Down: slot   Left/Right: page   Decide: choose   Cancel: back");
      break;
    }
    case kScreenStateConfirming:
      panel.SetHeadingAscii(Format("Overwrite the save in slot %d?", slot + 1).c_str());
      panel.AddRowUtf8(GetSlotLine(slot).c_str());
      panel.AddRowAscii("Yes");
      panel.AddRowAscii("No");
      panel.SetCursor(1 + confirm_row_);
      break;
    case kScreenStateWriting:
      panel.SetHeadingAscii(Format("Saving into slot %d...", slot + 1).c_str());
      break;
    case kScreenStateReading:
      panel.SetHeadingAscii(Format("Loading slot %d...", slot + 1).c_str());
      break;
    default:
      if (message_frames_ > 0) {
        panel.SetHeadingAscii(mode_ == kModeSave ? "The game was not saved" : "The game was not loaded");
        panel.SetFooterUtf8(message_.c_str());
      } else {
        shown_ = false;
      }
      break;
  }
  panel.SetVisible(shown_);
  panel.Post();
}

void SaveLoadScreen::_StepWrite() {
  manager_->Step();
  ++writing_frames_;
  if (manager_->IsBusy() || writing_frames_ < kMinWritingFrames) return;
  const int32_t slot = GetSelectedSlot();
  if (manager_->GetResult() != SaveSlotManager::kSucceeded) {
    _Fail(_ResultMessage(manager_->GetResult(), slot));
    return;
  }
  if (const SaveSlotHeader* header = manager_->GetHeader(slot); header != nullptr) {
    list_[slot].has_data = 1;
    list_[slot].header = *header;
  }
  saved_ = 1;
  _End();
}

void SaveLoadScreen::_StepRead() {
  manager_->Step();
  if (manager_->IsBusy()) return;
  if (manager_->GetResult() != SaveSlotManager::kSucceeded) {
    _Fail(_ResultMessage(manager_->GetResult(), GetSelectedSlot()));
    return;
  }
  loaded_ = 1;
  _End();
}

std::string SaveLoadScreen::_ResultMessage(int32_t result, int32_t slot) const {
  switch (result - 2) {
    case SaveDataJob::kNoStorage:
      return "the save storage is not available";
    case SaveDataJob::kNotFound:
      return Format("slot %d has no save", slot);
    case SaveDataJob::kReadFailed:
      return Format("slot %d could not be read", slot);
    case SaveDataJob::kWriteFailed:
      return Format("slot %d could not be written", slot);
    case SaveDataJob::kDeleteFailed:
      return Format("slot %d could not be deleted", slot);
    case SaveDataJob::kStorageFull:
      return "the save storage is full";
    case SaveDataJob::kReadIncomplete:
      return Format("slot %d was not read completely", slot);
    case SaveDataJob::kCancelled:
      return Format("the save into slot %d was cancelled", slot);
    case SaveDataJob::kDamaged:
      return Format("the save in slot %d cannot be loaded: ", slot) + manager_->GetRefusal();
    default:
      return Format("slot %d: the save storage answered with result ", slot) + std::to_string(result);
  }
}

void SaveLoadScreen::_Fail(const std::string& message) {
  message_ = message;
  KtLog(KtLogLevel::kWarning, "save/load screen: %s", message_.c_str());
  // The title's survey is not the player's doing: its failure is only logged.
  if (!survey_) message_frames_ = kMessageFrames;
  _End();
}

void SaveLoadScreen::_End() {
  LoadingScreen::Hide();
  screen_state_ = kScreenStateIdle;
  _Show();
}
