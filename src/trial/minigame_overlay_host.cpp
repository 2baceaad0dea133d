#include "trial/minigame_overlay_host.h"

#include <cstdio>

#include "flash/game_flash_manager.h"
#include "media/game_sound_manager.h"
#include "postprocess/buller_screen.h"
#include "postprocess/crash.h"
#include "save/save_data.h"
#include "shell/game_server.h"
#include "shell/language_selection.h"
#include "shell/logic_frame_pacer.h"
#include "shell/mode_dispatcher.h"
#include "shell/render_command_queue.h"
#include "tables/game_resident_manager.h"
#include "trial/trial_flash_state.h"

namespace {

// Group 13: the minigames' flash screens; layer -2 and priority 300 over the courtroom.
constexpr int32_t kGroup = 13;
constexpr int32_t kLayer = -2;
constexpr int32_t kPriority = 300;

GameFlashManager* Flash() { return GameFlashManager::GetInstance(); }
GameResidentManager* Resident() { return GameResidentManager::GetInstance(); }

struct SePayload {
  char cue[32];
};

void PlayPostedSe(void* payload) {
  if (GameSoundManager* sound = GameSoundManager::GetInstance()) {
    sound->PlaySe(static_cast<const SePayload*>(payload)->cue, 1.0f);
  }
}

}  // namespace

void GameMinigameOverlayHost::RequestModeResident(int32_t mode) {
  if (GameResidentManager* resident = Resident()) resident->RequestModeResident(mode);
}

bool GameMinigameOverlayHost::IsModeResidentReady() {
  GameResidentManager* resident = Resident();
  return resident == nullptr || resident->IsModeResidentReady();
}

bool GameMinigameOverlayHost::IsModeSoundReady() {
  GameResidentManager* resident = Resident();
  return resident == nullptr || resident->IsModeSoundReady();
}

void GameMinigameOverlayHost::UpdateModeResident() {
  if (GameResidentManager* resident = Resident()) resident->UpdateModeResident();
}

int32_t GameMinigameOverlayHost::LoadFlash(const char* path) {
  GameFlashManager* flash = Flash();
  return flash != nullptr ? flash->Load(path, kGroup, -1) : -1;
}

int32_t GameMinigameOverlayHost::LoadFlashFromMemory(const void* data, size_t size, Kt2ResourceFile* textures) {
  GameFlashManager* flash = Flash();
  return flash != nullptr ? flash->LoadFromMemory(data, size, textures, nullptr, 0, nullptr, -1) : -1;
}

int32_t GameMinigameOverlayHost::GetFlashState(int32_t slot) { return TrialFlashLoadState(slot); }

void GameMinigameOverlayHost::SetUpFlash(int32_t slot) {
  if (GameFlashManager* flash = Flash()) {
    flash->SetLayer(slot, kLayer);
    flash->SetPriority(slot, kPriority);
  }
}

void GameMinigameOverlayHost::PlayLabel(int32_t slot, const char* label) {
  if (GameFlashManager* flash = Flash()) flash->GotoLabelName(slot, label, 0);
}

bool GameMinigameOverlayHost::IsPlayEnd(int32_t slot) {
  GameFlashManager* flash = Flash();
  return flash == nullptr || flash->IsPlayEnd(slot);
}

void GameMinigameOverlayHost::ReleaseFlash(int32_t slot) {
  if (GameFlashManager* flash = Flash()) flash->Release(slot);
}

const char* GameMinigameOverlayHost::GetLanguageWord() {
  const GameServer* server = GameServer::GetInstance();
  const char* word = GetLanguageCode(server != nullptr ? server->settings().GetTextLanguage() : kTextLanguageUs);
  return word != nullptr ? word : "US";
}

void GameMinigameOverlayHost::PostSe(const char* cue) {
  GameServer* server = GameServer::GetInstance();
  if (server == nullptr) return;
  SePayload payload{};
  std::snprintf(payload.cue, sizeof(payload.cue), "%s", cue);
  server->queue().Post(&PlayPostedSe, &payload, sizeof(payload));
}

void GameMinigameOverlayHost::FillConcentration() {
  SaveData::SetConcentration(static_cast<int32_t>(SaveData::GetMaxConcentration()));
}

void GameMinigameOverlayHost::StartShatter(int32_t pattern, float x, float y) {
  if (Crash* crash = Crash::GetInstance()) crash->Start(pattern, x, y);
}

bool GameMinigameOverlayHost::IsShatterReady() {
  const Crash* crash = Crash::GetInstance();
  return crash == nullptr || crash->IsReady() != 0;
}

void GameMinigameOverlayHost::StopQuadAnimation() {
  if (BullerScreen* buller = BullerScreen::Peek()) buller->Close();
}

void GameMinigameOverlayHost::RequestScreenCapture() {
  if (GameServer* server = GameServer::GetInstance()) server->captures().RequestScreenCapture();
}

bool GameMinigameOverlayHost::IsCaptureDone() {
  GameServer* server = GameServer::GetInstance();
  return server == nullptr || server->captures().IsCaptureDone();
}

void GameMinigameOverlayHost::FreezeScreen() {
  if (GameServer* server = GameServer::GetInstance()) server->captures().FreezeScreen();
}

void GameMinigameOverlayHost::UnfreezeScreen() {
  if (GameServer* server = GameServer::GetInstance()) server->captures().UnfreezeScreen();
}

void GameMinigameOverlayHost::WaitFrame() { WaitNextFrame(); }

bool GameMinigameOverlayHost::IsQuitting() { return GetModeDispatcherService().Stopping(); }
