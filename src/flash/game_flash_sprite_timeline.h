#pragma once
// A sprite instance (movie clip): a timeline from the player's pool, placed by
// its parent's frame tags, playing its own frames in step with the main
// timeline and drawing its children with its parameters composed with its
// parent's. Screens address it by instance name and change it through the
// override setters, which set bits and fields of its own parameters.
#include <cstdint>

#include "flash/game_flash_timeline.h"

class Kt2Texture;

class GameFlashSpriteTimeline : public GameFlashTimeline {
 public:
  GameFlashSpriteTimeline(GameFlashTimelineHost* host, const GameFlashTimelineData* data);

  // Display flags, name and hash cleared, then the timeline reset; the
  // instance is free in its pool again.
  void Reset() override;
  void Update() override;
  void Draw(KtPassNode* node, const GameFlashDrawParams* params, float sort_key) override;
  void GetSize(float* size_xy, bool merge) override;
  void RestartText() override;
  void SetScrollFitOnly(int32_t value) override;
  // Own parameters composed with the parent's (null: the own ones alone).
  virtual void ComposeParams(GameFlashDrawParams* out, const GameFlashDrawParams* parent);
  // Blend and clip variants chosen by "_a_", "_m_" and "_ca_" name prefixes.
  virtual void ApplyNamePrefix(const char* name);

  // Takes over a free instance for a placement (matrix and colour may be null).
  void Place(GameFlashTimeline* parent, const GameFlashMatrix* matrix, const GameFlashColorTransform* color,
             bool has_clip_depth, const char* name);

  bool HasName(uint32_t hash) const { return name_ != nullptr && name_hash_ == hash; }
  const char* GetName() const { return name_; }
  uint32_t GetNameHash() const { return name_hash_; }
  uint32_t GetDisplayFlags() const { return display_flags_; }
  bool IsVisible() const { return (display_flags_ & 1u) != 0; }
  GameFlashSpriteTimeline* FindChild(uint32_t hash) const;
  GameFlashSpriteTimeline* FindChildByName(const char* name) const;

  // World values, walking from the root down to this sprite.
  void GetWorldPosition(float* xy) const;
  void GetWorldScale(float* xy) const;
  void GetWorldColor(float* rgba) const;
  float GetWorldAlpha() const;

  // Override setters.
  void SetVisible(bool visible);
  void SetColor(float r, float g, float b, float a);
  void SetAlpha(float a);
  void SetPosition(float x, float y);
  void SetPositionV(const float* xy) { SetPosition(xy[0], xy[1]); }
  void SetScale(float x, float y);
  void SetScaleV(const float* xy) { SetScale(xy[0], xy[1]); }
  void SetRotation(float radians);
  void SetTexture(Kt2Texture* texture);
  void SetTextureRef(Kt2Texture* texture) { SetTexture(texture); }
  void SetTextureIndex(int32_t index);  // the player's texture entry
  void SetTextureSource(int32_t kind, int32_t index);
  void SetTexCoords(float u0, float v0, float u1, float v1);
  void SetBlendType(int32_t type);  // 0-3; others change nothing
  void SetWriteAlpha(bool on);
  void SetGrayScale(bool on);
  void SetFilterFlag(bool on);

 private:
  uint32_t display_flags_ = 0;  // bit 0 visible
  const char* name_ = nullptr;
  uint32_t name_hash_ = 0;
};
