#pragma once
// The argument battle's text sprites in the game: slots of the font sprite
// manager (none without one: every handle is -1). Logic thread only.
#include "trial_minigames/theory_arming_sprites.h"

class GameFontSpriteManager;

class GameTheoryArmingSprites final : public TheoryArmingSprites {
 public:
  explicit GameTheoryArmingSprites(GameFontSpriteManager* manager) : manager_(manager) {}

  int32_t Create(const char16_t* text, uint8_t style, uint8_t font, int32_t priority) override;
  void SetCharStyles(int32_t sprite, const uint8_t* styles, int32_t count) override;
  void Place(int32_t sprite, float x, float y, float rotation, float scale) override;
  void Place3d(int32_t sprite, const float (&position)[3], const float (&rotation)[3],
               const float (&scale)[3]) override;
  void SetSolid(int32_t sprite, float edge_scale, float depth) override;
  void SetAlpha(int32_t sprite, float alpha) override;
  void SetCharScale(int32_t sprite, float scale) override;
  void SetVisible(int32_t sprite, bool visible) override;
  void Break(int32_t sprite, int32_t priority, int32_t layer, float force, int32_t frames) override;
  void Release(int32_t sprite) override;

 private:
  GameFontSpriteManager* manager_;
};
