#pragma once
// Per-name overrides: a change a screen makes to a sprite by instance name is
// also written into a record for that name, and every sprite placed later under
// the name gets it again (the flash data places, removes and re-places sprites
// while it plays).
#include <cstdint>

#include "flash/game_flash_draw_params.h"

class GameFlashTimelineHost;
class Kt2Texture;

class GameFlashSpriteTimelineLabel {
 public:
  GameFlashSpriteTimelineLabel(GameFlashTimelineHost* host, uint32_t key);
  ~GameFlashSpriteTimelineLabel();
  GameFlashSpriteTimelineLabel(const GameFlashSpriteTimelineLabel&) = delete;
  GameFlashSpriteTimelineLabel& operator=(const GameFlashSpriteTimelineLabel&) = delete;

  uint32_t GetKey() const { return key_; }
  uint32_t GetVisibilityWord() const { return visibility_; }
  const GameFlashDrawParams& GetParams() const { return params_; }
  bool GetRestartText() const { return restart_text_ != 0; }
  void ClearRestartText() { restart_text_ = 0; }
  int32_t GetScrollValue() const { return scroll_value_; }

  // The same meaning as on a placed sprite.
  void SetVisible(bool visible);
  void SetColor(float r, float g, float b, float a);
  void SetAlpha(float a);
  void SetPosition(float x, float y);
  void SetScale(float x, float y);
  void SetRotation(float radians);
  void SetTexture(Kt2Texture* texture);
  void SetTextureIndex(int32_t index);
  void SetTextureSource(int32_t kind, int32_t index);
  void SetTexCoords(float u0, float v0, float u1, float v1);
  void SetBlendType(int32_t type);
  void SetWriteAlpha(bool on);
  void SetGrayScale(bool on);
  void SetFilterFlag(bool on);
  void RestartText() { restart_text_ = 1; }  // applies to the next placement only
  void SetScrollFitOnly(int32_t value) { scroll_value_ = value; }

 private:
  GameFlashTimelineHost* host_;
  uint32_t visibility_ = 1;
  uint32_t key_;
  GameFlashDrawParams params_;
  int32_t restart_text_ = 0;
  int32_t scroll_value_ = 0;
};

// The player's override table: a fixed number of records, made on demand.
class GameFlashSpriteLabel {
 public:
  explicit GameFlashSpriteLabel(GameFlashTimelineHost* host) : host_(host) {}
  ~GameFlashSpriteLabel();
  GameFlashSpriteLabel(const GameFlashSpriteLabel&) = delete;
  GameFlashSpriteLabel& operator=(const GameFlashSpriteLabel&) = delete;

  // Once; a capacity <= 0 or a second call does nothing.
  void Reserve(int32_t capacity);
  GameFlashSpriteTimelineLabel* Find(uint32_t key) const;
  // Made with defaults in the first free entry when missing; null when the
  // table was never reserved or is full.
  GameFlashSpriteTimelineLabel* FindOrCreate(uint32_t key);
  int32_t GetCapacity() const { return capacity_; }

 private:
  GameFlashTimelineHost* host_;
  GameFlashSpriteTimelineLabel** records_ = nullptr;
  int32_t capacity_ = 0;
};
