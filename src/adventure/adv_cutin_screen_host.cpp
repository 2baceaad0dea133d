#include "adventure/adv_cutin_screen_host.h"

#include "flash/game_flash_manager.h"
#include "kernel/random.h"
#include "shell/game_server.h"

namespace {

// The adventure screens' load group.
constexpr int32_t kLoadGroup = 5;

GameFlashManager* Flash() { return GameFlashManager::GetInstance(); }

GameViewCaptures* Captures() {
  GameServer* server = GameServer::GetInstance();
  return server != nullptr ? &server->captures() : nullptr;
}

bool IsView(int32_t view) { return view >= 0 && view < kGameFrameViewCount; }

}  // namespace

float AdvCutInStory::RandomFloat(float max) { return ::RandomFloat(max); }

AdvGameCutInScreenHost& AdvGameCutInScreenHost::Instance() {
  static AdvGameCutInScreenHost host;
  return host;
}

int32_t AdvGameCutInScreenHost::Load(const char* path) {
  GameFlashManager* flash = Flash();
  return flash != nullptr ? flash->Load(path, kLoadGroup, -1) : -1;
}

int32_t AdvGameCutInScreenHost::CreateInstance(int32_t source, const char* name) {
  GameFlashManager* flash = Flash();
  return flash != nullptr && source >= 0 ? flash->CreateInstance(source, name, -1) : -1;
}

bool AdvGameCutInScreenHost::IsLoaded(int32_t slot) const {
  const GameFlashManager* flash = Flash();
  return flash != nullptr && slot >= 0 && flash->IsLoaded(slot);
}

bool AdvGameCutInScreenHost::IsFailed(int32_t slot) const {
  const GameFlashManager* flash = Flash();
  return flash == nullptr || slot < 0 || flash->IsFailed(slot);
}

bool AdvGameCutInScreenHost::IsPlayEnd(int32_t slot) const {
  const GameFlashManager* flash = Flash();
  return flash == nullptr || flash->IsPlayEnd(slot);
}

void AdvGameCutInScreenHost::Release(int32_t slot) {
  if (GameFlashManager* flash = Flash(); flash != nullptr && slot >= 0) flash->Release(slot);
}

void AdvGameCutInScreenHost::GotoLabel(int32_t slot, const char* label, int32_t play) {
  if (GameFlashManager* flash = Flash(); flash != nullptr && label != nullptr) flash->GotoLabelName(slot, label, play);
}

void AdvGameCutInScreenHost::SetActive(int32_t slot, int32_t on) {
  if (GameFlashManager* flash = Flash()) flash->SetActive(slot, on);
}

void AdvGameCutInScreenHost::SetPriority(int32_t slot, int32_t priority) {
  if (GameFlashManager* flash = Flash()) flash->SetPriority(slot, priority);
}

void AdvGameCutInScreenHost::SetPlaySpeed(int32_t slot, float speed) {
  if (GameFlashManager* flash = Flash()) flash->SetPlaySpeed(slot, speed);
}

void AdvGameCutInScreenHost::SetPosition(int32_t slot, float x, float y) {
  if (GameFlashManager* flash = Flash()) flash->SetPosition(slot, x, y);
}

void AdvGameCutInScreenHost::SetScale(int32_t slot, float x, float y) {
  if (GameFlashManager* flash = Flash()) flash->SetScale(slot, x, y);
}

void AdvGameCutInScreenHost::SetColor(int32_t slot, float r, float g, float b, float a) {
  if (GameFlashManager* flash = Flash()) flash->SetColor(slot, r, g, b, a);
}

void AdvGameCutInScreenHost::SetAlpha(int32_t slot, float a) {
  if (GameFlashManager* flash = Flash()) flash->SetAlpha(slot, a);
}

void AdvGameCutInScreenHost::ReserveSpriteLabels(int32_t slot, int32_t count) {
  if (GameFlashManager* flash = Flash()) flash->ReserveSpriteLabels(slot, count);
}

void AdvGameCutInScreenHost::SetChildVisible(int32_t slot, const char* name, int32_t on) {
  if (GameFlashManager* flash = Flash()) flash->SetChildVisible(slot, name, on);
}

void AdvGameCutInScreenHost::SetChildRotation(int32_t slot, const char* name, float degrees) {
  if (GameFlashManager* flash = Flash()) flash->SetChildRotation(slot, name, degrees);
}

void AdvGameCutInScreenHost::SetChildPosition(int32_t slot, const char* name, float x, float y) {
  if (GameFlashManager* flash = Flash()) flash->SetChildPosition(slot, name, x, y);
}

void AdvGameCutInScreenHost::SetTextureRemap(int32_t slot, int32_t index, int32_t kind, int32_t source) {
  if (GameFlashManager* flash = Flash()) flash->SetTextureRemap(slot, index, kind, source);
}

void AdvGameCutInScreenHost::CopyTexture(int32_t slot, int32_t from, int32_t to_slot, int32_t to) {
  GameFlashManager* flash = Flash();
  if (flash == nullptr || slot < 0) return;
  if (Kt2Texture* texture = flash->GetTexture(slot, from)) flash->SetTexture(to_slot, to, texture);
}

void AdvGameCutInScreenHost::EnableViewTargets() {
  if (GameViewCaptures* captures = Captures()) captures->EnableViewTargets();
}

void AdvGameCutInScreenHost::DisableViewTargets() {
  if (GameViewCaptures* captures = Captures()) captures->DisableViewTargets();
}

void AdvGameCutInScreenHost::CreateViewTarget(int32_t view) {
  if (GameViewCaptures* captures = Captures(); captures != nullptr && IsView(view)) captures->CreateViewTarget(view);
}

void AdvGameCutInScreenHost::DestroyViewTarget(int32_t view) {
  if (GameViewCaptures* captures = Captures(); captures != nullptr && IsView(view)) captures->DestroyViewTarget(view);
}

void AdvGameCutInScreenHost::HideViewTarget(int32_t view) {
  if (GameViewCaptures* captures = Captures(); captures != nullptr && IsView(view)) captures->HideViewTarget(view);
}

void AdvGameCutInScreenHost::CaptureView(int32_t view) {
  if (GameViewCaptures* captures = Captures(); captures != nullptr && IsView(view))
    captures->RequestViewCapturePost(view);
}

bool AdvGameCutInScreenHost::HasViewCapture(int32_t view) const {
  const GameViewCaptures* captures = Captures();
  return captures == nullptr || !IsView(view) || captures->HasViewCapture(view);
}

void AdvGameCutInScreenHost::ShowViewCapture(int32_t view) {
  if (GameViewCaptures* captures = Captures(); captures != nullptr && IsView(view)) captures->ShowViewTarget(view);
}

void AdvGameCutInScreenHost::RequestScreenCapture() {
  if (GameViewCaptures* captures = Captures()) captures->RequestSmallFullCapture();
}

bool AdvGameCutInScreenHost::IsScreenCaptureDone() const {
  const GameViewCaptures* captures = Captures();
  return captures == nullptr || captures->IsSmallCaptureDone();
}
