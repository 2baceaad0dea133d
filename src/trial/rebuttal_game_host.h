#pragma once
// GameRebuttalHost: the rebuttal showdown's host in the game, over the input
// actions, the sound manager, the courtroom's cameras, the vibration, the
// fade, the shatter, the achievements, the save's phase records and the
// views' postprocess from the resident data. The story's error line and the
// world's concentration view are the trial controller's to give (the base's
// do-nothing calls stand until then).
#include "trial/rebuttal_host.h"

class GameSoundManager;
class PadInputManager;
class SaibanManager;

class GameRebuttalHost : public RebuttalHost {
 public:
  GameRebuttalHost(const PadInputManager& input, GameSoundManager& sound, SaibanManager& court)
      : input_(input), sound_(sound), court_(court) {}

  int32_t IsDecideButtonTrigger() override;
  int32_t IsThrustTrigger() override;
  int32_t IsPrevRepeat() override;
  int32_t IsNextRepeat() override;
  int32_t IsBladeListHeld() override;
  int32_t IsBladeListPrevRepeat() override;
  int32_t IsBladeListNextRepeat() override;
  int32_t IsFastHeld() override;
  int32_t IsConcentrationHeld() override;
  float GetStickAngle(float angle) override;

  void UnlockAchievement(int32_t id) override;
  uint8_t GetDifficulty(int32_t which) override;
  void WritePhaseRecord(int32_t phase, const TrialPhaseRecord& record) override;

  void PlaySe(const char* cue) override;
  void StopSe(const char* cue) override;
  void StopAllSe() override;
  void Vibrate(const char* name) override;

  void StartCamera(int32_t view, int32_t pattern, int32_t chara, int32_t blend) override;
  void ShakeCamera(int32_t view, int32_t frames, float amplitude) override;
  void SetCameraTimeScale(float scale) override;
  void SetViewPostprocess(int32_t view, int32_t type, const char* block) override;

  void FadeIn(float speed) override;
  void FadeOut(float speed) override;
  int32_t IsFadeBusy() override;
  void ClearCrash() override;
  void StartCrash(int32_t pattern, float x, float y) override;
  int32_t IsCrashReady() override;

 private:
  const PadInputManager& input_;
  GameSoundManager& sound_;
  SaibanManager& court_;
};
