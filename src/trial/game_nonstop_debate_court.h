#pragma once
// The game's courtroom for the nonstop debate: the trial manager's stands
// and cameras, the screen fade and shatter, the views' looks from the
// resident ".ppp" blocks, the stage's visibility, pad vibration and the
// save's achievements. Bullet shots fly on the font sprites with the text
// tables handed in. What the world does not offer yet (the concentration
// view, the characters' shading, the first loaded character, the story's
// shatter pattern, the controller's panic view) keeps the base's answer.
#include "trial/nonstop_debate_court.h"

class GameFontSpriteManager;
class SaibanManager;
class StxTableSet;

class GameNonstopDebateCourt final : public NonstopDebateCourt {
 public:
  GameNonstopDebateCourt(SaibanManager& manager, GameFontSpriteManager& sprites, const StxTableSet& texts)
      : manager_(manager), sprites_(sprites), texts_(texts) {}

  void MoveStand(int32_t chara, float radius, float height, float duration) override;
  void ScheduleStandReturn(int32_t chara, float duration, float delay) override;
  void StartStandPerformance(int32_t n) override;
  void StartCamera(int32_t view, int32_t chara, int32_t pattern, int32_t blend) override;
  void SetSpeed(float factor) override;
  void StartFade(int32_t direction, float speed) override;
  int32_t IsFadeBusy() override;
  void ClearCrash() override;
  int32_t IsCrashReady() override;
  void StartCrash(int32_t pattern, float x, float y) override;
  void SetViewLook(int32_t view, int32_t type, const char* block) override;
  void SetStageVisible(int32_t visible) override;
  void Vibrate(const char* name) override;
  void Achieve(int32_t id) override;
  std::unique_ptr<BulletShot> MakeBulletShot() override;

 private:
  SaibanManager& manager_;
  GameFontSpriteManager& sprites_;
  const StxTableSet& texts_;
};
