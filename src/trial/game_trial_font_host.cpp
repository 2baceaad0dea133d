#include "trial/game_trial_font_host.h"

#include "files/package_index.h"
#include "files/package_manager.h"
#include "kernel/window_command_poster.h"
#include "text/game_font_manager.h"

namespace {

constexpr int32_t kFontCategory = 7;

}  // namespace

void GameTrialFontHost::Request(const char* package) { packages_.Request(package, kFontCategory); }

TrialFontHost::Package GameTrialFontHost::GetState(const char* package) {
  if (packages_.IsFailed(package)) return Package::kFailed;
  return packages_.IsLoaded(package) ? Package::kLoaded : Package::kLoading;
}

bool GameTrialFontHost::IsRequested(const char* package) { return packages_.IsRequested(package); }

void GameTrialFontHost::Release(const char* package) { packages_.Release(package); }

bool GameTrialFontHost::SetFontTexture(int32_t slot, const char* package, const char* table_entry,
                                       const char* image_entry) {
  PackageIndex* index = packages_.Find(package);
  GameFontManager* fonts = GameFontManager::GetInstance();
  if (index == nullptr || fonts == nullptr) return false;
  // The entries stay in the loaded package until the fonts are released.
  void* header = index->GetData(table_entry);
  void* pixels = index->GetData(image_entry);
  if (header == nullptr || pixels == nullptr) return false;
  return fonts->SetFontTexture(slot, header, static_cast<size_t>(index->GetSize(table_entry)), pixels,
                               static_cast<size_t>(index->GetSize(image_entry)));
}

void GameTrialFontHost::BindExtraFonts() {
  if (GameFontManager::GetInstance() != nullptr)
    KtGetWindowCommandPoster().Post(&GameFontManager::RegisterFonts, nullptr, 0);
}

void GameTrialFontHost::ReleaseExtraFonts() {
  if (GameFontManager::GetInstance() != nullptr)
    KtGetWindowCommandPoster().Post(&GameFontManager::ReleaseModeFonts, nullptr, 0);
}
