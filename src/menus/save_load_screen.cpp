#include "menus/save_load_screen.h"

#include <cstdio>
#include <new>

#include "kernel/log.h"
#include "media/pad.h"
#include "media/pad_input_manager.h"
#include "save/save_data_job.h"
#include "save/save_slot_manager.h"
#include "shell/loading_screen.h"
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
    default:
      return;
  }
}

void SaveLoadScreen::_StepScan() {
  manager_->Step();
  if (manager_->IsBusy()) return;
  if (manager_->GetResult() != SaveSlotManager::kSucceeded) {
    _Fail(_ResultMessage(manager_->GetResult(), scan_slot_));
    return;
  }
  // Each scan clears the manager's records: the list keeps what it found.
  if (const SaveSlotHeader* header = manager_->GetHeader(scan_slot_); header != nullptr) {
    list_[scan_slot_].has_data = manager_->HasData(scan_slot_);
    list_[scan_slot_].header = *header;
  }
  if (++scan_slot_ < kSaveSlotCount) {
    manager_->StartScan(scan_slot_, scan_slot_, demo_);
    return;
  }
  LoadingScreen::Hide();
  screen_state_ = kScreenStateChoosing;
}

void SaveLoadScreen::_StepList() {
  PadInputManager* input = PadInputManager::GetInstance();
  if (input == nullptr) return;
  const KtPad* pad = input->pad();
  const uint32_t pressed = pad != nullptr ? pad->trigger() | pad->repeat() : 0;
  if ((pad != nullptr && pad->IsCancelTrigger()) || input->IsKeyActionTrigger(kActionCancel) != 0) {
    Cancel();
    return;
  }
  const int32_t selected = GetSelectedSlot();
  if ((pad != nullptr && pad->IsDecideTrigger()) || input->IsKeyActionTrigger(kActionDecide) != 0) {
    ChooseSlot(selected);
    return;
  }
  if (((pressed & kPadUp) != 0 || input->IsKeyActionTrigger(kActionUp) != 0) && selected > 0) {
    _Select(selected - 1);
  } else if (((pressed & kPadDown) != 0 || input->IsKeyActionTrigger(kActionDown) != 0) &&
             selected < kSaveSlotCount - 1) {
    _Select(selected + 1);
  }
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
  _End();
}

void SaveLoadScreen::_End() {
  LoadingScreen::Hide();
  screen_state_ = kScreenStateIdle;
}
