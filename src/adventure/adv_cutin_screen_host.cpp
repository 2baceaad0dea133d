#include "adventure/adv_cutin_screen_host.h"

#include "kernel/log.h"
#include "kernel/random.h"
#include "shell/game_server.h"
#include "tables/game_resident_manager.h"

namespace {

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
  // View 0 after its post stage, where the blur is (the screen itself shows
  // only the panels while the views draw into their own targets).
  if (GameViewCaptures* captures = Captures()) captures->RequestSmallCapturePost(0);
}

bool AdvGameCutInScreenHost::IsScreenCaptureDone() const {
  const GameViewCaptures* captures = Captures();
  return captures == nullptr || captures->IsSmallCaptureDone();
}

void AdvGameCutInScreenHost::SetPostEffect(const char* block, float parameter) {
  GameServer* server = GameServer::GetInstance();
  if (server == nullptr) return;
  if (block == nullptr) {
    server->SetPostEffect(0, 0, nullptr, 0, parameter);
    return;
  }
  const GameResidentManager* resident = GameResidentManager::GetInstance();
  void* data = resident != nullptr ? resident->GetData(block) : nullptr;
  const int32_t size = resident != nullptr ? resident->GetSize(block) : 0;
  if (data == nullptr || size <= 0) {
    if (!missing_logged_) KtLog(KtLogLevel::kWarning, "cut-in screen: no resident post effect \"%s\"", block);
    missing_logged_ = true;
    return;
  }
  server->SetPostEffect(0, 1, data, size_t(size), parameter);
}
