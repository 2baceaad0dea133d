#pragma once
// The game's statement sprites: font sprites of the style "Speak" in the
// font-sprite manager, with their animations. What the font sprites cannot
// draw yet (character spacing, the sprite flags, the second style, corner,
// outline and glow colours, the pulse, the sway, plates) is kept per handle
// for the drawing to take up; the rest goes to the sprite and its animation.
// Logic thread, like the animations.
#include <cstdint>
#include <vector>

#include "trial/debate_statement_sprites.h"

class GameFontSprite;
class GameFontSpriteAnime;
class GameFontSpriteManager;

class FontStatementSprites final : public DebateStatementSprites {
 public:
  static constexpr int32_t kHandles = 200;
  static constexpr int32_t kBreakPriority = 410;
  static constexpr const char* kStyleName = "Speak";

  // What a handle keeps beside its sprite.
  struct Kept {
    DebateSpriteLook look;
    float pulse = 0.0f;
    float sway = 0.0f;
    int32_t shout = 0;
    int32_t loop_mode = 0;
    float anime_scale[2] = {1.0f, 1.0f};
    float follow_scale = 1.0f;
    const PackageIndex* plate = nullptr;
    float plate_scale = 0.0f, plate_second_size = 0.0f;
    // The characters broken so far (a break counts once, whatever the alphas do after).
    std::vector<bool> broken;
    // The characters' tags as the logic thread set them: the sprite's own
    // colour styles change on the window thread.
    std::vector<uint8_t> tags;
  };

  explicit FontStatementSprites(GameFontSpriteManager& manager) : manager_(manager) {}

  int32_t Create(const DebateStatementText& text) override;
  void Release(int32_t sprite) override;
  void Apply(int32_t sprite, const DebateSpriteLook& look) override;
  void StartAnime(int32_t sprite, const DebateSpriteAnime& anime) override;
  void SetPlaySpeed(int32_t sprite, float speed) override;
  void SetPulse(int32_t sprite, float value) override;
  void SetAnimeScale(int32_t sprite, float x, float y) override;
  void SetTransform(int32_t sprite, const DebateTextTransform& transform) override;
  void ColorFlash(int32_t sprite, int32_t kind, const float* rgba, int32_t frames) override;
  void StopAnime(int32_t sprite) override;
  int32_t IsAnimeEnded(int32_t sprite) override;
  float GetStopValue(int32_t sprite) override;
  DebateAnimeState GetAnimeState(int32_t sprite) override;
  float GetAlpha(int32_t sprite) override;
  int32_t GetCharCount(int32_t sprite) override;
  uint8_t GetTag(int32_t sprite, int32_t character) override;
  void SetTag(int32_t sprite, int32_t character, uint8_t tag, uint8_t second) override;
  void RemapTag(int32_t sprite, uint8_t from, uint8_t to) override;
  bool GetCharPosition(int32_t sprite, int32_t character, float* out) override;
  bool GetCentre(int32_t sprite, float* out) override;
  bool HitSegment(int32_t sprite, const float* from, const float* to, DebateHit* out) override;
  bool HitPoint(int32_t sprite, const float* point, DebateHit* out) override;
  float HitNearest(int32_t sprite, const float* point, float range, DebateHit* out) override;
  void BreakChar(int32_t sprite, int32_t character, int32_t camera, const float* point, float force, int32_t frames,
                 int32_t flag) override;
  void BreakText(int32_t sprite, int32_t camera, const float* point, float force, int32_t frames,
                 int32_t flag) override;
  void AttachPlate(int32_t sprite, const PackageIndex* plate, float scale, float second_size) override;

  const Kept* GetKept(int32_t sprite) const { return _Valid(sprite) ? &kept_[sprite] : nullptr; }

 private:
  static bool _Valid(int32_t sprite) { return sprite >= 0 && sprite < kHandles; }
  GameFontSprite* _Sprite(int32_t sprite) const;
  GameFontSpriteAnime* _Anime(int32_t sprite) const;
  bool _HasChar(int32_t sprite, int32_t character) const;
  void _PostScale(int32_t sprite);

  GameFontSpriteManager& manager_;
  Kept kept_[kHandles];
};
