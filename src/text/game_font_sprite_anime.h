#pragma once
// Animates one font sprite once per logic frame: a whole-sprite motion of up
// to six constant-rate segments, an entrance and an exit effect from the
// catalogue below, a decaying shake, a continuous jitter, colour flashes, a
// fade-out that may release the slot, a timed colour-style substitution and
// one controller vibration. It writes the sprite through its posted setters
// (seen at the window thread's next frame), the colour-style substitution
// included, and writes the per-character alpha, highlight and offset arrays
// directly, posting the window thread one copy of them each frame it changes
// them. What it reads of the sprite's transform (the 3D switch, the angle)
// is the copy the window thread handed over.
//
// Effect kinds (the entrance and exit kinds of the setup map onto them):
//   1 fade in over 20 frames, 2 in at once;
//   3-6 turn in about z (from -180 / 180, with or without a shake after),
//   7-10 turn in about y / x, 11-14 grow from 0 / shrink from 6 times,
//   15 fly in along the first segment; 16-27 per character (fades, slides,
//   scalings, random directions, turns, type-writer with highlight);
//   28 the shake after an entrance;
//   29 fade out over 20 frames, 30 out at once, 31-36 turn out, 37-38 grow /
//   shrink out, 39 fly out along the current segment, 40-49 per character;
//   50 the shake before an exit.
// Whole-sprite turns, scalings and flights run t from 0 to 90 degrees at four
// times the time step; per-character effects start each character d frames
// after the one before (2 for English and French texts, else 4).
#include <atomic>
#include <cstdint>

class GameFontSprite;

struct FontAnimeSetup {
  float position[3] = {960.0f, 540.0f, 0.0f};
  float rotation[3] = {};  // degrees
  float scale[3] = {1.0f, 1.0f, 1.0f};
  float durations[6] = {};  // frames
  float position_rates[6][3] = {};  // per frame
  float rotation_rates[6][3] = {};  // degrees per frame
  float scale_rates[6][3] = {};     // per frame
  int32_t entrance = 0;
  int32_t exit = 0;
  int32_t total_duration = 180;  // frames
  int32_t start_delay = 0;       // frames
};

// The controller vibration an animation plays once. The input layer installs
// its pad motor manager here at start-up; with none installed nothing vibrates.
class GameFontSpritePadMotor {
 public:
  virtual ~GameFontSpritePadMotor() = default;
  virtual void Play(const char* pattern) = 0;
};
void SetGameFontSpritePadMotor(GameFontSpritePadMotor* motor);  // null: none

// Frames between two characters of a per-character effect in the current text language.
float GameFontSpriteCharDelay();

class GameFontSpriteAnime {
 public:
  static constexpr const char* kVibrationPattern = "Panic_Ogoe";

  GameFontSpriteAnime(int32_t slot, GameFontSprite* sprite);  // hides the sprite
  virtual ~GameFontSpriteAnime();
  GameFontSpriteAnime(const GameFontSpriteAnime&) = delete;
  GameFontSpriteAnime& operator=(const GameFontSpriteAnime&) = delete;

  void Setup(const FontAnimeSetup& setup);
  // Restarts the motion and the entrance; a sprite without text finishes at once.
  void Start();
  // A start asked for through the window thread (the loop restart): its next
  // frame marks it due, and the next Update starts before it steps. The
  // animation's fields stay the logic thread's.
  void PostStart();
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
  FontAnimeSetup setup;  // also the working durations and rates of the segments
  float position[3] = {}, rotation[3] = {}, scale[3] = {1, 1, 1};
  float position_add[3] = {}, rotation_add[3] = {}, scale_factor[3] = {1, 1, 1};  // the owner's
  int32_t segment = 0;
  float segment_rates[3][3] = {};  // the current segment's position, rotation and scale rates
  float elapsed = 0.0f, duration = 0.0f, delay_elapsed = 0.0f, start_delay = 0.0f;
  float shake_offset[3] = {}, shake_amplitude = 0.0f, shake_elapsed = 0.0f, shake_duration = 0.0f;
  float jitter_offset[3] = {}, jitter_amplitude = 0.0f;
  int32_t trail_drive = 0;
  float max_trail_step = 0.0f, trail_step = 0.0f;
  int32_t substitute = 0;
  uint8_t substitute_from[2] = {255, 255}, substitute_to[2] = {255, 255};
  int32_t entrance = 0, exit = 0;
  float effect_position[3] = {}, effect_rotation[3] = {}, effect_scale[3] = {};
  float effect_params[3][3] = {};  // a whole-sprite effect's full position, rotation and scale amounts
  float progress = 0.0f, bar_alpha = 0.0f;
  int32_t effect = 0, next_effect = 0, effect_started = 0;
  float effect_time = 0.0f, effect_duration = 0.0f;
  float effect_alpha = 0.0f;
  int32_t fade_out = 0;
  float fade_alpha = 1.0f;
  int32_t slot = 0;
  int32_t flash_kind = 0;
  float flash_output[4] = {}, flash_color[4] = {}, flash_time = 0.0f, flash_duration = 0.0f;
  int32_t vibrate = 0, vibrated = 0;

 private:
  void _LoadSegmentRates(int32_t index);
  void _Motion(float step);
  void _StartEntrance();
  void _StartExit();
  void _Finish();
  void _ReleaseSlot();
  void _RunEffect(float step);
  void _RunWholeSprite();
  void _RunPerCharacter();
  void _RunShakeEffect();
  void _Shake(float step);
  void _Substitute();
  void _Flash();
  void _PostToSprite();
  const float* _RandomDirections(int32_t count);
  void _FreeRandomDirections();

  float* random_directions_ = nullptr;  // (x, y) per character of the running effect
  int32_t random_count_ = 0;
  int32_t restart_posted_ = 0;  // one posted restart at a time
  std::atomic<int32_t> restart_due_{0};  // set by the posted restart
  void _TakeRestart();
};
