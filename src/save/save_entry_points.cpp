#include "save/save_entry_points.h"

#include <cstring>

#include "kernel/log.h"
#include "kernel/timer.h"
#include "save/save_data.h"
#include "save/save_load_flows.h"
#include "save/save_play_time.h"
#include "save/save_slot_header.h"
#include "shell/game_server.h"

namespace {

// The language the save was made in, for the header texts of the next load.
void StampTextLanguage() {
  SaveData* data = SaveData::GetInstance();
  GameServer* server = GameServer::GetInstance();
  if (data != nullptr && server != nullptr) data->live.text_language_stamp = server->settings().GetTextLanguage();
}

// The play time up to now and the version this program writes.
void StampForSave() {
  AccountPlayTime(SaveData::NowMicroseconds());
  SaveData::SetStoredVersion(SaveData::GetFormatVersion());
}

}  // namespace

void SaveEntryPoints::BeginSave() {
  StampTextLanguage();
  StampForSave();
  GetSaveLoadFlows().OpenSlots(SaveLoadFlows::kModeSave);
}

void SaveEntryPoints::BeginSaveToCurrentSlot() {
  const int32_t slot = GetCurrentSlot();
  if (slot == -1) {
    BeginSave();
    return;
  }
  StampTextLanguage();
  StampForSave();
  GetSaveLoadFlows().WriteSlot(slot);
}

int32_t SaveEntryPoints::PollSave() {
  const SaveLoadFlows& flows = GetSaveLoadFlows();
  if (flows.IsBusy()) return 0;
  if (SaveData* data = SaveData::GetInstance()) {
    data->control.last_succeeded = flows.GetSavedFlag();
    if (data->control.last_succeeded != 0) data->control.current_slot = flows.GetSelectedSlot();
  }
  return 1;
}

int32_t SaveEntryPoints::LastSaveSucceeded() {
  const SaveData* data = SaveData::GetInstance();
  return data != nullptr ? data->control.last_succeeded : 0;
}

int32_t SaveEntryPoints::GetCurrentSlot() {
  const SaveData* data = SaveData::GetInstance();
  return data != nullptr ? data->control.current_slot : -1;
}

void SaveEntryPoints::OpenLoadScreen() { GetSaveLoadFlows().OpenSlots(SaveLoadFlows::kModeLoad); }

int32_t SaveEntryPoints::PollLoadScreen() {
  const SaveLoadFlows& flows = GetSaveLoadFlows();
  if (flows.IsBusy()) return 0;
  SaveData* data = SaveData::GetInstance();
  if (data == nullptr) return 1;
  const SaveImage* image = flows.GetReadImage();
  int32_t loaded = flows.GetLoadedFlag();
  if (loaded != 0 && image == nullptr) {
    KtLog(KtLogLevel::kError, "load: the save/load screen reports a load but holds no image");
    loaded = 0;
  }
  data->control.last_succeeded = loaded;
  if (loaded != 0) {
    std::memcpy(&data->live, image, sizeof(SaveImage));
    data->control.play_time_stamp = data->NowMicroseconds();
    SaveData::ApplyLoadedSettings();
    data->control.current_slot = flows.GetSelectedSlot();
  }
  return 1;
}

void SaveEntryPoints::OpenDemoLoadScreen() { GetSaveLoadFlows().OpenDemoSlots(SaveLoadFlows::kModeLoad); }

int32_t SaveEntryPoints::PollDemoLoadScreen() {
  const SaveLoadFlows& flows = GetSaveLoadFlows();
  if (flows.IsBusy()) return 0;
  if (SaveData* data = SaveData::GetInstance()) data->control.last_succeeded = flows.GetLoadedFlag();
  return 1;
}

SaveSlotHeader* SaveEntryPoints::GetSlotHeader() { return GetSlotHeaderOfLiveImage(); }

int32_t SaveEntryPoints::PrepareStorage(int32_t /*step*/) { return 1; }
