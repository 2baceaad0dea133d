#pragma once
// A sprite's own motion: linear motion with an optional growing fall, shake
// and jitter, an edge glint for tumbling shards and a fade-out at the end.
// Stepped once per logic frame by GameSpriteManager::UpdateAnimes; it changes
// its sprite only through the sprite's posted setters.
#include <cstdint>

class GameSprite;

struct GameSpriteAnimeParams {
  float position[3] = {960.0f, 540.0f, 0.0f};
  float velocity[3] = {};
  float rotation[3] = {};  // degrees
  float rotation_velocity[3] = {};
  float scale[3] = {1.0f, 1.0f, 1.0f};
  float scale_velocity[3] = {};
  float start_fade = 1.0f;
  float fade_speed = 0.0f;
  int32_t duration = 180;  // frames; 0 never moves and never ends
};

class GameSpriteAnime {
 public:
  GameSpriteAnime(GameSprite* sprite, int32_t slot) : sprite(sprite), slot(slot) {}
  virtual ~GameSpriteAnime() = default;
  GameSpriteAnime(const GameSpriteAnime&) = delete;
  GameSpriteAnime& operator=(const GameSpriteAnime&) = delete;

  void Setup(const GameSpriteAnimeParams* params);  // null ignored
  void Start();
  void StartShake();
  void SetJitter(bool on);
  void Update();

  // Glint strength of one angle in [0, 360): 1 edge-on (90, 270), 0 far from it.
  static float Glint(float degrees);

  GameSprite* sprite;
  int32_t active = 0;
  int32_t paused = 0;
  int32_t loop = 0;
  int32_t running = 0, done = 0;
  int32_t release_when_done = 0;
  float time_step = 1.0f;
  int32_t gravity = 0;
  int32_t edge_glint = 0;
  GameSpriteAnimeParams start;
  float position[3] = {}, velocity[3] = {}, rotation[3] = {}, rotation_velocity[3] = {};
  float scale[3] = {1.0f, 1.0f, 1.0f}, scale_velocity[3] = {};
  float fade = 1.0f, fade_speed = 0.0f, elapsed = 0.0f;
  int32_t duration = 180;
  float shake_offset[3] = {}, shake_amplitude = 0.0f, shake_time = 0.0f, shake_duration = 0.0f;
  float jitter_offset[3] = {}, jitter_amplitude = 0.0f;
  int32_t fade_out_when_done = 0, fading_out = 0;
  float fade_out_alpha = 1.0f, fade_out_step = 0.05f;
  int32_t slot;

 private:
  void _LoadStart();
  bool _Is3D() const;
  // The motion step; false when the slot was released and the update stops.
  bool _Move();
};
