#include "script/wrd_trial_phase_story.h"

#include "postprocess/fade_screen_manager.h"
#include "media/game_sound_manager.h"
#include "save/save_gauges.h"
#include "script/wrd_script_manager.h"
#include "shell/game_server.h"
#include "shell/loading_screen.h"
#include "trial/saiban_manager.h"
#include "world/characters/view_camera_handover.h"

namespace {

// The script's screen-layout word: 0 one view, 1-4 the split layouts.
constexpr int32_t kWorkScreenLayout = 12;
constexpr int32_t kViews = 3;

GameViewCaptures* Views() {
  GameServer* server = GameServer::GetInstance();
  return server != nullptr ? &server->captures() : nullptr;
}

}  // namespace

bool WrdTrialPhaseStory::IsMenuOpen() {
  return manager_.Story().backlog_open != 0 || manager_.Story().handbook_open != 0;
}

int32_t WrdTrialPhaseStory::GetVoice() { return SaveGauges::GetVoice(); }

bool WrdTrialPhaseStory::IsTransitionBusy() { return FadeScreenManager::GetInstance()->IsFading() != 0; }

void WrdTrialPhaseStory::FadeOut(float speed) {
  FadeScreenManager::GetInstance()->Start(FadeScreenManager::kOut, FadeScreenManager::kBlack, speed);
}

bool WrdTrialPhaseStory::IsFadeIdle() { return FadeScreenManager::GetInstance()->IsFading() == 0; }

void WrdTrialPhaseStory::AllowHandbookAndPause(int32_t allowed) { manager_.SetHandbookAllowed(allowed != 0 ? 1 : 0); }

void WrdTrialPhaseStory::HideLoadingScreen() { LoadingScreen::Hide(); }

void WrdTrialPhaseStory::PlaySe(const char* cue) {
  if (GameSoundManager* sound = GameSoundManager::GetInstance()) sound->PlaySe(cue, 1.0f);
}

void WrdTrialPhaseStory::SetVoiceSpeed(float speed) {
  if (GameSoundManager* sound = GameSoundManager::GetInstance()) sound->SetVoiceSpeed(speed);
}

void WrdTrialPhaseStory::PlayBgm(const char* name, int32_t /*id*/, float volume, int32_t frames) {
  if (GameSoundManager* sound = GameSoundManager::GetInstance()) sound->PlayBgm(name, volume, frames, 0);
}

int32_t WrdTrialPhaseStory::GetSplitCount() {
  const WrdScriptState* state = manager_.GetWorkingState();
  return state != nullptr ? state->GetWork(kWorkScreenLayout) : 0;
}

void WrdTrialPhaseStory::SetSplitCount(int32_t count) {
  if (WrdScriptState* state = manager_.GetWorkingState()) state->SetWork(kWorkScreenLayout, static_cast<int16_t>(count));
}

void WrdTrialPhaseStory::EnableViewTargets(int32_t on) {
  GameViewCaptures* views = Views();
  if (views == nullptr) return;
  if (on != 0) {
    views->EnableViewTargets();
  } else {
    views->DisableViewTargets();
  }
}

WrdTrialPhaseStory::~WrdTrialPhaseStory() {
  for (int32_t view = 1; view < kViews; ++view) {
    if ((held_cameras_ & (1u << view)) != 0) TakeGameCameraFromView(view);
  }
}

void WrdTrialPhaseStory::SetViewTarget(int32_t view, int32_t exists) {
  GameViewCaptures* views = Views();
  if (views == nullptr || view < 0 || view >= kViews) return;
  if (exists != 0) {
    views->CreateViewTarget(view);
  } else {
    views->DestroyViewTarget(view);
  }
  if (view == 0) return;
  const uint32_t bit = 1u << view;
  if (exists != 0 && (held_cameras_ & bit) == 0) {
    HandGameCameraToView(view);
    held_cameras_ |= bit;
  } else if (exists == 0 && (held_cameras_ & bit) != 0) {
    TakeGameCameraFromView(view);
    held_cameras_ &= ~bit;
  }
}

void WrdTrialPhaseStory::PlayCourtCamera(int32_t view, int32_t character, int32_t pattern, float rate) {
  SaibanManager* court = SaibanManager::GetInstance();
  SaibanCamera* camera = court != nullptr ? court->GetCamera(view) : nullptr;
  // A rate of 0 cuts; else the camera blends in over its pattern's own frames.
  if (camera != nullptr) camera->SetTarget(character, pattern, 0, rate > 0.0f ? 15 : 0, 0, 0.0f, 0);
}

void WrdTrialPhaseStory::SetCameraDirectorActive(int32_t on) {
  if (SaibanManager* court = SaibanManager::GetInstance()) court->GetCameraDirector().SetEnabled(on);
}

int32_t WrdTrialPhaseStory::GetLaneCameraPattern(int32_t lane) {
  const WrdScriptState* state = manager_.GetWorkingState();
  return state != nullptr && lane >= 0 && lane < 3 ? state->seat_camera_seat[lane] : -1;
}

void WrdTrialPhaseStory::SetLaneCameraPattern(int32_t lane, int32_t pattern) {
  WrdScriptState* state = manager_.GetWorkingState();
  if (state != nullptr && lane >= 0 && lane < 3) state->seat_camera_seat[lane] = static_cast<int16_t>(pattern);
}

int32_t WrdTrialPhaseStory::GetChapter() {
  const WrdScriptState* state = manager_.GetWorkingState();
  const int32_t chapter = state != nullptr ? state->GetWork(WrdScriptManager::kWorkChapter) : 0;
  return chapter > 0 ? chapter : 1;
}

int32_t WrdTrialPhaseStory::GetTextLanguage() { return manager_.GetTextLanguage(); }

bool WrdTrialPhaseStory::IsScriptWaiting() {
  const WrdScriptState* state = manager_.GetWorkingState();
  return state != nullptr && state->interpreter_hold != 0;
}

bool WrdTrialPhaseStory::IsSceneEndWaiting() {
  const WrdScriptState* state = manager_.GetWorkingState();
  return state != nullptr && state->external_wait != 0;
}

void WrdTrialPhaseStory::ClearWait() {
  if (WrdScriptState* state = manager_.GetWorkingState()) state->interpreter_hold = 0;
}

void WrdTrialPhaseStory::SetLightingId(int32_t id) {
  lighting_ = id;
  if (WrdScriptState* state = manager_.GetWorkingState()) state->trial_tint = static_cast<int16_t>(id);
}

void WrdTrialPhaseStory::SetHelpAllowed(int32_t allowed) { manager_.SetHelpAllowed(allowed != 0 ? 1 : 0); }
