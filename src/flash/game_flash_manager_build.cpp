// The flash manager's window-thread building: players from packages, memory
// images and other slots, and the slots' texture files.
#include <cstring>

#include "files/package_index.h"
#include "files/package_manager.h"
#include "flash/flash_sound_action.h"
#include "flash/game_flash_anime3d.h"
#include "flash/game_flash_manager.h"
#include "flash/game_flash_manager_records.h"
#include "flash/game_flash_resource.h"
#include "flash/game_flash_slot.h"
#include "flash/game_flash_timeline.h"
#include "flash/game_flash_ui_item.h"
#include "flash/gx_flash_player.h"
#include "kernel/log.h"
#include "kernel/string_hash.h"
#include "resource/resource_file.h"
#include "resource/texture.h"

namespace {

// A new player displays nothing until its first goto: no advance, stopped.
void StartStopped(GxFlashPlayer* player) {
  player->SetActionCallback(&FlashSoundAction, 0);
  player->SetAdvance(0.0f);
  player->Stop();
}

}  // namespace

int32_t GameFlashManager::_BuildFromPackage(PackageIndex* package, int32_t slot, const char* name) {
  if (package == nullptr) return 0;
  const void* table = package->Contains(kTable3DFileName) ? package->GetData(kTable3DFileName) : nullptr;
  const int32_t flash_size = package->GetSize(kFlashFileName);
  const int32_t table_size = table != nullptr ? package->GetSize(kTable3DFileName) : 0;
  return BuildSlot(package->GetData(kFlashFileName), flash_size > 0 ? size_t(flash_size) : 0,
                   package->GetResourceFile(kTextureFileName), table, table_size > 0 ? size_t(table_size) : 0, slot,
                   name);
}

int32_t GameFlashManager::BuildSlot(const void* flash_data, size_t flash_size, Kt2ResourceFile* textures,
                                    const void* table_3d, size_t table_3d_size, int32_t slot, const char* name) {
  if (slot < 0 || slot >= kSlotCount) return 0;
  if (flash_data == nullptr || textures == nullptr) {
    KtLog(KtLogLevel::kWarning, "flash slot %d: \"%s\" has no %s", slot, name != nullptr ? name : "",
          flash_data == nullptr ? kFlashFileName : kTextureFileName);
    return 0;
  }
  GameFlashSlot* record = _Slot(slot);
  if (record == nullptr) {
    record = new GameFlashSlot();
    _StoreNewSlot(slot, record);
  }
  // A damaged file is refused here, with one log line naming the fault.
  if (record->resource == nullptr) record->resource = GameFlashResource::Create(flash_data, flash_size, name);
  if (record->resource == nullptr) return 0;
  GxFlashPlayer* player = record->player.load();
  if (player == nullptr) {
    player = new GxFlashPlayer(record->resource, textures, slot, name);
    player_released_[slot].store(0);
    record->player.store(player);
  }
  StartStopped(player);
  record->advance = 0.0f;
  if (record->ui_item == nullptr) record->ui_item = new GameFlashUiItem();
  if (table_3d != nullptr) {
    if (record->anime3d == nullptr) record->anime3d = new GameFlashAnime3D(player);
    record->anime3d->Load(table_3d, table_3d_size);  // a damaged table is logged and left empty
  }
  return 1;
}

void GameFlashManager::_UnloadSlot(int32_t slot) {
  GameFlashSlot* record = _Slot(slot);
  if (record == nullptr) return;
  const std::lock_guard<std::recursive_mutex> hold(lock_);  // the logic thread may be reading the player
  _RebindTextures(slot);
  if (record->handle != nullptr) record->handle->Forget();
  record->DeleteObjects();
  _ReleasePackage(slot);
  record->external = 0;
  record->package = nullptr;
  record->memory_data = nullptr;
  record->memory_textures = nullptr;
}

void GameFlashManager::_ApplyLoadFromPackage(void* payload) {
  const auto* command = static_cast<const FlashLoadRecord*>(payload);
  GameFlashManager* self = GetInstance();
  if (self == nullptr || command->guard != GameFlashHandle::kGuard || self->_Slot(command->slot) == nullptr) return;
  self->_UnloadSlot(command->slot);
  GameFlashSlot* record = self->_Slot(command->slot);
  if (self->_BuildFromPackage(command->package, command->slot, command->name) != 0) {
    record->external = 1;
    record->package = command->package;
  } else {
    self->_ReleasePlayer(command->slot);
    record->failed.store(1);
  }
  record->ready.store(1);
}

void GameFlashManager::_ApplyLoadFromMemory(void* payload) {
  const auto* command = static_cast<const FlashLoadRecord*>(payload);
  GameFlashManager* self = GetInstance();
  if (self == nullptr || command->guard != GameFlashHandle::kGuard || self->_Slot(command->slot) == nullptr) return;
  self->_UnloadSlot(command->slot);
  GameFlashSlot* record = self->_Slot(command->slot);
  if (self->BuildSlot(command->data, command->data_size, command->textures, command->table, command->table_size,
                      command->slot, command->name) != 0) {
    record->external = 1;
    record->memory_data = command->data;
    record->memory_size = command->data_size;
    record->memory_textures = command->textures;
  } else {
    self->_ReleasePlayer(command->slot);
    record->failed.store(1);
  }
  record->ready.store(1);
}

void GameFlashManager::_ApplyCreateInstance(void* payload) {
  const auto* command = static_cast<const FlashInstanceRecord*>(payload);
  GameFlashManager* self = GetInstance();
  if (self == nullptr || command->guard != GameFlashHandle::kGuard) return;
  GameFlashSlot* record = self->_Slot(command->target);
  if (record == nullptr) return;
  const GxFlashPlayer* source = self->GetPlayer(command->source);
  if (source == nullptr) {
    // The source went before its instance was made: nothing to play.
    KtLog(KtLogLevel::kWarning, "flash slot %d: instance of slot %d, which has no player", command->target,
          command->source);
    record->failed.store(1);
    record->ready.store(1);
    return;
  }
  GxFlashPlayer* player = new GxFlashPlayer(source->GetData(), source->GetTextureFile(), command->target,
                                            command->name[0] != '\0' ? command->name : nullptr);
  StartStopped(player);
  self->player_released_[command->target].store(0);
  record->player.store(player);
  record->advance = 0.0f;
  if (record->ui_item == nullptr) record->ui_item = new GameFlashUiItem();
  const GameFlashAnime3D* source_anime = self->GetAnime3DTable(command->source);
  if (source_anime != nullptr && source_anime->GetSource() != nullptr) {
    record->anime3d = new GameFlashAnime3D(player);
    record->anime3d->Load(source_anime->GetSource(), source_anime->GetSourceSize());
  }
  record->source_slot = command->source;
  record->ready.store(1);
}

// ---------------------------------------------------------------- textures

Kt2ResourceFile* GameFlashManager::GetTextureList(int32_t slot) const {
  const GameFlashSlot* record = _Slot(slot);
  if (record == nullptr || record->source_slot != -1) return nullptr;
  if (record->external != 0) {
    return record->package != nullptr ? record->package->GetResourceFile(kTextureFileName) : record->memory_textures;
  }
  if (record->path[0] == '\0') return nullptr;
  PackageManager* packages = PackageManager::GetInstance();
  if (!packages->IsRequested(record->path) || !packages->IsLoaded(record->path)) return nullptr;
  const PackageIndex* package = packages->Find(record->path);
  return package != nullptr ? package->GetResourceFile(kTextureFileName) : nullptr;
}

Kt2Texture* GameFlashManager::GetTexture(int32_t slot, int32_t i) const {
  const _LogicHold hold(lock_);
  const Kt2ResourceFile* list = GetTextureList(slot);
  return list != nullptr ? list->GetTexture(i) : nullptr;
}

int32_t GameFlashManager::GetTextureCount(int32_t slot) const {
  const _LogicHold hold(lock_);
  const Kt2ResourceFile* list = GetTextureList(slot);
  return list != nullptr ? list->GetTextureCount() : -1;
}

Kt2Texture* GameFlashManager::FindTexture(int32_t slot, uint32_t name_hash) const {
  const _LogicHold hold(lock_);
  const Kt2ResourceFile* list = GetTextureList(slot);
  if (list == nullptr) return nullptr;
  for (int32_t i = 0; i < list->GetTextureCount(); ++i) {
    Kt2Texture* texture = list->GetTexture(i);
    if (texture != nullptr && texture->GetNameHash() == name_hash) return texture;
  }
  return nullptr;
}

Kt2Texture* GameFlashManager::FindTextureByName(int32_t slot, const char* name) const {
  return name != nullptr ? FindTexture(slot, KtStringHash(name)) : nullptr;
}

void GameFlashManager::_RebindTextures(int32_t slot) {
  GxFlashPlayer* player = GetPlayer(slot);
  const Kt2ResourceFile* list = GetTextureList(slot);
  if (player == nullptr || list == nullptr) return;
  for (int32_t i = 0; i < list->GetTextureCount(); ++i) player->SetTextureEntry(i, list->GetTexture(i));
}

void GameFlashManager::_ApplyRebindTextures(void* payload) {
  const auto* command = static_cast<const FlashSlotRecord*>(payload);
  if (command->guard == GameFlashHandle::kGuard && GetInstance() != nullptr)
    GetInstance()->_RebindTextures(command->slot);
}
