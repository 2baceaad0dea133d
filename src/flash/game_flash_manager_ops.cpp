// The flash manager's per-slot operations: each is posted through the slot's
// handle (player and child operations) or as a slot record (dictionary,
// textures, 3D animation) and takes effect at the next window frame.
#include <cstring>
#include <string_view>
#include <vector>

#include "files/package_index.h"
#include "files/package_manager.h"
#include "flash/game_flash_anime3d.h"
#include "flash/game_flash_manager.h"
#include "flash/game_flash_manager_records.h"
#include "flash/game_flash_slot.h"
#include "flash/game_flash_ui_item.h"
#include "kernel/log.h"
#include "resource/resource_file.h"

namespace {

using Values = GameFlashHandle::Values;

Values Floats(float a, float b = 0.0f, float c = 0.0f, float d = 0.0f) {
  Values v;
  v.f[0] = a, v.f[1] = b, v.f[2] = c, v.f[3] = d;
  return v;
}

Values Vector(const float* xyzw, int32_t count) {
  Values v;
  if (xyzw != nullptr) std::memcpy(v.f, xyzw, sizeof(float) * size_t(count));
  return v;
}

Values Ints(int32_t a, int32_t b = 0, int32_t c = 0) {
  Values v;
  v.i[0] = a, v.i[1] = b, v.i[2] = c;
  return v;
}

constexpr float kDegreesToRadians = 3.1415927f / 180.0f;

// The texture file of a loaded package; null for no package or none found.
Kt2ResourceFile* PackageTextureFile(const char* package) {
  PackageManager* packages = PackageManager::GetInstance();
  PackageIndex* found = packages != nullptr && package != nullptr ? packages->Find(package) : nullptr;
  return found != nullptr ? found->GetResourceFile(GameFlashManager::kTextureFileName) : nullptr;
}

}  // namespace

// Every per-slot operation starts here: nothing for a slot without record or handle.
// The slot lock is held to the end: the window thread frees no record meanwhile.
#define FLASH_HANDLE_OR_RETURN(slot, ...)    \
  const _LogicHold hold_slots(lock_);        \
  GameFlashHandle* handle = GetHandle(slot); \
  if (handle == nullptr) return __VA_ARGS__

void GameFlashManager::SetPlaySpeed(int32_t slot, float speed) {
  FLASH_HANDLE_OR_RETURN(slot);
  handle->SetPlaySpeed(speed);
}

int32_t GameFlashManager::GotoFrame(int32_t slot, int32_t frame, int32_t rebuild) {
  FLASH_HANDLE_OR_RETURN(slot, 0);
  return handle->GotoFrame(frame, rebuild);
}

int32_t GameFlashManager::GotoLabel(int32_t slot, uint32_t label_hash, int32_t rebuild) {
  FLASH_HANDLE_OR_RETURN(slot, 0);
  return handle->GotoLabel(label_hash, rebuild);
}

int32_t GameFlashManager::GotoLabelName(int32_t slot, const char* label, int32_t rebuild) {
  FLASH_HANDLE_OR_RETURN(slot, 0);
  return handle->GotoLabelName(label, rebuild);
}

// The placement vector setters post whatever the player's magic says.
void GameFlashManager::SetPosition(int32_t slot, float x, float y) {
  FLASH_HANDLE_OR_RETURN(slot);
  handle->PostPlayer(GameFlashHandle::kPosition, Floats(x, y), false);
}

void GameFlashManager::SetPositionVec(int32_t slot, const float* xyzw) {
  FLASH_HANDLE_OR_RETURN(slot);
  if (xyzw != nullptr) handle->PostPlayer(GameFlashHandle::kPositionVec, Vector(xyzw, 4), false);
}

void GameFlashManager::SetScale(int32_t slot, float x, float y) {
  FLASH_HANDLE_OR_RETURN(slot);
  handle->PostPlayer(GameFlashHandle::kScale, Floats(x, y));
}

void GameFlashManager::SetScaleVec(int32_t slot, const float* xyzw) {
  FLASH_HANDLE_OR_RETURN(slot);
  if (xyzw != nullptr) handle->PostPlayer(GameFlashHandle::kScaleVec, Vector(xyzw, 4), false);
}

void GameFlashManager::SetRotation(int32_t slot, float degrees) {
  FLASH_HANDLE_OR_RETURN(slot);
  handle->PostPlayer(GameFlashHandle::kRotation, Floats(degrees));
}

void GameFlashManager::SetRotationVec(int32_t slot, const float* xyz_degrees) {
  FLASH_HANDLE_OR_RETURN(slot);
  if (xyz_degrees != nullptr) handle->PostPlayer(GameFlashHandle::kRotationVec, Vector(xyz_degrees, 3), false);
}

void GameFlashManager::SetColor(int32_t slot, float r, float g, float b, float a) {
  FLASH_HANDLE_OR_RETURN(slot);
  handle->PostPlayer(GameFlashHandle::kColor, Floats(r, g, b, a));
}

void GameFlashManager::SetAlpha(int32_t slot, float a) {
  FLASH_HANDLE_OR_RETURN(slot);
  handle->PostPlayer(GameFlashHandle::kAlpha, Floats(a));
}

void GameFlashManager::SetVisible(int32_t slot, int32_t visible) {
  FLASH_HANDLE_OR_RETURN(slot);
  handle->PostPlayer(GameFlashHandle::kVisible, Ints(visible));
}

void GameFlashManager::SetActive(int32_t slot, int32_t active) {
  FLASH_HANDLE_OR_RETURN(slot);
  handle->PostPlayer(GameFlashHandle::kActive, Ints(active));
}

void GameFlashManager::SetPriority(int32_t slot, int32_t priority) {
  FLASH_HANDLE_OR_RETURN(slot);
  handle->PostPlayer(GameFlashHandle::kPriority, Ints(priority));
}

void GameFlashManager::SetLayer(int32_t slot, int32_t layer) {
  FLASH_HANDLE_OR_RETURN(slot);
  handle->PostPlayer(GameFlashHandle::kLayer, Ints(layer));
}

void GameFlashManager::SetClipMaskMode(int32_t slot, int32_t on) {
  FLASH_HANDLE_OR_RETURN(slot);
  handle->PostPlayer(GameFlashHandle::kClipMaskMode, Ints(on));
}

void GameFlashManager::SetDraw3D(int32_t slot, int32_t on) {
  FLASH_HANDLE_OR_RETURN(slot);
  handle->PostPlayer(GameFlashHandle::kDraw3D, Ints(on));
}

void GameFlashManager::SetDepthTest(int32_t slot, int32_t on) {
  FLASH_HANDLE_OR_RETURN(slot);
  handle->PostPlayer(GameFlashHandle::kDepthTest, Ints(on));
}

void GameFlashManager::SetBillboard(int32_t slot, int32_t on) {
  FLASH_HANDLE_OR_RETURN(slot);
  handle->PostPlayer(GameFlashHandle::kBillboard, Ints(on));
}

void GameFlashManager::SetNo3DRotation(int32_t slot, int32_t on) {
  FLASH_HANDLE_OR_RETURN(slot);
  handle->PostPlayer(GameFlashHandle::kNo3DTransform, Ints(on));
}

void GameFlashManager::SetUse3DTransform(int32_t slot, int32_t on) {
  FLASH_HANDLE_OR_RETURN(slot);
  handle->PostPlayer(GameFlashHandle::kUse3DTransform, Ints(on));
}

void GameFlashManager::Set3DPosition(int32_t slot, const float* xyzw) {
  FLASH_HANDLE_OR_RETURN(slot);
  if (xyzw != nullptr) handle->PostPlayer(GameFlashHandle::k3DPosition, Vector(xyzw, 4), false);
}

void GameFlashManager::Set3DAngles(int32_t slot, const float* xyzw_degrees) {
  FLASH_HANDLE_OR_RETURN(slot);
  if (xyzw_degrees != nullptr) handle->PostPlayer(GameFlashHandle::k3DAngles, Vector(xyzw_degrees, 4), false);
}

void GameFlashManager::Set3DScale(int32_t slot, const float* xyzw) {
  FLASH_HANDLE_OR_RETURN(slot);
  if (xyzw != nullptr) handle->PostPlayer(GameFlashHandle::k3DScale, Vector(xyzw, 4), false);
}

void GameFlashManager::SetRuby(int32_t slot, int32_t on, float scale) {
  FLASH_HANDLE_OR_RETURN(slot);
  Values v = Ints(on);
  v.f[1] = scale;
  handle->PostPlayer(GameFlashHandle::kRuby, v);
}

void GameFlashManager::SetTexture(int32_t slot, int32_t index, Kt2Texture* texture) {
  FLASH_HANDLE_OR_RETURN(slot);
  if (texture == nullptr) return;
  Values v = Ints(index);
  v.texture = texture;
  handle->PostPlayer(GameFlashHandle::kTexture, v);
}

void GameFlashManager::ClearTexture(int32_t slot, int32_t index) {
  FLASH_HANDLE_OR_RETURN(slot);
  Values v = Ints(index);
  v.texture = nullptr;
  handle->PostPlayer(GameFlashHandle::kTexture, v);
}

void GameFlashManager::SetTextureRemap(int32_t slot, int32_t index, int32_t kind, int32_t source_index) {
  FLASH_HANDLE_OR_RETURN(slot);
  handle->PostPlayer(GameFlashHandle::kTextureSource, Ints(index, kind, source_index));
}

void GameFlashManager::ReserveSpriteLabels(int32_t slot, int32_t capacity) {
  FLASH_HANDLE_OR_RETURN(slot);
  handle->PostPlayer(GameFlashHandle::kReserveOverrides, Ints(capacity));
}

void GameFlashManager::RebindTextures(int32_t slot) {
  FLASH_HANDLE_OR_RETURN(slot);
  if (GetTextureList(slot) == nullptr) return;
  const FlashSlotRecord command{slot, 0, GameFlashHandle::kGuard};
  _Post(&GameFlashManager::_ApplyRebindTextures, &command, sizeof(command));
}

// ---------------------------------------------------------------- dictionary

void GameFlashManager::CreateTextDictionary(int32_t slot, int32_t capacity) {
  FLASH_HANDLE_OR_RETURN(slot);
  const FlashDictionaryRecord command{slot, FlashDictionaryRecord::kCreate, capacity, 0, 0, GameFlashHandle::kGuard};
  _Post(&GameFlashManager::_ApplyDictionary, &command, sizeof(command));
}

void GameFlashManager::DeleteTextDictionary(int32_t slot) {
  FLASH_HANDLE_OR_RETURN(slot);
  const FlashDictionaryRecord command{slot, FlashDictionaryRecord::kDelete, 0, 0, 0, GameFlashHandle::kGuard};
  _Post(&GameFlashManager::_ApplyDictionary, &command, sizeof(command));
}

void GameFlashManager::SetDictionaryText(int32_t slot, uint32_t key, const char16_t* text) {
  FLASH_HANDLE_OR_RETURN(slot);
  if (text == nullptr) {
    const FlashDictionaryRecord command{slot, FlashDictionaryRecord::kRemove, 0, key, 0, GameFlashHandle::kGuard};
    _Post(&GameFlashManager::_ApplyDictionary, &command, sizeof(command));
    return;
  }
  // The window thread reads the text frames later, while the caller goes on
  // writing its buffers: the command carries its own copy.
  int32_t length = 0;
  while (length < kDictionaryTextMax && text[length] != 0) ++length;
  if (length == kDictionaryTextMax && text[length] != 0) {
    KtLog(KtLogLevel::kWarning, "flash text dictionary: key 0x%08x: text cut at %d characters", key, length);
  }
  std::vector<unsigned char> payload(sizeof(FlashDictionaryRecord) + size_t(length + 1) * sizeof(char16_t));
  const FlashDictionaryRecord command{slot, FlashDictionaryRecord::kSet, 0, key, length, GameFlashHandle::kGuard};
  std::memcpy(payload.data(), &command, sizeof(command));
  std::memcpy(payload.data() + sizeof(command), text, size_t(length) * sizeof(char16_t));
  _Post(&GameFlashManager::_ApplyDictionary, payload.data(), payload.size());
}

void GameFlashManager::RemoveDictionaryText(int32_t slot, uint32_t key) { SetDictionaryText(slot, key, nullptr); }

void GameFlashManager::_ApplyDictionary(void* payload) {
  const auto* command = static_cast<const FlashDictionaryRecord*>(payload);
  GameFlashManager* self = GetInstance();
  GameFlashUiItem* item = self != nullptr ? self->GetUiItem(command->slot) : nullptr;
  if (item == nullptr || command->guard != GameFlashHandle::kGuard) return;
  switch (command->op) {
    case FlashDictionaryRecord::kCreate:
      item->CreateDictionary(command->capacity);
      break;
    case FlashDictionaryRecord::kDelete:
      item->DeleteDictionary();
      break;
    case FlashDictionaryRecord::kSet: {
      // The characters follow the record; the payload is a copy of at least
      // the record's size, aligned for it, so they are aligned for char16_t.
      const auto* text = reinterpret_cast<const char16_t*>(static_cast<const unsigned char*>(payload) +
                                                            sizeof(FlashDictionaryRecord));
      item->SetTextCopy(command->key, std::u16string_view(text, size_t(command->length)));
      break;
    }
    default:
      item->RemoveText(command->key);
      break;
  }
}

// ---------------------------------------------------------------- 3D animation

void GameFlashManager::Play3DAnimation(int32_t slot, const char* label) {
  FLASH_HANDLE_OR_RETURN(slot);
  GameFlashAnime3D* anime = GetAnime3DTable(slot);
  if (anime == nullptr) return;
  FlashPlay3DRecord command{anime, slot, {}, _Slot(slot)->AskPlay3D(), GameFlashHandle::kGuard};
  FlashCopyName(command.label, label);
  _Post(&GameFlashManager::_ApplyPlay3D, &command, sizeof(command));
}

void GameFlashManager::_ApplyPlay3D(void* payload) {
  const auto* command = static_cast<const FlashPlay3DRecord*>(payload);
  GameFlashManager* self = GetInstance();
  if (self == nullptr || command->guard != GameFlashHandle::kGuard) return;
  if (self->GetAnime3DTable(command->slot) != command->anime) return;
  command->anime->Play(command->label);
  if (GxFlashPlayer* player = self->GetPlayer(command->slot)) self->_Slot(command->slot)->Publish(*player, command->ticket);
}

// ---------------------------------------------------------------- children

void GameFlashManager::SetChild(int32_t slot, GameFlashHandle::ChildOp op, const GameFlashIdPath& path,
                                const GameFlashHandle::Values& values) {
  FLASH_HANDLE_OR_RETURN(slot);
  handle->PostChild(op, path, values);
}

void GameFlashManager::SetChildVisible(int32_t slot, const char* name, int32_t visible) {
  SetChild(slot, GameFlashHandle::kChildVisible, GameFlashIdPath::Of(name), Ints(visible));
}

void GameFlashManager::SetChildColor4(int32_t slot, const char* name, float r, float g, float b, float a) {
  SetChild(slot, GameFlashHandle::kChildColor, GameFlashIdPath::Of(name), Floats(r, g, b, a));
}

void GameFlashManager::SetChildAlpha(int32_t slot, const char* name, float a) {
  SetChild(slot, GameFlashHandle::kChildAlpha, GameFlashIdPath::Of(name), Floats(a));
}

void GameFlashManager::SetChildPosition(int32_t slot, const char* name, float x, float y) {
  SetChild(slot, GameFlashHandle::kChildPosition, GameFlashIdPath::Of(name), Floats(x, y));
}

void GameFlashManager::SetChildScale(int32_t slot, const char* name, float x, float y) {
  SetChild(slot, GameFlashHandle::kChildScale, GameFlashIdPath::Of(name), Floats(x, y));
}

void GameFlashManager::SetChildRotation(int32_t slot, const char* name, float degrees) {
  SetChild(slot, GameFlashHandle::kChildRotation, GameFlashIdPath::Of(name), Floats(degrees * kDegreesToRadians));
}

void GameFlashManager::SetChildTexture(int32_t slot, const char* name, Kt2Texture* texture) {
  Values v;
  v.texture = texture;
  SetChild(slot, GameFlashHandle::kChildTexture, GameFlashIdPath::Of(name), v);
}

void GameFlashManager::SetChildTextureIndex(int32_t slot, const char* name, int32_t index) {
  SetChild(slot, GameFlashHandle::kChildTextureIndex, GameFlashIdPath::Of(name), Ints(index));
}

void GameFlashManager::SetChildTexCoords4(int32_t slot, const char* name, float u0, float v0, float u1, float v1) {
  SetChild(slot, GameFlashHandle::kChildTexCoords, GameFlashIdPath::Of(name), Floats(u0, v0, u1, v1));
}

void GameFlashManager::RestartText(int32_t slot, const char* name) {
  SetChild(slot, GameFlashHandle::kChildRestartText, GameFlashIdPath::Of(name), Values());
}

void GameFlashManager::SetTextureItem(int32_t slot, int32_t index, int32_t item) {
  const _LogicHold hold(lock_);
  if (Kt2Texture* texture = GetTexture(slot, item)) SetTexture(slot, index, texture);
}

void GameFlashManager::SetTextureFrom(int32_t slot, int32_t index, int32_t source_slot, int32_t item) {
  const _LogicHold hold(lock_);
  if (Kt2Texture* texture = GetTexture(source_slot, item)) SetTexture(slot, index, texture);
}

void GameFlashManager::SetChildTextureByName(int32_t slot, const char* name, const char* texture) {
  const _LogicHold hold(lock_);
  if (Kt2Texture* found = FindTextureByName(slot, texture)) SetChildTexture(slot, name, found);
}

void GameFlashManager::SetChildTextureItem(int32_t slot, const char* name, int32_t source_slot, int32_t item) {
  const _LogicHold hold(lock_);
  if (Kt2Texture* texture = GetTexture(source_slot, item)) SetChildTexture(slot, name, texture);
}

void GameFlashManager::SetChildTextureItems(int32_t slot, const char* const* names, int32_t source_slot,
                                            const int32_t* items, int32_t count) {
  const _LogicHold hold(lock_);
  const Kt2ResourceFile* list = GetTextureList(source_slot);
  if (list == nullptr) return;
  for (int32_t i = 0; i < count; ++i) {
    if (Kt2Texture* texture = list->GetTexture(items[i])) SetChildTexture(slot, names[i], texture);
  }
}

void GameFlashManager::SetChildPackageTextureByName(int32_t slot, const char* name, const char* package,
                                                    const char* texture) {
  const _LogicHold hold(lock_);
  Kt2ResourceFile* file = PackageTextureFile(package);
  Kt2Texture* picture = file != nullptr && texture != nullptr ? file->FindTexture(texture) : nullptr;
  if (picture != nullptr) SetChildTexture(slot, name, picture);
}

void GameFlashManager::SetPackageTexture(int32_t slot, int32_t index, const char* package, int32_t picture) {
  const _LogicHold hold(lock_);
  Kt2ResourceFile* file = PackageTextureFile(package);
  if (file == nullptr || picture < 0 || picture >= static_cast<int32_t>(file->GetTextureCount())) return;
  SetTexture(slot, index, file->GetTexture(picture));
}

void GameFlashManager::SetChildPackageTexture(int32_t slot, const char* name, const char* package, int32_t index) {
  const _LogicHold hold(lock_);
  Kt2ResourceFile* file = PackageTextureFile(package);
  if (file == nullptr || index < 0 || index >= static_cast<int32_t>(file->GetTextureCount())) return;
  SetChildTexture(slot, name, file->GetTexture(index));
}
