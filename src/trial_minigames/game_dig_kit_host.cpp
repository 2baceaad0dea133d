#include "trial_minigames/game_dig_kit_host.h"

#include "files/package_index.h"
#include "files/package_manager.h"
#include "media/pad_motor_manager.h"
#include "flash/game_flash_manager.h"
#include "graphics/graphic_server.h"
#include "kernel/engine_servers.h"
#include "resource/resource_file.h"
#include "resource/texture.h"
#include "shell/game_server.h"
#include "text/game_font_manager.h"

namespace {

// The kit's packages load in the minigame's own category.
constexpr int32_t kPackageCategory = kMemoryMiniGame;
// The cursor's button prompt shows the pad button of font 4.
constexpr int32_t kButtonFont = 4;

}  // namespace

DigDrawPlace GameDigKitHost::Get2DLayer() {
  GameServer* server = GameServer::GetInstance();
  if (server == nullptr) return {};
  DigDrawPlace place;
  place.env = server->main_env();
  place.node = server->views().Get2DCamera();  // the layer sets its own targets
  return place;
}

DigDrawPlace GameDigKitHost::GetBackgroundView() {
  GameServer* server = GameServer::GetInstance();
  if (server == nullptr || !server->IsViewDrawn(0)) return {};
  DigDrawPlace place;
  place.env = server->main_env();
  // View 0's display pass draws into the view's output (its own target while
  // view targets are on, else the frame's) before the 2D layer goes over it.
  place.node = server->views().GetViewDispNode(0);
  return place;
}

void GameDigKitHost::RequestPackage(const char* path) {
  PackageManager* packages = PackageManager::GetInstance();
  if (packages != nullptr && !packages->IsRequested(path)) packages->Request(path, kPackageCategory);
}

bool GameDigKitHost::IsPackageLoaded(const char* path) {
  PackageManager* packages = PackageManager::GetInstance();
  return packages != nullptr && packages->IsLoaded(path);
}

bool GameDigKitHost::IsPackageFailed(const char* path) {
  PackageManager* packages = PackageManager::GetInstance();
  return packages == nullptr || packages->IsFailed(path) || !packages->IsRequested(path);
}

void GameDigKitHost::ReleasePackage(const char* path) {
  PackageManager* packages = PackageManager::GetInstance();
  if (packages != nullptr && packages->IsRequested(path)) packages->Release(path);
}

Kt2ResourceFile* GameDigKitHost::GetPackageResource(const char* path, const char* name) {
  PackageManager* packages = PackageManager::GetInstance();
  PackageIndex* package = packages != nullptr && packages->IsLoaded(path) ? packages->Find(path) : nullptr;
  return package != nullptr ? package->GetResourceFile(name) : nullptr;
}

void GameDigKitHost::ShowPadButton(int32_t slot, const char* child) {
  GameFlashManager* flash = GameFlashManager::GetInstance();
  Kt2Texture* texture = GameFontManager::GetFontTexture(kButtonFont);
  if (flash != nullptr && texture != nullptr) flash->SetChildTexture(slot, child, texture);
}

const uint8_t* GameDigKitHost::GetTexels(Kt2ResourceFile* file, uint32_t* width, uint32_t* height) {
  *width = *height = 0;
  const Kt2Texture* texture = file != nullptr ? file->GetTexture(0) : nullptr;
  if (texture == nullptr || texture->GetPixels() == nullptr) return nullptr;
  if (uint64_t(texture->GetWidth()) * texture->GetHeight() * 4 > texture->GetDataSize()) return nullptr;
  *width = texture->GetWidth();
  *height = texture->GetHeight();
  return texture->GetPixels();
}

void GameDigKitHost::Vibrate(const char* pattern) {
  if (PadMotorManager* motors = PadMotorManager::GetInstance()) motors->Play(pattern);
}
