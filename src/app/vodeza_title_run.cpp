// Mode 5: the date mode's title.
#include "app/vodeza_title_run.h"

#include "app/mode_run_loop.h"
#include "app/vodeza_mode_run.h"
#include "flash/game_flash_manager.h"
#include "media/game_sound_manager.h"
#include "media/media_install.h"
#include "media/pad_input_manager.h"
#include "menus/vodeza_title_screen.h"
#include "menus/vodeza_window.h"
#include "postprocess/fade_screen_manager.h"
#include "save/save_data.h"
#include "save/save_progress.h"
#include "shell/game_server.h"
#include "shell/language_selection.h"
#include "shell/loading_screen.h"
#include "tables/stx_table.h"

namespace {
constexpr int32_t kMenuTexts = 23;  // the text table "Menu"
}

bool GameVodezaTitleHost::HasDateStory() const { return SaveProgress::HasStoryInProgressAlt() != 0; }

bool GameVodezaTitleHost::IsDateStoryTooNew() const {
  return SaveData::GetScriptStateVersion(1) > SaveData::GetFormatVersion();
}

const char16_t* GameVodezaTitleHost::GetMenuText(int32_t line) const {
  return line >= 0 ? GetStxText(kMenuTexts, static_cast<uint32_t>(line)) : nullptr;
}

int32_t GameVodezaTitleHost::GetTextLanguage() const {
  const GameServer* server = GameServer::GetInstance();
  return server != nullptr ? server->settings().GetTextLanguage() : kTextLanguageUs;
}

void GameVodezaTitleHost::PlaySe(const char* cue) {
  if (GameSoundManager* sound = GameSoundManager::GetInstance()) sound->PlaySe(cue, 1.0f);
}

void GameVodezaTitleHost::PlayBgm(const char* cue) {
  if (GameSoundManager* sound = GameSoundManager::GetInstance()) sound->PlayBgm(cue, 1.0f, 0, 0);
}

void GameVodezaTitleHost::StopBgm(int32_t frames) {
  if (GameSoundManager* sound = GameSoundManager::GetInstance()) sound->StopBgm(frames);
}

void GameVodezaTitleHost::StartFade(int32_t in, float speed) {
  if (FadeScreenManager* fade = FadeScreenManager::GetInstance())
    fade->Start(in != 0 ? FadeScreenManager::kIn : FadeScreenManager::kOut, FadeScreenManager::kBlack, speed);
}

bool GameVodezaTitleHost::IsFadeDone() const {
  const FadeScreenManager* fade = FadeScreenManager::GetInstance();
  return fade == nullptr || fade->IsFading() == 0;
}

void GameVodezaTitleHost::ShowLoadingScreen() { LoadingScreen::Show(1, LoadingScreen::kDefaultDelay); }
void GameVodezaTitleHost::HideLoadingScreen() { LoadingScreen::Hide(); }

void GameVodezaTitleHost::Report(const char* event) {
  KtMediaReport(event);
}

void VodezaTitleRun::Start() { window_.Load(); }

bool VodezaTitleRun::Step(const VodezaInput& input) {
  window_.Update(input);
  int32_t answer = VodezaTitleScreen::kRunning;
  if (state_ == 0) {
    if (window_.IsReady()) {
      title_.Start();
      state_ = 1;
    } else if (window_.IsFailed()) {
      answer = VodezaTitleScreen::kBack;
    }
  } else {
    answer = title_.Update(input);
  }
  return SetVodezaNextMode(answer);
}
