#include "trial_minigames/game_anagram_host.h"

#include <cstdio>

#include "files/package_index.h"
#include "graphics/draw_entries.h"
#include "files/package_manager.h"
#include "flash/game_flash_manager.h"
#include "media/game_sound_manager.h"
#include "media/pad_input_manager.h"
#include "postprocess/fade_screen_manager.h"
#include "resource/resource_file.h"
#include "resource/texture.h"
#include "save/save_data.h"
#include "shell/game_server.h"
#include "shell/render_command_queue.h"
#include "tables/stx_table.h"
#include "tables/trial_tables.h"
#include "text/game_font_manager.h"
#include "text/game_font_sprite.h"
#include "text/game_font_sprite_manager.h"
#include "trial_minigames/game_catch_draw_stage.h"
#include "trial/trial_report.h"
#include "trial_minigames/minigame_skip.h"
#include "world/characters/camera_manager.h"
#include "world/managers/world_managers.h"

namespace {

// The stage's letters and answer slots take font slot 3.
constexpr int32_t kStageFontSlot = 3;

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

GameAnagramHost::GameAnagramHost(KtTask* task_root, AnagramResultSink& results, LogicFrameWait& wait)
    : task_root_(task_root), results_(results), overlay_(wait) {
  GetGameCatchDrawStage().SetLanguageWord(overlay_.GetLanguageWord());
}

CatchDrawStage& GameAnagramHost::GetDrawStage() { return GetGameCatchDrawStage(); }

namespace {
int32_t g_minigame_skip = 0;
}  // namespace

void SetMinigameSkip(int32_t on) { g_minigame_skip = on != 0 ? 1 : 0; }
int32_t IsMinigameSkipSet() { return g_minigame_skip; }

bool GameAnagramHost::IsMinigameSkipOn() { return IsMinigameSkipSet() != 0; }

void GameAnagramHost::Report(const char* event) { ReportTrialLine(event); }

const char16_t* GameAnagramHost::GetText(int32_t table, int32_t line) {
  return line >= 0 ? GetStxText(table, uint32_t(line)) : nullptr;
}

int32_t GameAnagramHost::ShowLetter(const char16_t* text, int32_t font, float x, float y, bool accented) {
  GameFontSpriteManager* sprites = GameFontSpriteManager::GetInstance();
  if (sprites == nullptr || text == nullptr) return -1;
  const int32_t handle = sprites->Create(text, nullptr, -1, 0, nullptr, -1);
  GameFontSprite* sprite = sprites->GetSprite(handle);
  if (sprite == nullptr) return -1;
  sprite->SetFont(uint8_t(font));
  sprite->SetCamera(-1);
  sprite->SetPriority(110);
  // The accented capital stands taller in its cell; the sprite has one scale,
  // so it takes the height's.
  sprite->SetCharScale(accented ? 1.7f : 1.875f);
  sprite->SetPosition(x, y);
  sprite->SetVisible(1);
  return handle;
}

void GameAnagramHost::ReleaseLetter(int32_t handle) {
  if (GameFontSpriteManager* sprites = GameFontSpriteManager::GetInstance()) sprites->Release(handle);
}

bool GameAnagramHost::InstallFont(const char* package) {
  GameFontManager* fonts = GameFontManager::GetInstance();
  size_t header_size = 0, pixel_size = 0;
  const void* header = GetPackageFile(package, "q7_font20.stx", &header_size);
  const void* pixels = GetPackageFile(package, "q7_font20.srdv", &pixel_size);
  if (fonts == nullptr || header == nullptr || pixels == nullptr) return false;
  if (!fonts->SetFontTexture(kStageFontSlot, const_cast<void*>(header), header_size, const_cast<void*>(pixels),
                             pixel_size))
    return false;
  font_slot_ = kStageFontSlot;
  if (GameServer* server = GameServer::GetInstance()) server->queue().Post(&GameFontManager::RegisterFonts, nullptr, 0);
  return true;
}

void GameAnagramHost::ReleaseFont() {
  GameServer* server = GameServer::GetInstance();
  if (font_slot_ < 0 || server == nullptr) return;
  struct Payload {
    int32_t slot;
  };
  const Payload payload{font_slot_};
  server->queue().Post([](void* data) { GameFontManager::ReleaseModeFont(static_cast<const Payload*>(data)->slot); },
                       &payload, sizeof(payload));
  font_slot_ = -1;
}

void GameAnagramHost::PrepareScreen() {
  if (GameServer* server = GameServer::GetInstance()) {
    GameViewCaptures& views = server->captures();
    views.EnableViewTargets();
    views.CreateViewTarget(0);
    views.DestroyViewTarget(1);
    views.DestroyViewTarget(2);
    for (int32_t view = 0; view < kGameFrameViewCount; ++view) views.HideViewTarget(view);
    server->ResetViewPostprocess();
  }
  if (CameraManager* cameras = CameraManager::GetInstance()) cameras->SetAllCamerasEnabled(false);
  KtSetDrawSwitch(0, 0);
  KtSetDrawSwitch(3, 0);
}

void GameAnagramHost::RestoreScreen() {
  if (GameServer* server = GameServer::GetInstance()) {
    GameViewCaptures& views = server->captures();
    views.DestroyViewTarget(0);
    views.DisableViewTargets();
  }
  if (CameraManager* cameras = CameraManager::GetInstance()) cameras->SetAllCamerasEnabled(true);
  KtSetDrawSwitch(0, 1);
  KtSetDrawSwitch(3, 1);
}

void GameAnagramHost::SetWorldPaused(bool paused) { ::SetWorldPaused(paused); }

void GameAnagramHost::FadeIn(float speed) {
  if (FadeScreenManager* fade = FadeScreenManager::GetInstance()) fade->FadeIn(speed);
}
