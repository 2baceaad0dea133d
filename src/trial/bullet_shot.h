#pragma once
// BulletShot: the name of a fired truth bullet flying as a text band from
// where it was fired to the right edge of the screen. The nonstop debate owns
// one, fires it and steps it once per logic frame until it has ended; while
// its owner sets `crumbling`, the characters the band reaches break off.
// The font sprites and the text tables it draws with are handed in.
//
// Logic thread only.
#include <cstdint>

class GameFontSpriteManager;
class StxTableSet;

class BulletShot {
 public:
  enum Kind : int32_t { kTruth = 0, kLie = 1 };
  static constexpr int32_t kLieIdBase = 1000;  // lie bullets are numbered from here
  static constexpr uint8_t kTruthStyle = 22, kLieStyle = 23;
  static constexpr int32_t kPriority = 400;
  static constexpr float kScreenRight = 1920.0f;

  BulletShot(GameFontSpriteManager& sprites, const StxTableSet& texts) : sprites_(sprites), texts_(texts) {}
  ~BulletShot() { Release(); }
  BulletShot(const BulletShot&) = delete;
  BulletShot& operator=(const BulletShot&) = delete;

  // Starts a shot from the point (the old sprite goes). Without a name for
  // the bullet the shot ends at once.
  void Fire(const float start[2], int32_t kind, int32_t bullet_id);
  // One frame while flying: the band runs out, the reached characters break
  // off while crumbling, and the shot ends once the band is used up and the
  // sprite is idle.
  void Update();
  // Releases the sprite if there is one.
  void Release();

  int32_t kind = kTruth;
  int32_t active = 0;
  int32_t ended = 0;
  int32_t arrived = 0;
  float x = 0.0f, y = 0.0f;
  int32_t crumbling = 0;
  int32_t crumbled = -1;  // the last character broken off
  const char16_t* text = nullptr;
  int32_t bulletId = -1;  // its line of the text table
  uint8_t font = 0;
  uint8_t style = 0;
  int32_t camera = -1;
  float remaining = 0.0f;  // band length still to travel
  float speed = 1.0f;
  int32_t sprite = -1;

 private:
  bool _IsSpriteBusy() const;

  GameFontSpriteManager& sprites_;
  const StxTableSet& texts_;
};
