#include "flash/game_flash_manager.h"

#include <cstring>

#include "files/file.h"
#include "files/package_manager.h"
#include "flash/game_flash.h"
#include "flash/game_flash_anime3d.h"
#include "flash/game_flash_manager_records.h"
#include "flash/game_flash_resource.h"
#include "flash/game_flash_slot.h"
#include "flash/game_flash_text_filter.h"
#include "flash/game_flash_timeline.h"
#include "flash/game_flash_ui_item.h"
#include "flash/game_flash_ui_tag_manager.h"
#include "flash/gx_flash_player.h"
#include "kernel/log.h"
#include "kernel/string_hash.h"
#include "kernel/window_command_poster.h"

namespace {

GameFlashManager* g_instance = nullptr;

PackageManager* Packages() { return PackageManager::GetInstance(); }

}  // namespace

// The flash shader set is made by the game's start-up with the other shader
// sets, once the device exists.
GameFlashManager* GameFlashManager::Create() {
  if (g_instance == nullptr) {
    CreateTextFilterHolder();
    CreateUiTagManager();
    g_instance = new GameFlashManager();
  }
  return g_instance;
}

GameFlashManager* GameFlashManager::GetInstance() { return g_instance; }

void GameFlashManager::Destroy() {
  delete g_instance;
  g_instance = nullptr;
  DestroyUiTagManager();
}

GameFlashManager::~GameFlashManager() {
  for (int32_t slot = 0; slot < kSlotCount; ++slot) DeleteSlot(slot);
}

GameFlashSlot* GameFlashManager::_Slot(int32_t slot) const {
  return slot >= 0 && slot < kSlotCount ? slots_[slot].load() : nullptr;
}

int32_t GameFlashManager::FindFreeSlot() const {
  for (int32_t slot = 0; slot < kSlotCount; ++slot)
    if (slots_[slot].load() == nullptr) return slot;
  return -1;
}

int32_t GameFlashManager::GetLiveCount() const {
  int32_t count = 0;
  for (const auto& slot : slots_) count += slot.load() != nullptr ? 1 : 0;
  return count;
}

void GameFlashManager::_StoreNewSlot(int32_t slot, GameFlashSlot* record) {
  int32_t end = slot_end_.load();
  while (end < slot + 1 && !slot_end_.compare_exchange_weak(end, slot + 1)) {
  }
  slots_[slot].store(record);
}

GameFlashSlot* GameFlashManager::_Claim(int32_t* slot) {
  if (*slot == -1) *slot = FindFreeSlot();
  if (*slot < 0 || *slot >= kSlotCount) return nullptr;
  GameFlashSlot* record = slots_[*slot].load();
  if (record == nullptr) {
    record = new GameFlashSlot();
    _StoreNewSlot(*slot, record);
  }
  if (record->handle == nullptr) record->handle = new GameFlashHandle(*slot);
  record->failed.store(0);
  record->release_without_player.store(0);
  record->sequence.store(NextScreenItemSequence(), std::memory_order_relaxed);
  released_by_game_[*slot] = 0;
  return record;
}

void GameFlashManager::_Post(void (*function)(void*), const void* record, size_t size) {
  FlashPostBatch::Post(function, record, size);
}

// ---------------------------------------------------------------- requests

int32_t GameFlashManager::Load(const char* path, int32_t group, int32_t slot) {
  const _LogicHold hold(lock_);
  if (path == nullptr || path[0] == '.' || strnlen(path, GameFlashSlot::kPathSize) >= GameFlashSlot::kPathSize)
    return -1;
  GameFlashSlot* record = _Claim(&slot);
  if (record == nullptr) return -1;
  std::memset(record->path, 0, sizeof(record->path));
  std::strcpy(record->path, path);
  record->group = group;
  record->requested.store(1);
  record->ready.store(0);
  FlashLoadRecord command{};
  command.slot = slot;
  _Post(&GameFlashManager::_ApplyLoad, &command, sizeof(command));
  return slot;
}

int32_t GameFlashManager::LoadFromPackage(PackageIndex* package, const char* name, int32_t slot) {
  const _LogicHold hold(lock_);
  if (package == nullptr) return -1;
  GameFlashSlot* record = _Claim(&slot);
  if (record == nullptr) return -1;
  FlashLoadRecord command{};
  command.package = package;
  command.slot = slot;
  FlashCopyName(command.name, name);
  record->requested.store(1);
  record->ready.store(0);
  _Post(&GameFlashManager::_ApplyLoadFromPackage, &command, sizeof(command));
  return slot;
}

int32_t GameFlashManager::LoadFromMemory(const void* flash_data, size_t flash_size, Kt2ResourceFile* textures,
                                         const void* table_3d, size_t table_3d_size, const char* name,
                                         int32_t slot) {
  const _LogicHold hold(lock_);
  if (flash_data == nullptr || textures == nullptr) return -1;
  GameFlashSlot* record = _Claim(&slot);
  if (record == nullptr) return -1;
  FlashLoadRecord command{};
  command.data = flash_data;
  command.data_size = flash_size;
  command.textures = textures;
  command.table = table_3d;
  command.table_size = table_3d_size;
  command.slot = slot;
  FlashCopyName(command.name, name);
  record->requested.store(1);
  record->ready.store(0);
  _Post(&GameFlashManager::_ApplyLoadFromMemory, &command, sizeof(command));
  return slot;
}

int32_t GameFlashManager::CreateInstance(int32_t source_slot, const char* name, int32_t slot) {
  const _LogicHold hold(lock_);
  if (source_slot == -1 || GetPlayer(source_slot) == nullptr) return -1;
  GameFlashSlot* record = _Claim(&slot);
  if (record == nullptr) return -1;
  FlashInstanceRecord command{};
  command.source = source_slot;
  command.target = slot;
  FlashCopyName(command.name, name);
  record->requested.store(1);
  record->ready.store(0);
  _Post(&GameFlashManager::_ApplyCreateInstance, &command, sizeof(command));
  return slot;
}

void GameFlashManager::Release(int32_t slot) {
  const _LogicHold hold(lock_);
  // Released already: the record may be gone by now, and the release is on its way.
  if (slot >= 0 && slot < kSlotCount && released_by_game_[slot] != 0) return;
  const GameFlashSlot* record = _Slot(slot);
  if (record == nullptr || record->handle == nullptr) return;
  // A slot whose load is still outstanding has nothing to release yet.
  if (record->player.load() == nullptr && record->failed.load() == 0) return;
  released_by_game_[slot] = 1;  // before the post: the window thread may free it after
  const FlashSlotRecord command{slot, 0, GameFlashHandle::kGuard};
  _Post(&GameFlashManager::_ApplyRelease, &command, sizeof(command));
}

// ---------------------------------------------------------------- queries

bool GameFlashManager::IsLoaded(int32_t slot) const {
  const _LogicHold hold(lock_);
  const GameFlashSlot* record = _Slot(slot);
  return record != nullptr && record->ready.load() != 0 && record->failed.load() == 0;
}

bool GameFlashManager::IsFailed(int32_t slot) const {
  const _LogicHold hold(lock_);
  const GameFlashSlot* record = _Slot(slot);
  return record != nullptr && record->failed.load() != 0;
}

bool GameFlashManager::IsPlayEnd(int32_t slot) const {
  const _LogicHold hold(lock_);
  const GameFlashSlot* record = _Slot(slot);
  if (record == nullptr || record->handle == nullptr) return true;
  return record->handle->IsPlayEnd() != 0;
}

int32_t GameFlashManager::GetCurrentFrame(int32_t slot) const {
  const _LogicHold hold(lock_);
  const GxFlashPlayer* player = GetPlayer(slot);
  if (player == nullptr || GetHandle(slot) == nullptr || player->GetMainTimeline() == nullptr) return 0;
  return player->GetCurrentFrame() & 0xFFFF;
}

GxFlashPlayer* GameFlashManager::GetPlayer(int32_t slot) const {
  const GameFlashSlot* record = _Slot(slot);
  return record != nullptr ? record->player.load() : nullptr;
}

GameFlashHandle* GameFlashManager::GetHandle(int32_t slot) const {
  const GameFlashSlot* record = _Slot(slot);
  return record != nullptr ? record->handle : nullptr;
}

GameFlashUiItem* GameFlashManager::GetUiItem(int32_t slot) const {
  const GameFlashSlot* record = _Slot(slot);
  return record != nullptr ? record->ui_item : nullptr;
}

GameFlashAnime3D* GameFlashManager::GetAnime3DTable(int32_t slot) const {
  const GameFlashSlot* record = _Slot(slot);
  return record != nullptr ? record->anime3d : nullptr;
}

// ---------------------------------------------------------------- window thread

void GameFlashManager::_ApplyLoad(void* payload) {
  const auto* command = static_cast<const FlashLoadRecord*>(payload);
  GameFlashManager* self = GetInstance();
  GameFlashSlot* record = self != nullptr ? self->_Slot(command->slot) : nullptr;
  if (record == nullptr || command->guard != GameFlashHandle::kGuard) return;
  if (FileExists(record->path)) {
    PackageManager* packages = Packages();
    if (!packages->IsRequested(record->path)) packages->Request(record->path, record->group);
    record->requested.store(1);
    record->ready.store(0);
    return;
  }
  // The file will never come: the slot fails at once, and Release gives it back.
  if (record->player.load() != nullptr) self->_ReleasePlayer(command->slot);
  KtLog(KtLogLevel::kWarning, "flash slot %d: \"%s\" does not exist", command->slot, record->path);
  record->failed.store(1);
  record->ready.store(1);
}

void GameFlashManager::_ReleasePlayer(int32_t slot) {
  GameFlashSlot* record = _Slot(slot);
  GxFlashPlayer* player = record != nullptr ? record->player.load() : nullptr;
  if (player == nullptr) return;
  _RebindTextures(slot);
  player->Release();
  player_released_[slot].store(1);
}

void GameFlashManager::_ApplyRelease(void* payload) {
  const auto* command = static_cast<const FlashSlotRecord*>(payload);
  GameFlashManager* self = GetInstance();
  GameFlashSlot* record = self != nullptr ? self->_Slot(command->slot) : nullptr;
  if (record == nullptr || command->guard != GameFlashHandle::kGuard) return;
  if (record->player.load() != nullptr) {
    self->_ReleasePlayer(command->slot);
  } else if (record->failed.load() != 0) {
    record->release_without_player.store(1);
  }
}

void GameFlashManager::_CompleteLoad(int32_t slot) {
  GameFlashSlot* record = _Slot(slot);
  PackageManager* packages = Packages();
  if (packages->IsLoaded(record->path)) {
    // The file name is the part after the last "/" (else backslash).
    const char* name = std::strrchr(record->path, '/');
    if (name == nullptr) name = std::strrchr(record->path, '\\');
    name = name != nullptr ? name + 1 : record->path;
    if (_BuildFromPackage(packages->Find(record->path), slot, name) == 0) record->failed.store(1);
    record->ready.store(1);
  } else if (packages->IsFailed(record->path)) {
    KtLog(KtLogLevel::kWarning, "flash slot %d: package \"%s\" could not be read", slot, record->path);
    record->failed.store(1);
    record->ready.store(1);
  }
}

void GameFlashManager::Update() {
  // Free pass: released slots whose posted commands have all run.
  for (int32_t slot = 0; slot < slot_end_.load(); ++slot) {
    const GameFlashSlot* record = _Slot(slot);
    if (record == nullptr) continue;
    const GxFlashPlayer* player = record->player.load();
    if ((player != nullptr && player->IsReadyToFree()) || record->release_without_player.load() != 0)
      _FreeReleased(slot);
  }
  // Main pass: loads completed, then each player advanced by its posted advances.
  for (int32_t slot = 0; slot < slot_end_.load(); ++slot) {
    GameFlashSlot* record = _Slot(slot);
    if (record == nullptr) continue;
    if (record->requested.load() != 0 && record->ready.load() == 0 && record->path[0] != '\0' &&
        Packages()->IsRequested(record->path)) {
      _CompleteLoad(slot);
    }
    GxFlashPlayer* player = record->player.load();
    if (player == nullptr) continue;
    if (record->anime3d != nullptr) {
      record->anime3d->SetAdvance(record->advance);
      record->anime3d->Step();
    }
    player->SetAdvance(record->advance);
    record->advance = 0.0f;
    player->Update();
    record->Publish(*player, 0);
  }
}

void GameFlashManager::AddAdvance(int32_t slot, float amount) {
  if (GameFlashSlot* record = _Slot(slot)) record->advance += amount;
}

void GameFlashManager::PostAdvanceAll() {
  const _LogicHold hold(lock_);
  GameFlashHandle* handles[kSlotCount];
  int32_t count = 0;
  for (int32_t slot = 0; slot < slot_end_.load(); ++slot) {
    if (released_by_game_[slot] != 0) continue;
    GameFlashSlot* record = _Slot(slot);
    if (record == nullptr || record->handle == nullptr) continue;
    if (record->player.load() != nullptr && player_released_[slot].load() == 0) handles[count++] = record->handle;
  }
  GameFlashHandle::PostAdvances(handles, count);
}

bool GameFlashManager::GetScreenItem(int32_t slot, GameScreenItem* item) const {
  const GameFlashSlot* record = _Slot(slot);
  const GxFlashPlayer* player = record != nullptr ? record->player.load() : nullptr;
  if (player == nullptr || player->visible == 0) return false;
  item->layer = player->layer;
  item->priority = player->priority;
  item->draw_3d = player->draw_3d;
  item->sequence = record->sequence.load(std::memory_order_relaxed);
  return true;
}

void GameFlashManager::DrawSlot(int32_t slot, KtPassNode* node, float sort_key) {
  const GameFlashSlot* record = _Slot(slot);
  GxFlashPlayer* player = record != nullptr ? record->player.load() : nullptr;
  if (player == nullptr || record->ui_item == nullptr) return;
  record->ui_item->Activate();  // the slot's dictionary serves its own texts
  GameFlash::Draw(player, node, sort_key);
  record->ui_item->Deactivate();
}

void GameFlashManager::Draw3DSlot(int32_t slot, KtPassNode* node, float sort_key) {
  const GameFlashSlot* record = _Slot(slot);
  GxFlashPlayer* player = record != nullptr ? record->player.load() : nullptr;
  if (player == nullptr || record->ui_item == nullptr) return;
  record->ui_item->Activate();
  GameFlash::Draw3D(player, node, sort_key);
  record->ui_item->Deactivate();
}

void GameFlashManager::SetPausedByLayer(int32_t layer, int32_t paused) {
  if (layer >= 30 && layer <= 32) return;
  for (int32_t slot = 0; slot < slot_end_.load(); ++slot) {
    GxFlashPlayer* player = GetPlayer(slot);
    if (player != nullptr && player->layer == layer) player->paused = paused;
  }
}

void GameFlashSlot::DeleteObjects() {
  delete anime3d;
  anime3d = nullptr;
  delete player.exchange(nullptr);
  delete ui_item;
  ui_item = nullptr;
  delete resource;
  resource = nullptr;
}

void GameFlashManager::_FreeReleased(int32_t slot) {
  const std::lock_guard<std::recursive_mutex> hold(lock_);
  if (released_by_game_[slot] != 0) DeleteSlot(slot);
}

void GameFlashManager::DeleteSlot(int32_t slot) {
  if (slot < 0 || slot >= kSlotCount) return;
  const std::lock_guard<std::recursive_mutex> hold(lock_);
  GameFlashSlot* record = slots_[slot].load();
  if (record == nullptr) return;
  record->DeleteObjects();
  delete record->handle;
  record->handle = nullptr;
  _ReleasePackage(slot);
  slots_[slot].store(nullptr);
  delete record;
}

bool GameFlashManager::_IsPackageShared(int32_t slot) const {
  const GameFlashSlot* record = _Slot(slot);
  for (int32_t other = 0; other < kSlotCount; ++other) {
    const GameFlashSlot* o = _Slot(other);
    if (other == slot || o == nullptr) continue;
    if (o->requested.load() != 0 && o->external == 0 && o->source_slot == -1 &&
        std::strncmp(o->path, record->path, GameFlashSlot::kPathSize) == 0)
      return true;
  }
  return false;
}

void GameFlashManager::_ReleasePackage(int32_t slot) {
  GameFlashSlot* record = slots_[slot].load();
  if (record == nullptr || record->source_slot != -1 || record->external != 0 || record->path[0] == '\0') return;
  PackageManager* packages = Packages();
  if (!packages->IsRequested(record->path)) return;
  if (!_IsPackageShared(slot)) packages->Release(record->path);
  record->path[0] = '\0';
  record->requested.store(0);
  record->ready.store(0);
}
