#include "trial/trial_result_host.h"

#include "files/package_index.h"
#include "files/package_manager.h"
#include "flash/game_flash_manager.h"
#include "kernel/log.h"
#include "kernel/string_hash.h"
#include "media/game_sound_manager.h"
#include "media/media_install.h"
#include "menus/common_guide.h"
#include "platform/input_device.h"
#include "postprocess/fade_screen_manager.h"
#include "resource/resource_file.h"
#include "shell/game_server.h"
#include "shell/language_selection.h"
#include "shell/loading_screen.h"
#include "tables/stx_table.h"
#include "trial/trial_flash_state.h"

namespace {

// The screens' packages and their background load with option 9.
constexpr int32_t kLoadOption = 9;
constexpr int32_t kSpriteLabels = 100;
constexpr int32_t kLayer = -1;
constexpr int32_t kDictionary = 12;

GameFlashManager* Flash() { return GameFlashManager::GetInstance(); }

}  // namespace

int32_t GameTrialResultHost::LoadFlash(const char* path) {
  GameFlashManager* flash = Flash();
  return flash != nullptr ? flash->Load(path, kLoadOption, -1) : -1;
}

int32_t GameTrialResultHost::GetFlashState(int32_t slot) { return TrialFlashLoadState(slot); }

void GameTrialResultHost::SetUpFlash(int32_t slot, int32_t priority) {
  if (GameFlashManager* flash = Flash()) {
    flash->ReserveSpriteLabels(slot, kSpriteLabels);
    flash->SetLayer(slot, kLayer);
    flash->SetPriority(slot, priority);
    flash->CreateTextDictionary(slot, kDictionary);
  }
}

void GameTrialResultHost::PlayLabel(int32_t slot, const char* label) {
  if (GameFlashManager* flash = Flash()) flash->GotoLabelName(slot, label, 0);
}

bool GameTrialResultHost::IsPlayEnd(int32_t slot) {
  GameFlashManager* flash = Flash();
  return flash == nullptr || flash->IsPlayEnd(slot);
}

void GameTrialResultHost::SetPartVisible(int32_t slot, const char* part, bool visible) {
  if (GameFlashManager* flash = Flash()) flash->SetChildVisible(slot, part, visible ? 1 : 0);
}

void GameTrialResultHost::SetPartTexture(int32_t slot, const char* part, int32_t source_slot, int32_t index) {
  GameFlashManager* flash = Flash();
  if (flash == nullptr) return;
  if (Kt2Texture* texture = flash->GetTexture(source_slot, index)) flash->SetChildTexture(slot, part, texture);
}

void GameTrialResultHost::SetPartNamedTexture(int32_t slot, const char* part, const char* name) {
  GameFlashManager* flash = Flash();
  if (flash == nullptr) return;
  if (Kt2Texture* texture = flash->FindTextureByName(slot, name)) flash->SetChildTexture(slot, part, texture);
}

void GameTrialResultHost::SetPartPackageTexture(int32_t slot, const char* part, const char* package, int32_t index) {
  GameFlashManager* flash = Flash();
  PackageManager* packages = PackageManager::GetInstance();
  PackageIndex* found = packages != nullptr ? packages->Find(package) : nullptr;
  Kt2ResourceFile* file = found != nullptr ? found->GetResourceFile(GameFlashManager::kTextureFileName) : nullptr;
  if (flash == nullptr || file == nullptr || index < 0 || index >= static_cast<int32_t>(file->GetTextureCount())) {
    return;
  }
  flash->SetChildTexture(slot, part, file->GetTexture(index));
}

void GameTrialResultHost::SetPartPosition(int32_t slot, const char* part, float x, float y) {
  if (GameFlashManager* flash = Flash()) flash->SetChildPosition(slot, part, x, y);
}

void GameTrialResultHost::SetPartScale(int32_t slot, const char* part, float x, float y) {
  if (GameFlashManager* flash = Flash()) flash->SetChildScale(slot, part, x, y);
}

void GameTrialResultHost::SetText(int32_t slot, const char* key, const char16_t* text) {
  if (GameFlashManager* flash = Flash()) flash->SetDictionaryText(slot, KtStringHash(key), text);
}

void GameTrialResultHost::ReleaseFlash(int32_t slot) {
  if (GameFlashManager* flash = Flash()) flash->Release(slot);
}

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
  KtLog(KtLogLevel::kInfo, "%s", event);
  if (platform::InputDevice* input = KtMediaGetInputDevice()) input->Report(event);
}
