#include "trial/rebuttal_game_host.h"

#include "kernel/log.h"
#include "media/game_sound_manager.h"
#include "media/pad_input_manager.h"
#include "media/pad_motor_manager.h"
#include "postprocess/crash.h"
#include "postprocess/fade_screen_manager.h"
#include "save/save_data.h"
#include "save/save_options.h"
#include "save/save_trial_results.h"
#include "shell/trophy_manager.h"
#include "trial/saiban_dof_request.h"
#include "trial/saiban_manager.h"

int32_t GameRebuttalHost::IsDecideButtonTrigger() { return input_.IsDecideButtonTrigger(); }
int32_t GameRebuttalHost::IsThrustTrigger() { return input_.IsRebuttalThrustTrigger(); }
int32_t GameRebuttalHost::IsPrevRepeat() { return input_.IsRebuttalPrevRepeat(); }
int32_t GameRebuttalHost::IsNextRepeat() { return input_.IsRebuttalNextRepeat(); }
int32_t GameRebuttalHost::IsBladeListHeld() { return input_.IsBladeListHeld(); }
int32_t GameRebuttalHost::IsBladeListPrevRepeat() { return input_.IsBladeListPrevRepeat(); }
int32_t GameRebuttalHost::IsBladeListNextRepeat() { return input_.IsBladeListNextRepeat(); }
int32_t GameRebuttalHost::IsFastHeld() { return input_.IsDebateFastHeld(); }
int32_t GameRebuttalHost::IsConcentrationHeld() { return input_.IsConcentrationHeld(); }
float GameRebuttalHost::GetStickAngle(float angle) { return input_.GetStickAngle(angle); }

void GameRebuttalHost::UnlockAchievement(int32_t id) {
  if (TrophyManager* trophies = TrophyManager::GetInstance()) trophies->Unlock(id);
}

uint8_t GameRebuttalHost::GetDifficulty(int32_t which) {
  return uint8_t(which == 0 ? SaveOptions::GetFirstDifficulty() : SaveOptions::GetSecondDifficulty());
}

void GameRebuttalHost::WritePhaseRecord(int32_t phase, const TrialPhaseRecord& record) {
  if (TrialPhaseRecord* slot = SaveTrialResults::GetTrialPhaseResult(phase)) *slot = record;
}

void GameRebuttalHost::PlaySe(const char* cue) { sound_.PlaySe(cue, 1.0f); }
void GameRebuttalHost::StopSe(const char* cue) { sound_.StopSe(cue); }
void GameRebuttalHost::StopAllSe() { sound_.StopAllSe(); }

void GameRebuttalHost::Vibrate(const char* name) {
  if (PadMotorManager* motor = PadMotorManager::GetInstance()) motor->Play(name);
}

void GameRebuttalHost::StartCamera(int32_t view, int32_t pattern, int32_t chara, int32_t blend) {
  court_.GetCameraDirector().GetController(view).Start(chara, pattern, 1.0f, blend, 0, float(blend), 0);
}

void GameRebuttalHost::ShakeCamera(int32_t view, int32_t frames, float amplitude) {
  court_.GetCameraDirector().GetController(view).SetShake(frames, amplitude);
}

void GameRebuttalHost::SetCameraTimeScale(float scale) { court_.GetCameraDirector().SetTimeScale(scale); }

void GameRebuttalHost::SetViewPostprocess(int32_t view, int32_t type, const char* name) {
  if (!ApplySaibanViewLook(view, type, name)) {
    KtLog(KtLogLevel::kWarning, "rebuttal showdown: no \"%s\"; view %d has no look", name, view);
  }
}

void GameRebuttalHost::FadeIn(float speed) {
  if (FadeScreenManager* fade = FadeScreenManager::GetInstance()) fade->FadeIn(speed);
}

void GameRebuttalHost::FadeOut(float speed) {
  if (FadeScreenManager* fade = FadeScreenManager::GetInstance()) fade->Start(FadeScreenManager::kOut, FadeScreenManager::kBlack, speed);
}

int32_t GameRebuttalHost::IsFadeBusy() {
  const FadeScreenManager* fade = FadeScreenManager::GetInstance();
  return fade != nullptr ? fade->IsFading() : 0;
}

void GameRebuttalHost::ClearCrash() {
  if (Crash* crash = Crash::GetInstance()) crash->Clear();
}

void GameRebuttalHost::StartCrash(int32_t pattern, float x, float y) {
  if (Crash* crash = Crash::GetInstance()) crash->Start(pattern, x, y);
}

int32_t GameRebuttalHost::IsCrashReady() {
  const Crash* crash = Crash::GetInstance();
  return crash != nullptr ? crash->IsReady() : 1;
}
