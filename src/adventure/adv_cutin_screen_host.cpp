#include "adventure/adv_cutin_screen_host.h"

#include "kernel/random.h"
#include "shell/game_server.h"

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
  if (GameViewCaptures* captures = Captures()) captures->RequestSmallFullCapture();
}

bool AdvGameCutInScreenHost::IsScreenCaptureDone() const {
  const GameViewCaptures* captures = Captures();
  return captures == nullptr || captures->IsSmallCaptureDone();
}
