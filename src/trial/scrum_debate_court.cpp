#include "trial/scrum_debate_court.h"

#include "kernel/log.h"
#include "kernel/random.h"
#include "media/pad_motor_manager.h"
#include "postprocess/crash.h"
#include "postprocess/fade_screen_manager.h"
#include "trial/saiban_dof_request.h"
#include "trial/saiban_manager.h"
#include "trial/saiban_stands.h"

namespace {

// The cross-fade of a climax round's colour flash: a quarter of a second.
constexpr float kFlashSpeed = 4.0f;

}  // namespace

void GameScrumDebateCourt::StartCamera(int32_t view, int32_t pattern, int32_t character, int32_t blend) {
  manager_.GetCameraDirector().GetController(view).Start(character, pattern, 1.0f, blend,
                                                         SaibanCameraController::kLinear, static_cast<float>(blend), 0);
}

void GameScrumDebateCourt::ShakeCamera(int32_t view, int32_t frames, float amplitude) {
  manager_.GetCameraDirector().GetController(view).SetShake(frames, amplitude);
}

void GameScrumDebateCourt::SetSpeed(float factor) {
  manager_.GetCameraDirector().SetTimeScale(factor);
  if (SaibanStands* stands = manager_.GetStands()) stands->SetSpeed(factor);
}

void GameScrumDebateCourt::StartStandPerformance(int32_t n) {
  if (SaibanStands* stands = manager_.GetStands()) stands->StartPerformance(n);
}

void GameScrumDebateCourt::FadeIn(float speed) { FadeScreenManager::GetInstance()->FadeIn(speed); }

void GameScrumDebateCourt::FadeOut(float speed) {
  FadeScreenManager::GetInstance()->Start(FadeScreenManager::kOut, FadeScreenManager::kBlack, speed);
}

int32_t GameScrumDebateCourt::IsFading() { return FadeScreenManager::GetInstance()->IsFading(); }

void GameScrumDebateCourt::FlashColor(float r, float g, float b, float a) {
  FadeScreenManager::GetInstance()->StartColorCrossFade(r, g, b, a, 0, kFlashSpeed, 1);
}

void GameScrumDebateCourt::ClearCrash() {
  if (Crash* crash = Crash::GetInstance()) crash->Clear();
}

int32_t GameScrumDebateCourt::IsCrashReady() {
  const Crash* crash = Crash::GetInstance();
  return crash == nullptr || crash->IsReady() != 0 ? 1 : 0;
}

void GameScrumDebateCourt::StartCrash(int32_t pattern, float x, float y) {
  if (Crash* crash = Crash::GetInstance()) crash->Start(pattern, x, y);
}

void GameScrumDebateCourt::SetViewLook(int32_t view, int32_t type, const char* block) {
  if (!ApplySaibanViewLook(view, type, block)) {
    KtLog(KtLogLevel::kWarning, "ScrumDebate: no \"%s\"; view %d's look is cleared", block, view);
  }
}

void GameScrumDebateCourt::PlayVibration(const char* name) {
  if (PadMotorManager* motors = PadMotorManager::GetInstance()) motors->Play(name);
}

int32_t GameScrumDebateCourt::RandomInt(int32_t low, int32_t high) { return RandomIntRange(low, high); }

float GameScrumDebateCourt::RandomFloat(float low, float high) {
  return high > low ? RandomFloatRange(low, high) : low;
}
