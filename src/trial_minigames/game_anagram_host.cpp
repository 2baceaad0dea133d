#include "trial_minigames/game_anagram_host.h"

#include <cstdio>

#include "files/package_index.h"
#include "files/package_manager.h"
#include "flash/game_flash_manager.h"
#include "media/game_sound_manager.h"
#include "media/pad_input_manager.h"
#include "resource/resource_file.h"
#include "resource/texture.h"
#include "save/save_data.h"
#include "shell/game_server.h"
#include "shell/render_command_queue.h"
#include "tables/trial_tables.h"

namespace {

// The stage packages load in the minigame's own category.
constexpr int32_t kPackageCategory = kMemoryMiniGame;

const PadInputManager& Pad() {
  static const PadInputManager idle;
  const PadInputManager* pad = PadInputManager::GetInstance();
  return pad != nullptr ? *pad : idle;
}

PackageIndex* FindPackage(const char* path) {
  PackageManager* packages = PackageManager::GetInstance();
  return packages != nullptr && packages->IsLoaded(path) ? packages->Find(path) : nullptr;
}

struct CuePayload {
  char cue[32];
};

}  // namespace

FlashSlots& GameAnagramHost::GetFlash() { return GameFlashManager::GetSlots(); }
const PadInputManager& GameAnagramHost::GetPad() { return Pad(); }
bool GameAnagramHost::IsDecideHeld() { return Pad().IsDecideButtonHeld() != 0; }
bool GameAnagramHost::IsConcentrationHeld() { return Pad().IsConcentrationHeld() != 0; }
bool GameAnagramHost::IsCancelHeld() { return Pad().IsCancelHeld() != 0; }
bool GameAnagramHost::IsCatchTrigger() { return Pad().IsButtonYTrigger() != 0; }
bool GameAnagramHost::IsGuideTrigger() { return Pad().IsButtonXTrigger() != 0; }
bool GameAnagramHost::IsPauseTrigger() { return Pad().IsPauseTrigger() != 0; }
bool GameAnagramHost::IsHelpTrigger() { return Pad().IsHelpTrigger() != 0; }

uint32_t GameAnagramHost::GetVoice() { return SaveData::GetVoice(); }
uint32_t GameAnagramHost::GetVoiceMax() { return SaveData::GetMaxPowerfulVoice(); }
void GameAnagramHost::SetVoice(uint32_t value) { SaveData::SetVoice(int32_t(value)); }
uint32_t GameAnagramHost::GetConcentration() { return SaveData::GetConcentration(); }
uint32_t GameAnagramHost::GetConcentrationMax() { return SaveData::GetMaxConcentration(); }
void GameAnagramHost::SetConcentration(uint32_t value) { SaveData::SetConcentration(int32_t(value)); }
bool GameAnagramHost::IsSkillEquipped(const char* label) { return SaveData::IsSkillEquipped(label) != 0; }
int32_t GameAnagramHost::GetSkillDelta(const char* label) { return SkillTable::GetDelta(SkillTable::FindRow(label)); }
int32_t GameAnagramHost::GetVoiceLevel() { return SaveData::GetPowerfulVoiceLevel(); }
int32_t GameAnagramHost::GetConcentrationLevel() { return SaveData::GetConcentrationLevel(); }
int32_t GameAnagramHost::GetFirstDifficulty() { return SaveData::GetFirstDifficulty(); }
int32_t GameAnagramHost::GetSecondDifficulty() { return SaveData::GetSecondDifficulty(); }
const char* GameAnagramHost::GetPlayerCharaLabel() { return SaveData::GetPlayerCharaLabel(); }

void GameAnagramHost::RequestPackage(const char* path) {
  PackageManager* packages = PackageManager::GetInstance();
  if (packages != nullptr && !packages->IsRequested(path)) packages->Request(path, kPackageCategory);
}

bool GameAnagramHost::IsPackageLoaded(const char* path) {
  PackageManager* packages = PackageManager::GetInstance();
  return packages != nullptr && packages->IsLoaded(path);
}

// A request the manager refused has no record: it would never load either.
bool GameAnagramHost::IsPackageFailed(const char* path) {
  PackageManager* packages = PackageManager::GetInstance();
  return packages == nullptr || packages->IsFailed(path) || !packages->IsRequested(path);
}

void GameAnagramHost::ReleasePackage(const char* path) {
  if (PackageManager* packages = PackageManager::GetInstance()) packages->Release(path);
}

const void* GameAnagramHost::GetPackageFile(const char* path, const char* name, size_t* size) {
  *size = 0;
  const PackageIndex* package = FindPackage(path);
  const PackageEntry* entry = package != nullptr ? package->FindEntry(name) : nullptr;
  if (entry == nullptr || entry->data == nullptr || entry->size <= 0 || entry->failed != 0) return nullptr;
  *size = size_t(entry->size);
  return entry->data;
}

Kt2ResourceFile* GameAnagramHost::GetPackageResource(const char* path, const char* name) {
  const PackageIndex* package = FindPackage(path);
  return package != nullptr ? package->GetResourceFile(name) : nullptr;
}

const uint8_t* GameAnagramHost::GetMaskTexels(Kt2ResourceFile* file, uint32_t* width, uint32_t* height) {
  *width = *height = 0;
  const Kt2Texture* texture = file != nullptr ? file->GetTexture(0) : nullptr;
  if (texture == nullptr || texture->GetPixels() == nullptr) return nullptr;
  // RGBA8 texels only: 4 bytes a texel over the whole first level.
  if (uint64_t(texture->GetWidth()) * texture->GetHeight() * 4 > texture->GetDataSize()) return nullptr;
  *width = texture->GetWidth();
  *height = texture->GetHeight();
  return texture->GetPixels();
}

void GameAnagramHost::PostStopSe(const char* cue) {
  GameServer* server = GameServer::GetInstance();
  if (server == nullptr) return;
  CuePayload payload{};
  std::snprintf(payload.cue, sizeof(payload.cue), "%s", cue);
  server->queue().Post(
      [](void* data) {
        if (GameSoundManager* sound = GameSoundManager::GetInstance())
          sound->StopSe(static_cast<const CuePayload*>(data)->cue);
      },
      &payload, sizeof(payload));
}
