#include "text/game_font_sprite_anime.h"

#include <algorithm>

#include "kernel/random.h"
#include "text/game_font_sprite.h"
#include "text/game_font_sprite_manager.h"

namespace {

constexpr float kCharDelay = 4.0f;  // frames between characters of a per-character effect

}  // namespace

GameFontSpriteAnime::GameFontSpriteAnime(int32_t slot_number, GameFontSprite* target)
    : sprite(target), slot(slot_number) {
  if (sprite != nullptr) sprite->SetVisible(0);
}

void GameFontSpriteAnime::Setup(const FontAnimeSetup& block) {
  setup = block;
  for (int32_t k = 0; k < 3; ++k) {
    position[k] = setup.position[k];
    rotation[k] = setup.rotation[k];
    scale[k] = setup.scale[k];
  }
  segment = 0;
  duration = float(setup.total_duration);
  start_delay = float(setup.start_delay);
}

void GameFontSpriteAnime::Start() {
  Setup(setup);
  started = 1;
  finished = 0;
  elapsed = 0.0f;
  delay_elapsed = -1.0f;
  if (sprite == nullptr || sprite->text == nullptr) {
    finished = 1;
    return;
  }
  sprite->SetCharAlpha(255);
  sprite->ResetCharOffsets();
  effect_alpha = 0.0f;
  effect_started = 0;
  switch (setup.entrance) {
    case 0: effect = 1; break;
    case 16: effect = 17; break;
    default: effect = 2; break;
  }
}

void GameFontSpriteAnime::_Motion(float step) {
  // The segments the interval [elapsed, elapsed + step) touches (at most two).
  float sum = 0.0f;
  int32_t found = 0;
  for (int32_t i = 0; i < 6 && found < 2; ++i) {
    const float d = setup.durations[i];
    if (i > 0 && !(d > 0.0f)) continue;
    const float lo = std::max(sum, elapsed), hi = std::min(sum + d, elapsed + step);
    sum += d;
    if (hi <= lo) continue;
    ++found;
    if (i > segment) segment = i;
    const float overlap = hi - lo;
    for (int32_t k = 0; k < 3; ++k) {
      position[k] += setup.position_rates[i][k] * overlap;
      rotation[k] += setup.rotation_rates[i][k] * overlap;
      scale[k] += setup.scale_rates[i][k] * overlap;
    }
  }
  if (found == 0) {
    for (int32_t k = 0; k < 3; ++k) {
      position[k] += setup.position_rates[0][k] * step;
      rotation[k] += setup.rotation_rates[0][k] * step;
      scale[k] += setup.scale_rates[0][k] * step;
    }
  }
  elapsed += step;
  if (elapsed < duration) {
    bar_alpha = elapsed / duration;
    progress = 100.0f * elapsed / duration;
  }
}

void GameFontSpriteAnime::_StartExit() {
  effect = setup.exit == 0 ? 29 : 30;
  effect_started = 0;
}

void GameFontSpriteAnime::_Finish() {
  finished = 1;
  effect = 0;
}

void GameFontSpriteAnime::_RunEffect(float step) {
  if (effect == 0) return;
  if (effect_started == 0) {
    effect_started = 1;
    effect_time = 0.0f;
  } else {
    effect_time += step;
  }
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
    case 17: {
      effect_alpha = 1.0f;
      const int32_t n = sprite->text_length;
      int32_t last = 255;
      for (int32_t i = 0; i < n && sprite->char_alphas != nullptr; ++i) {
        const int32_t a = std::clamp(int32_t((t - kCharDelay * float(i)) * 255.0f), 0, 255);
        sprite->char_alphas[i] = uint8_t(a);
        last = a;
      }
      if (last >= 255) effect = 0;
      break;
    }
    case 29:
      progress = 100.0f;
      effect_alpha = bar_alpha = std::max(0.0f, 1.0f - t / 20.0f);
      if (t >= 20.0f) _Finish();
      break;
    default:  // 30: out at once
      progress = 100.0f;
      bar_alpha = effect_alpha = 0.0f;
      _Finish();
      break;
  }
}

void GameFontSpriteAnime::StartShake() {
  shake_elapsed = 0.0f;
  shake_duration = 30.0f;
  shake_amplitude = (sprite != nullptr && sprite->draw_3d != 0) ? 0.1f : 10.0f;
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
    const float x = jitter_amplitude * ((sprite != nullptr && sprite->draw_3d != 0) ? 0.01f : 1.0f);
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

void GameFontSpriteAnime::Update() {
  if (playing == 0 || sprite == nullptr) return;
  const bool held = paused != 0 || stopped != 0 || started == 0 || (finished != 0 && loop == 0);
  if (delay_elapsed < start_delay) {
    if (held) return;
    delay_elapsed += time_step;
    if (delay_elapsed < start_delay) {
      sprite->SetAlpha(0.0f);
      return;
    }
  }
  if (!held && duration != 0.0f) {
    _Motion(time_step);
    _Shake(time_step);
    _RunEffect(time_step);
    if (elapsed >= duration && effect == 0 && finished == 0) {
      _StartExit();
      _RunEffect(time_step);
    }
    if (finished != 0 && loop == 0 && release_when_finished != 0) {
      if (GameFontSpriteManager* manager = GameFontSpriteManager::GetInstance()) manager->Release(slot);
    }
  }
  _Flash();
  if (paused == 0 && fade_out != 0) {
    fade_alpha = std::max(0.0f, fade_alpha - 0.05f);
    if (fade_alpha <= 0.0f && finished == 0) {
      finished = 1;
      if (release_when_finished != 0) {
        if (GameFontSpriteManager* manager = GameFontSpriteManager::GetInstance()) manager->Release(slot);
      }
    }
  }
  sprite->SetVisible(1);
  float p[4] = {0, 0, 0, 1};
  for (int32_t k = 0; k < 3; ++k) p[k] = position[k] + position_add[k] + shake_offset[k] + jitter_offset[k];
  sprite->SetPosition4(p);
  const float r[4] = {rotation[0] + rotation_add[0], rotation[1] + rotation_add[1], rotation[2] + rotation_add[2], 1};
  sprite->SetRotation4(r);
  const float s[4] = {scale[0] * scale_factor[0], scale[1] * scale_factor[1], scale[2] * scale_factor[2], 1};
  sprite->SetScale4(s);
  sprite->SetAlpha(fade_alpha * effect_alpha);
  sprite->SetColorAdd(flash_output);
  sprite->SetProgress(progress);
  sprite->SetBarAlpha(bar_alpha);
}
