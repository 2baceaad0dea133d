#pragma once
// Animates one font sprite once per logic frame: a whole-sprite motion of up
// to six constant-rate segments, an entrance and an exit effect, a fade-out
// that may release the slot. It writes the sprite through its posted setters
// (visible at the window thread's next frame) and writes the per-character
// alpha array directly.
//
// Effects so far: entrance 0 (fade in over 20 frames), 1 (at once), 16 (per
// character, fast fade); exit 0 (fade out over 20 frames) and every other
// exit kind as 1 (at once). Other kinds behave as 1. Besides: a decaying
// shake, a continuous jitter and colour flashes (pulse, blink, fade in/out).
#include <cstdint>

class GameFontSprite;

struct FontAnimeSetup {
  float position[3] = {960.0f, 540.0f, 0.0f};
  float rotation[3] = {};
  float scale[3] = {1.0f, 1.0f, 1.0f};
  float durations[6] = {};
  float position_rates[6][3] = {};
  float rotation_rates[6][3] = {};
  float scale_rates[6][3] = {};
  int32_t entrance = 0;
  int32_t exit = 0;
  int32_t total_duration = 180;
  int32_t start_delay = 0;
};

class GameFontSpriteAnime {
 public:
  GameFontSpriteAnime(int32_t slot, GameFontSprite* sprite);  // hides the sprite
  virtual ~GameFontSpriteAnime() = default;

  void Setup(const FontAnimeSetup& setup);
  void Start();
  void Update();
  void StartShake();
  void SetJitter(int32_t kind);  // 1, 2, 3: amplitude 2.5, 5, 10; else off
  void StartColorFlash(int32_t kind, const float* color, float frames);  // 1 pulse, 2 blink, 3 fade in, 4 fade out
  int32_t IsFlashIdle() const { return flash_kind == 0 ? 1 : 0; }
  int32_t IsEffectRunning() const { return effect != 0 && effect != 28 && effect != 50; }
  int32_t IsDelayOver() const { return delay_elapsed >= start_delay ? 1 : 0; }

  GameFontSprite* sprite = nullptr;
  int32_t playing = 0, paused = 0, stopped = 0, loop = 0, started = 0, finished = 0, release_when_finished = 0;
  float time_step = 1.0f;
  FontAnimeSetup setup;
  float position[3] = {}, rotation[3] = {}, scale[3] = {1, 1, 1};
  float position_add[3] = {}, rotation_add[3] = {}, scale_factor[3] = {1, 1, 1};
  int32_t segment = 0;
  float elapsed = 0.0f, duration = 0.0f, delay_elapsed = 0.0f, start_delay = 0.0f;
  float progress = 0.0f, bar_alpha = 0.0f;
  int32_t effect = 0, effect_started = 0;
  float effect_time = 0.0f, effect_alpha = 0.0f;
  int32_t fade_out = 0;
  float fade_alpha = 1.0f;
  int32_t slot = 0;
  float shake_offset[3] = {}, shake_amplitude = 0.0f, shake_elapsed = 0.0f, shake_duration = 0.0f;
  float jitter_offset[3] = {}, jitter_amplitude = 0.0f;
  int32_t flash_kind = 0;
  float flash_output[4] = {}, flash_color[4] = {}, flash_time = 0.0f, flash_duration = 0.0f;

 private:
  void _Motion(float step);
  void _RunEffect(float step);
  void _StartExit();
  void _Finish();
  void _Shake(float step);
  void _Flash();
};
