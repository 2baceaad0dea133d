#include "trial/game_nonstop_debate_court.h"

#include "kernel/log.h"
#include "media/pad_motor_manager.h"
#include "postprocess/crash.h"
#include "postprocess/fade_screen_manager.h"
#include "save/save_access.h"
#include "trial/bullet_shot.h"
#include "trial/saiban_dof_request.h"
#include "trial/saiban_manager.h"
#include "trial/saiban_stands.h"
#include "world/stage/bg_model.h"

void GameNonstopDebateCourt::MoveStand(int32_t chara, float radius, float height, float duration) {
  if (SaibanStands* stands = manager_.GetStands()) stands->MoveStand(chara, radius, height, duration, 0.0f, 1, 0, 0);
}

void GameNonstopDebateCourt::ScheduleStandReturn(int32_t chara, float duration, float delay) {
  if (SaibanStands* stands = manager_.GetStands()) stands->ScheduleReturn(chara, duration, delay);
}

void GameNonstopDebateCourt::StartStandPerformance(int32_t n) {
  if (SaibanStands* stands = manager_.GetStands()) stands->StartPerformance(n);
}

void GameNonstopDebateCourt::StartCamera(int32_t view, int32_t chara, int32_t pattern, int32_t blend) {
  manager_.GetCameraDirector().GetController(view).Start(chara, pattern, 1.0f, blend > 0 ? 1 : 0,
                                                       SaibanCameraController::kLinear, float(blend), 0);
}

void GameNonstopDebateCourt::SetSpeed(float factor) {
  manager_.GetCameraDirector().SetTimeScale(factor);
  if (SaibanStands* stands = manager_.GetStands()) stands->SetSpeed(factor);
}

void GameNonstopDebateCourt::StartFade(int32_t direction, float speed) {
  FadeScreenManager* fade = FadeScreenManager::GetInstance();
  if (fade == nullptr) return;
  if (direction == FadeScreenManager::kIn) {
    fade->FadeIn(speed);
  } else {
    fade->Start(FadeScreenManager::kOut, FadeScreenManager::kBlack, speed);
  }
}

int32_t GameNonstopDebateCourt::IsFadeBusy() {
  FadeScreenManager* fade = FadeScreenManager::GetInstance();
  return fade != nullptr ? fade->IsFading() : 0;
}

void GameNonstopDebateCourt::ClearCrash() { Crash::GetInstance()->Clear(); }
int32_t GameNonstopDebateCourt::IsCrashReady() { return Crash::GetInstance()->IsReady(); }
void GameNonstopDebateCourt::StartCrash(int32_t pattern, float x, float y) { Crash::GetInstance()->Start(pattern, x, y); }

void GameNonstopDebateCourt::SetViewLook(int32_t view, int32_t type, const char* block) {
  if (!ApplySaibanViewLook(view, type, block)) {
    KtLog(KtLogLevel::kWarning, "NonstopDebate: no \"%s\"; view %d keeps no look", block, view);
  }
}

void GameNonstopDebateCourt::SetStageVisible(int32_t visible) { BgModel::GetInstance()->SetVisible(visible != 0); }

void GameNonstopDebateCourt::Vibrate(const char* name) {
  if (PadMotorManager* motors = PadMotorManager::GetInstance()) motors->Play(name);
}

void GameNonstopDebateCourt::Achieve(int32_t id) { save_access::RequestTrophy(id); }

std::unique_ptr<BulletShot> GameNonstopDebateCourt::MakeBulletShot() {
  return std::make_unique<BulletShot>(sprites_, texts_);
}
