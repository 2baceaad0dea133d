#include "trial/minigame_overlay_host.h"

#include <cstdio>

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

namespace {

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

bool GameMinigameOverlayHost::IsQuitting() { return GetModeDispatcherService().Stopping(); }
