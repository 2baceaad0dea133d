#include "text/game_font_sprite_anime.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "kernel/random.h"
#include "kernel/window_post_batch.h"
#include "tables/resident_services.h"
#include "text/game_font_sprite.h"
#include "text/game_font_sprite_manager.h"
#include "text/game_font_sprite_math.h"

namespace {

using font_sprite_math::PolarX;
using font_sprite_math::PolarY;
using font_sprite_math::Rad;

std::atomic<GameFontSpritePadMotor*> g_pad_motor{nullptr};

constexpr float kTurnEnd = 90.0f;  // whole-sprite effects: t in degrees
constexpr float kShakeFrames = 20.0f;

// Entrance kind -> effect; 0: no entrance effect.
int32_t EntranceEffect(int32_t kind) {
  static constexpr int32_t kMap[15] = {1, 2, 3, 4, 5, 6, 11, 12, 13, 14, 15, 7, 8, 9, 10};
  if (kind >= 0 && kind <= 14) return kMap[kind];
  if (kind >= 15 && kind <= 26) return kind + 1;
  return 0;
}

// Exit kind -> effect and the effect after the shake; effect 0: finished at once.
void ExitEffect(int32_t kind, int32_t* effect, int32_t* next) {
  *next = 0;
  switch (kind) {
    case 0: *effect = 29; return;
    case 2: *effect = 50; *next = 31; return;
    case 3: *effect = 31; return;
    case 4: *effect = 50; *next = 32; return;
    case 5: *effect = 32; return;
    case 6: *effect = 50; *next = 37; return;
    case 7: *effect = 37; return;
    case 8: *effect = 50; *next = 38; return;
    case 9: *effect = 38; return;
    case 10: *effect = 39; return;
    case 11: *effect = 33; return;
    case 12: *effect = 34; return;
    case 13: *effect = 35; return;
    case 14: *effect = 36; return;
    default: break;
  }
  if (kind >= 15 && kind <= 24) {
    *effect = kind + 25;
  } else {
    *effect = kind > 26 ? 0 : 30;
  }
}

float SinDeg(float degrees) { return std::sin(Rad(degrees)); }

// Whole values 0-255 of a character's ramp.
uint8_t Ramp(float v) { return uint8_t(int32_t(std::clamp(v, 0.0f, 255.0f))); }

bool IsWholeSpriteIn(int32_t e) { return e >= 3 && e <= 15; }
bool IsWholeSpriteOut(int32_t e) { return e >= 31 && e <= 39; }
bool IsPerCharacterIn(int32_t e) { return e >= 16 && e <= 27; }
bool IsPerCharacterOut(int32_t e) { return e >= 40 && e <= 49; }

}  // namespace

void SetGameFontSpritePadMotor(GameFontSpritePadMotor* motor) { g_pad_motor.store(motor); }

float GameFontSpriteCharDelay() {
  const int32_t language = ResidentTextLanguageIndex();
  return (language == kResidentLanguageEnglish || language == kResidentLanguageFrench) ? 2.0f : 4.0f;
}

GameFontSpriteAnime::GameFontSpriteAnime(int32_t slot_number, GameFontSprite* target)
    : sprite(target), slot(slot_number) {
  if (sprite != nullptr) sprite->SetVisible(0);
}

GameFontSpriteAnime::~GameFontSpriteAnime() { _FreeRandomDirections(); }

void GameFontSpriteAnime::_LoadSegmentRates(int32_t index) {
  for (int32_t k = 0; k < 3; ++k) {
    segment_rates[0][k] = setup.position_rates[index][k];
    segment_rates[1][k] = setup.rotation_rates[index][k];
    segment_rates[2][k] = setup.scale_rates[index][k];
  }
}

void GameFontSpriteAnime::Setup(const FontAnimeSetup& block) {
  if (&block != &setup) setup = block;
  for (int32_t k = 0; k < 3; ++k) {
    position[k] = setup.position[k];
    rotation[k] = setup.rotation[k];
    scale[k] = setup.scale[k];
  }
  segment = 0;
  _LoadSegmentRates(0);
  entrance = setup.entrance;
  exit = setup.exit;
  duration = float(setup.total_duration);
  start_delay = float(setup.start_delay);
}

void GameFontSpriteAnime::Start() {
  Setup(setup);
  started = 1;
  finished = 0;
  elapsed = 0.0f;
  vibrated = 0;
  delay_elapsed = -1.0f;
  restart_posted_ = 0;
  if (sprite == nullptr || sprite->text == nullptr) {
    finished = 1;
    return;
  }
  _StartEntrance();
}

void GameFontSpriteAnime::PostStart() {
  GameFontSpriteAnime* self = this;
  KtWindowPostBatch::Post(
      [](void* payload) { (*static_cast<GameFontSpriteAnime**>(payload))->restart_due_.store(1); }, &self,
      sizeof(self));
}

void GameFontSpriteAnime::_TakeRestart() {
  if (restart_due_.exchange(0) != 0) Start();
}

void GameFontSpriteAnime::_StartEntrance() {
  sprite->SetCharAlpha(255);
  sprite->ResetCharOffsets();
  effect_alpha = 0.0f;
  for (int32_t k = 0; k < 3; ++k) effect_position[k] = effect_rotation[k] = effect_scale[k] = 0.0f;
  _FreeRandomDirections();
  effect = EntranceEffect(entrance);
  next_effect = 0;
  effect_started = 0;
  effect_time = 0.0f;
}

void GameFontSpriteAnime::_StartExit() {
  ExitEffect(exit, &effect, &next_effect);
  effect_started = 0;
  effect_time = 0.0f;
  if (effect == 0) finished = 1;
}

void GameFontSpriteAnime::_Finish() {
  finished = 1;
  effect = 0;
  _FreeRandomDirections();
}

void GameFontSpriteAnime::_ReleaseSlot() {
  if (GameFontSpriteManager* manager = GameFontSpriteManager::GetInstance()) manager->Release(slot);
}

// ------------------------------------------------------------------- motion

void GameFontSpriteAnime::_Motion(float step) {
  // The segments the interval [elapsed, elapsed + step) touches (at most two),
  // each with the part of the step inside it.
  struct Piece {
    int32_t index;
    float overlap;
  } pieces[2];
  int32_t found = 0;
  float sum = 0.0f;
  for (int32_t i = 0; i < 6 && found < 2; ++i) {
    const float d = setup.durations[i];
    if (i > 0 && !(d > 0.0f)) continue;
    const float lo = std::max(sum, elapsed), hi = std::min(sum + d, elapsed + step);
    sum += d;
    if (hi > lo) pieces[found++] = {i, hi - lo};
  }
  if (found == 0) pieces[found++] = {0, step};
  // Past the last segment the motion goes on at the current segment's rates.
  for (int32_t p = 0; p < found; ++p) {
    if (pieces[p].index > segment) {
      segment = pieces[p].index;
      _LoadSegmentRates(segment);
    }
    for (int32_t k = 0; k < 3; ++k) {
      position[k] += segment_rates[0][k] * pieces[p].overlap;
      rotation[k] += segment_rates[1][k] * pieces[p].overlap;
      scale[k] += segment_rates[2][k] * pieces[p].overlap;
    }
  }
  elapsed += step;
  if (elapsed < duration) {
    bar_alpha = elapsed / duration;
    progress = 100.0f * elapsed / duration;
  }
  if (trail_drive != 0) trail_step = std::min(elapsed / duration * max_trail_step, max_trail_step);
}

// ------------------------------------------------------------------ effects

void GameFontSpriteAnime::_RunEffect(float step) {
  if (effect == 0) return;
  const bool first = effect_started == 0;
  if (first) {
    effect_started = 1;
    effect_time = 0.0f;
  }
  if (IsWholeSpriteIn(effect) || IsWholeSpriteOut(effect)) {
    if (!first) effect_time += 4.0f * step;
    _RunWholeSprite();
    return;
  }
  if (IsPerCharacterIn(effect) || IsPerCharacterOut(effect)) {
    if (!first) {
      const int32_t language = ResidentTextLanguageIndex();
      const bool latin = language == kResidentLanguageEnglish || language == kResidentLanguageFrench;
      effect_time += (effect == 16 && latin) ? 1.5f * step : step;
    }
    _RunPerCharacter();
    return;
  }
  if (!first) effect_time += step;
  const float t = effect_time;
  switch (effect) {
    case 1:
      effect_alpha = std::min(1.0f, t / 20.0f);
      if (t >= 20.0f) effect = 0;
      break;
    case 2:
      effect_alpha = 1.0f;
      effect = 0;
      break;
    case 28:
    case 50:
      _RunShakeEffect();
      break;
    case 29:
      progress = 100.0f;
      effect_alpha = bar_alpha = std::max(0.0f, 1.0f - t / 20.0f);
      if (t >= 20.0f) _Finish();
      break;
    default:  // 30 and anything unknown: out at once
      progress = 100.0f;
      bar_alpha = effect_alpha = 0.0f;
      _Finish();
      break;
  }
}

void GameFontSpriteAnime::_RunShakeEffect() {
  const float t = effect_time;
  if (t >= kShakeFrames) {
    for (float& v : effect_position) v = 0.0f;
    if (effect == 50) {
      effect = next_effect;
      next_effect = 0;
      effect_started = 0;
      if (effect == 0) _Finish();
    } else {
      effect = 0;
    }
    return;
  }
  const bool in_3d = sprite->GetDrawnPlacement().draw_3d != 0;
  const float amplitude = in_3d ? 0.2f * std::max(scale[0], scale[1]) : 20.0f;
  const float r = amplitude * (kShakeFrames - t) / kShakeFrames;
  for (float& v : effect_position) v = RandomFloatRange(-r, r);
}

void GameFontSpriteAnime::_RunWholeSprite() {
  const bool in = IsWholeSpriteIn(effect);
  if (effect_started == 1) {
    // The full amounts: the entrance starts from them, the exit ends at them.
    for (auto& group : effect_params) {
      for (float& v : group) v = 0.0f;
    }
    const float mirror = sprite->GetDrawnPlacement().draw_3d != 0 ? -1.0f : 1.0f;
    float* p = effect_params[0];
    float* r = effect_params[1];
    float* s = effect_params[2];
    switch (effect) {
      case 3: case 4: r[2] = -180.0f * mirror; break;
      case 5: case 6: r[2] = 180.0f * mirror; break;
      case 7: r[1] = -70.0f; break;
      case 8: r[1] = 70.0f; break;
      case 9: r[0] = -70.0f; break;
      case 10: r[0] = 70.0f; break;
      case 11: case 12: case 38: s[0] = -scale[0]; s[1] = -scale[1]; break;
      case 13: case 14: s[0] = s[1] = 5.0f * std::max(scale[0], scale[1]); break;
      case 15:
        for (int32_t k = 0; k < 3; ++k) p[k] = -500.0f * setup.position_rates[0][k];
        break;
      case 31: r[2] = 180.0f * mirror; break;
      case 32: r[2] = -180.0f; break;
      case 33: r[1] = 70.0f; break;
      case 34: r[1] = -70.0f; break;
      case 35: r[0] = 70.0f; break;
      case 36: r[0] = -70.0f; break;
      case 37: s[0] = s[1] = 5.0f; break;
      case 39:
        for (int32_t k = 0; k < 3; ++k) p[k] = 500.0f * segment_rates[0][k];
        break;
      default: break;
    }
    effect_started = 2;  // amounts taken
  }
  const float t = std::min(effect_time, kTurnEnd);
  const bool done = effect_time >= kTurnEnd;
  // The share of the full amounts: from 1 down to 0 coming in, 0 up to 1 going out.
  const float g = in ? (done ? 0.0f : SinDeg(kTurnEnd - t)) : (done ? 1.0f : SinDeg(t));
  for (int32_t k = 0; k < 3; ++k) {
    effect_position[k] = effect_params[0][k] * g;
    effect_rotation[k] = effect_params[1][k] * g;
    effect_scale[k] = effect_params[2][k] * g;
  }
  if (in) {
    effect_alpha = t < 45.0f ? t / 45.0f : 1.0f;
    if (done) {
      const bool shake_after = effect == 3 || effect == 5 || effect == 11 || effect == 13;
      effect = shake_after ? 28 : 0;
      effect_started = 0;
    }
  } else {
    effect_alpha = t < 45.0f ? 1.0f : 1.0f - (t - 45.0f) / 45.0f;
    bar_alpha = effect_alpha;
    progress = 100.0f;
    if (done) _Finish();
  }
}

const float* GameFontSpriteAnime::_RandomDirections(int32_t count) {
  if (random_directions_ == nullptr || random_count_ != count) {
    _FreeRandomDirections();
    if (count <= 0) return nullptr;
    random_directions_ = new float[size_t(count) * 2];
    random_count_ = count;
    for (int32_t i = 0; i < count; ++i) {
      const float angle = RandomFloatRange(0.0f, 360.0f);
      random_directions_[i * 2 + 0] = PolarX(120.0f, angle);
      random_directions_[i * 2 + 1] = PolarY(120.0f, angle);
    }
  }
  return random_directions_;
}

void GameFontSpriteAnime::_FreeRandomDirections() {
  delete[] random_directions_;
  random_directions_ = nullptr;
  random_count_ = 0;
}

void GameFontSpriteAnime::_RunPerCharacter() {
  GameFontSprite& s = *sprite;
  const int32_t n = s.text_length;
  if (n <= 0 || s.char_alphas == nullptr || s.offsets == nullptr || s.highlights == nullptr) {
    if (IsPerCharacterOut(effect)) {
      _Finish();
    } else {
      effect = 0;
    }
    return;
  }
  const bool in = IsPerCharacterIn(effect);
  if (effect_started == 1) {
    effect_alpha = 1.0f;
    effect_started = 2;
  }
  const float t = effect_time;
  const float d = GameFontSpriteCharDelay();
  // The window thread owns the sprite's transform: the copy it handed over.
  const FontSpritePlacement placed = s.GetDrawnPlacement();
  const bool in_3d = placed.draw_3d != 0;
  const float rz = placed.rotation[2];
  // The text may have been replaced since the directions were drawn: one per unit of the current text.
  const float* random = (effect == 23 || effect == 47) ? _RandomDirections(n) : nullptr;
  bool last_done = false;
  for (int32_t i = 0; i < n; ++i) {
    const float u = t - d * float(i);
    const uint8_t slow = Ramp(u * 20.0f), fast = Ramp(u * 255.0f);
    const float k = std::clamp(u * 4.0f, 0.0f, 90.0f);
    // Entrances move from the full offset (1) to none (0); exits the other way.
    const float f = in ? (k >= 90.0f ? 0.0f : 1.0f - SinDeg(k)) : (k >= 90.0f ? 1.0f : SinDeg(k));
    FontCharOffset& o = s.offsets[i];
    const uint8_t value = (effect == 17 || effect == 27 || effect == 41) ? fast : slow;
    switch (effect) {
      case 18: o.dx = 120.0f * f; break;
      case 42: o.dx = -120.0f * f; break;
      case 19: case 44:  // down the screen
        if (in_3d) {
          o.dx = PolarX(-240.0f, rz) * f;
          o.dy = PolarY(-240.0f, rz) * f;
        } else {
          o.dy = 240.0f * f;
        }
        break;
      case 20: case 43:  // up the screen
        if (in_3d) {
          o.dx = PolarX(240.0f, rz) * f;
          o.dy = PolarY(240.0f, rz) * f;
        } else {
          o.dy = -240.0f * f;
        }
        break;
      case 21: case 46: o.scale = 1.0f - f; break;
      case 22: case 45: o.scale = 1.0f + f; break;
      case 23: case 47:
        o.dx = random[i * 2 + 0] * f;
        o.dy = random[i * 2 + 1] * f;
        break;
      case 24: case 49: o.rotation = -180.0f * f; break;
      case 25: case 48: o.rotation = 180.0f * f; break;
      default: break;
    }
    bool done = false;
    if (effect == 26) {  // type-writer: each character shows highlighted for d frames
      const float v = std::min(std::trunc(u), d);
      s.char_alphas[i] = v > 0.0f ? 255 : 0;
      s.highlights[i] = (v > 0.0f && v < d) ? 1 : 0;
      done = v == d;
    } else if (in) {
      s.char_alphas[i] = value;
      if (effect == 27) s.highlights[i] = 1;
      done = value == 255 && (effect <= 17 || effect == 27 || f == 0.0f);
    } else {
      if (s.char_alphas[i] != 0) s.char_alphas[i] = uint8_t(255 - value);  // hidden characters stay hidden
      done = value == 255;
    }
    if (i == n - 1) last_done = done;
  }
  // The layout reads the window thread's copy: this frame's result goes in one post.
  s.PostCharState();
  if (!in) {
    // The progress line runs out with the characters. A one-unit text has no
    // units to count for the fast exit: count one rather than divide by zero.
    const int32_t count = std::max(1, effect == 41 ? n - 1 : n);
    progress = std::min(200.0f, 100.0f + t * 100.0f / (float(count) * d));
    bar_alpha = (200.0f - progress) / 100.0f;
  }
  if (last_done) {
    if (effect == 27) s.SetCharHighlight(0);
    if (in) {
      effect = 0;
      _FreeRandomDirections();
    } else {
      _Finish();
    }
  }
}

// ------------------------------------------------------- shake, jitter, flash

void GameFontSpriteAnime::StartShake() {
  shake_elapsed = 0.0f;
  shake_duration = 30.0f;
  shake_amplitude = (sprite != nullptr && sprite->GetDrawnPlacement().draw_3d != 0) ? 0.1f : 10.0f;
}

void GameFontSpriteAnime::SetJitter(int32_t kind) {
  static constexpr float kAmplitudes[3] = {2.5f, 5.0f, 10.0f};
  if (kind >= 1 && kind <= 3) {
    jitter_amplitude = kAmplitudes[kind - 1];
    return;
  }
  jitter_amplitude = 0.0f;
  for (float& v : jitter_offset) v = 0.0f;
}

void GameFontSpriteAnime::StartColorFlash(int32_t kind, const float* color, float frames) {
  if (color == nullptr) return;
  flash_kind = kind;
  for (int32_t k = 0; k < 4; ++k) {
    flash_output[k] = 0.0f;
    flash_color[k] = color[k];
  }
  flash_duration = frames;
  flash_time = 0.0f;
}

void GameFontSpriteAnime::_Shake(float step) {
  if (shake_duration != 0.0f && shake_amplitude != 0.0f) {
    const float a = (shake_duration - shake_elapsed) / shake_duration * shake_amplitude;
    for (float& v : shake_offset) v = RandomFloatRange(-a, a);
    shake_elapsed += step;
    if (shake_elapsed >= shake_duration) {
      for (float& v : shake_offset) v = 0.0f;
      shake_duration = 0.0f;
    }
  }
  if (jitter_amplitude != 0.0f) {
    const bool in_3d = sprite != nullptr && sprite->GetDrawnPlacement().draw_3d != 0;
    const float x = jitter_amplitude * (in_3d ? 0.01f : 1.0f);
    for (float& v : jitter_offset) v = RandomFloatRange(-x, x);
  }
}

void GameFontSpriteAnime::_Flash() {
  if (flash_kind == 0 || paused != 0) return;
  const float total = flash_duration;
  flash_time = std::min(flash_time + 1.0f, total);
  const float t = flash_time;
  float f = 0.0f;
  switch (flash_kind) {
    case 1: f = t < total / 2 ? t / (total / 2) : 1.0f - (t - total / 2) / (total / 2); break;
    case 2: f = (int32_t(t) % 8) < 4 ? 1.0f : 0.0f; break;
    case 3: f = total > 0.0f ? t / total : 1.0f; break;
    case 4: f = total > 0.0f ? 1.0f - t / total : 0.0f; break;
    default: break;
  }
  for (int32_t k = 0; k < 4; ++k) flash_output[k] = f * flash_color[k];
  if (t >= total) {
    if (flash_kind != 3) {
      for (float& v : flash_output) v = 0.0f;
    }
    flash_kind = 0;
  }
}

void GameFontSpriteAnime::_Substitute() {
  GameFontSprite& s = *sprite;
  if (s.color_styles == nullptr || s.text_length <= 0) return;
  const float share = float(s.text_length) * elapsed / std::max(duration - 60.0f, 1.0f);
  const int32_t n = int32_t(std::clamp(share, 0.0f, float(s.text_length)));
  // The window thread builds the glyphs from the styles: they change with its frame.
  if (n > 0) s.ReplaceColorStyleBefore(n, substitute_from, substitute_to);
}

// ---------------------------------------------------------------- the frame

void GameFontSpriteAnime::Update() {
  if (playing == 0 || sprite == nullptr) return;
  _TakeRestart();
  const bool held = paused != 0 || stopped != 0 || started == 0 || (finished != 0 && loop == 0);
  if (delay_elapsed < start_delay) {
    if (held) return;
    delay_elapsed += time_step;
    if (delay_elapsed < start_delay) {
      sprite->SetAlpha(0.0f);
      return;
    }
  }
  if (vibrate != 0 && vibrated == 0) {
    vibrated = 1;
    if (GameFontSpritePadMotor* motor = g_pad_motor.load()) motor->Play(kVibrationPattern);
  }
  if (!held && duration != 0.0f) {
    _Motion(time_step);
    _Shake(time_step);
    _RunEffect(time_step);
    if (elapsed >= duration && effect == 0 && finished == 0) {
      _StartExit();
      _RunEffect(time_step);
    }
    if (finished != 0) {
      if (loop != 0) {
        // One restart in flight: the window thread may run it frames later.
        if (restart_posted_ == 0) {
          restart_posted_ = 1;
          PostStart();
          _TakeRestart();  // run at once when nothing stands between the threads
        }
      } else if (release_when_finished != 0) {
        _ReleaseSlot();
      }
    }
  }
  if (substitute != 0) _Substitute();
  _Flash();
  if (paused == 0 && fade_out != 0) {
    fade_alpha = std::max(0.0f, fade_alpha - 0.05f);
    if (fade_alpha <= 0.0f && finished == 0) {
      finished = 1;
      if (release_when_finished != 0) _ReleaseSlot();
    }
  }
  _PostToSprite();
}

void GameFontSpriteAnime::_PostToSprite() {
  sprite->SetVisible(1);
  float p[4] = {0, 0, 0, 1};
  for (int32_t k = 0; k < 3; ++k) {
    p[k] = position[k] + position_add[k] + effect_position[k] + shake_offset[k] + jitter_offset[k];
  }
  sprite->SetPosition4(p);
  float r[4] = {0, 0, 0, 1};
  for (int32_t k = 0; k < 3; ++k) r[k] = rotation[k] + rotation_add[k] + effect_rotation[k];
  sprite->SetRotation4(r);
  float s[4] = {0, 0, 0, 1};
  for (int32_t k = 0; k < 3; ++k) s[k] = scale[k] * scale_factor[k] + effect_scale[k];
  sprite->SetScale4(s);
  sprite->SetAlpha(fade_alpha * effect_alpha);
  sprite->SetColorAdd(flash_output);
  sprite->SetProgress(progress);
  sprite->SetBarAlpha(bar_alpha);
  if (trail_drive != 0) sprite->SetTrailStep(trail_step);
}
