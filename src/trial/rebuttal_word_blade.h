#pragma once
// WordBlade: the truth blade's text flying along the thrust line through the
// screen centre, from the cursor's side to the far edge, 100 pixels a frame,
// drawn as a font sprite on a band that opens as it goes. The showdown tests
// its last movement against the board and sets `hit` when the blade is
// stopped, which breaks the text. The font sprites and the text tables it
// draws with are handed in.
#include <cstdint>

class GameFontSpriteManager;
class StxTableSet;
class TrialHudLink;

class WordBlade {
 public:
  static constexpr float kReach = 1400.0f;
  static constexpr float kSpeed = 100.0f;
  static constexpr uint8_t kFont = 1, kStyle = 22;
  static constexpr int32_t kPriority = 400;
  static constexpr int32_t kWordCue = 30;

  WordBlade(GameFontSpriteManager& sprites, const StxTableSet& texts, TrialHudLink& hud)
      : sprites_(sprites), texts_(texts), hud_(hud) {}
  ~WordBlade() { Release(); }
  WordBlade(const WordBlade&) = delete;
  WordBlade& operator=(const WordBlade&) = delete;

  // A blade without a line in "Kotodama" is finished at once.
  void Start(float at_angle, int32_t id);
  void Update();
  // The whole thrust line, edge to edge (the perfect-hit test).
  void GetLine(float* a, float* b) const;
  void Release();

  // Fields, in the game's order.
  int32_t active = 0;
  int32_t finished = 0;
  float angle = 0.0f;
  int32_t hit = 0;
  float current[2] = {};
  float previous[2] = {};
  const char16_t* text = nullptr;
  int32_t bladeId = -1;
  uint8_t font = kFont;
  uint8_t style = kStyle;
  int32_t camera = -1;
  float distance = -kReach;
  float endDistance = kReach;
  float speed = kSpeed;
  int32_t sprite = -1;

 private:
  void _Place();

  GameFontSpriteManager& sprites_;
  const StxTableSet& texts_;
  TrialHudLink& hud_;
};
