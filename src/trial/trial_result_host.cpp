#include "trial/trial_result_host.h"

#include "files/package_manager.h"
#include "kernel/string_hash.h"
#include "media/game_sound_manager.h"
#include "media/media_install.h"
#include "menus/common_guide.h"
#include "postprocess/fade_screen_manager.h"
#include "shell/game_server.h"
#include "shell/language_selection.h"
#include "shell/loading_screen.h"
#include "tables/stx_table.h"

namespace {

// The background loads with option 9, as the screen's flash packages do.
constexpr int32_t kLoadOption = 9;

}  // namespace

void GameTrialResultHost::RequestPackage(const char* path) {
  if (PackageManager* packages = PackageManager::GetInstance()) packages->Request(path, kLoadOption);
}

int32_t GameTrialResultHost::GetPackageState(const char* path) {
  PackageManager* packages = PackageManager::GetInstance();
  if (packages == nullptr || packages->IsFailed(path) || !packages->IsRequested(path)) return kFailed;
  return packages->IsLoaded(path) ? kReady : kLoading;
}

void GameTrialResultHost::ReleasePackage(const char* path) {
  if (PackageManager* packages = PackageManager::GetInstance()) packages->Release(path);
}

void GameTrialResultHost::PlaySe(const char* cue) {
  if (GameSoundManager* sound = GameSoundManager::GetInstance()) sound->PlaySe(cue, 1.0f);
}

void GameTrialResultHost::StopAllSe() {
  if (GameSoundManager* sound = GameSoundManager::GetInstance()) sound->StopAllSe();
}

void GameTrialResultHost::StartFade(int32_t direction, float speed) {
  FadeScreenManager::GetInstance()->Start(direction, FadeScreenManager::kBlack, speed);
}

bool GameTrialResultHost::IsFading() { return FadeScreenManager::GetInstance()->IsFading() != 0; }

void GameTrialResultHost::CreateGuide() { CommonGuide::Create(); }
void GameTrialResultHost::DestroyGuide() { CommonGuide::Destroy(); }
void GameTrialResultHost::UpdateGuide() { CommonGuide::Update(); }
bool GameTrialResultHost::IsGuideReady() { return CommonGuide::IsReady(); }
void GameTrialResultHost::LoadGuide() { CommonGuide::Load(); }
void GameTrialResultHost::ShowGuide(int32_t type) { CommonGuide::Show(type); }
void GameTrialResultHost::SlideOutGuide() { CommonGuide::SlideOut(); }
bool GameTrialResultHost::IsGuideIdle() { return CommonGuide::IsIdle(); }
void GameTrialResultHost::ShowLoading() { LoadingScreen::Show(1, -1); }
void GameTrialResultHost::HideLoading() { LoadingScreen::Hide(); }

const char16_t* GameTrialResultHost::GetText(int32_t line) {
  static const int32_t table = FindStxTableIndex("Result");
  return line >= 0 ? GetStxText(table, static_cast<uint32_t>(line)) : nullptr;
}

const char* GameTrialResultHost::GetLanguageWord() {
  const GameServer* server = GameServer::GetInstance();
  const int32_t language = server != nullptr ? server->settings().GetTextLanguage() : kTextLanguageUs;
  const char* word = GetLanguageCode(language);
  return word != nullptr ? word : "US";
}

void GameTrialResultHost::Report(const char* event) {
  KtMediaReport(event);
}
