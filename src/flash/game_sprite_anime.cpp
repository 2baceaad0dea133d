#include "flash/game_sprite_anime.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "flash/game_sprite.h"
#include "flash/game_sprite_manager.h"
#include "kernel/random.h"

namespace {

// 9.80665 / 600: the fall term grows with the elapsed time.
constexpr float kGravity = 0.016344417f;

float Wrap360(float degrees) {
  const float w = std::fmod(degrees, 360.0f);
  return w < 0.0f ? w + 360.0f : (w >= 360.0f ? 0.0f : w);
}

}  // namespace

bool GameSpriteAnime::_Is3D() const { return sprite != nullptr && sprite->in_3d != 0; }

void GameSpriteAnime::_LoadStart() {
  std::memcpy(position, start.position, sizeof(position));
  std::memcpy(velocity, start.velocity, sizeof(velocity));
  std::memcpy(rotation, start.rotation, sizeof(rotation));
  std::memcpy(rotation_velocity, start.rotation_velocity, sizeof(rotation_velocity));
  std::memcpy(scale, start.scale, sizeof(scale));
  std::memcpy(scale_velocity, start.scale_velocity, sizeof(scale_velocity));
  fade = start.start_fade;
  fade_speed = start.fade_speed;
  duration = start.duration;
}

void GameSpriteAnime::Setup(const GameSpriteAnimeParams* params) {
  if (params == nullptr) return;
  start = *params;
  _LoadStart();
}

void GameSpriteAnime::Start() {
  running = 1;
  done = 0;
  fade_out_alpha = 1.0f;
  fading_out = 0;
  elapsed = 0.0f;
  _LoadStart();
}

void GameSpriteAnime::StartShake() {
  shake_time = 0.0f;
  shake_duration = 30.0f;
  shake_amplitude = _Is3D() ? 0.1f : 10.0f;
}

void GameSpriteAnime::SetJitter(bool on) {
  jitter_amplitude = on ? 5.0f : 0.0f;
  if (!on) std::fill(jitter_offset, jitter_offset + 3, 0.0f);
}

float GameSpriteAnime::Glint(float a) {
  if (a >= 60.0f && a <= 90.0f) return (a - 60.0f) * 3.0f / 90.0f;
  if (a >= 90.0f && a <= 120.0f) return 1.0f - (a - 90.0f) * 3.0f / 90.0f;
  if (a >= 240.0f && a <= 270.0f) return (a - 240.0f) * 3.0f / 90.0f;
  if (a >= 270.0f && a <= 300.0f) return 1.0f - (a - 270.0f) * 3.0f / 90.0f;
  return 0.0f;
}

bool GameSpriteAnime::_Move() {
  if (paused || !running || (done && !loop) || duration == 0) return true;
  const float dt = time_step;
  const float velocity_y = velocity[1];
  if (gravity) velocity[1] += _Is3D() ? -elapsed * kGravity * 0.01f : elapsed * kGravity;
  for (int32_t i = 0; i < 3; ++i) {
    position[i] += (i == 1 ? velocity_y : velocity[i]) * dt;
    rotation[i] += rotation_velocity[i] * dt;
    scale[i] += scale_velocity[i] * dt;
  }
  if (shake_duration != 0.0f && shake_amplitude != 0.0f) {
    const float a = (shake_duration - shake_time) / shake_duration * shake_amplitude;
    for (int32_t i = 2; i >= 0; --i) shake_offset[i] = RandomFloatRange(-a, a);
    shake_time += dt;
    if (shake_time >= shake_duration) {
      std::fill(shake_offset, shake_offset + 3, 0.0f);
      shake_duration = 0.0f;
    }
  }
  if (jitter_amplitude != 0.0f) {
    const float j = _Is3D() ? jitter_amplitude * 0.01f : jitter_amplitude;
    for (int32_t i = 2; i >= 0; --i) jitter_offset[i] = RandomFloatRange(-j, j);
  }
  elapsed += dt;
  if (elapsed >= float(duration)) {
    if (fade_out_when_done) {
      fading_out = 1;
    } else {
      done = 1;
    }
  }
  if (loop && done) {
    Start();
  } else if (done && release_when_done) {
    if (GameSpriteManager* manager = GameSpriteManager::GetInstance()) manager->Release(slot);
    return false;
  }
  return true;
}

void GameSpriteAnime::Update() {
  if (!active) return;
  if (!_Move()) return;
  if (!paused && fading_out) {
    fade_out_alpha -= fade_out_step;
    // Steps such as 0.05 leave rounding crumbs: what is left below a ten-thousandth is gone.
    if (fade_out_alpha < 1e-4f) fade_out_alpha = 0.0f;
    if (fade_out_alpha <= 0.0f) {
      done = 1;
      if (release_when_done) {
        if (GameSpriteManager* manager = GameSpriteManager::GetInstance()) manager->Release(slot);
        return;
      }
    }
  }
  if (sprite == nullptr) return;
  fade = std::clamp(fade + fade_speed, 0.0f, 1.0f);
  const float shown = fade_out_alpha * fade;
  if (shown <= 0.0f) {
    sprite->SetAlpha(0.0f);
    return;
  }
  sprite->SetPositionVector(KtVector{position[0] + shake_offset[0] + jitter_offset[0],
                                     position[1] + shake_offset[1] + jitter_offset[1],
                                     position[2] + shake_offset[2] + jitter_offset[2], 1.0f});
  sprite->SetRotationVector(KtVector{Wrap360(rotation[0]), Wrap360(rotation[1]), Wrap360(rotation[2]), 1.0f});
  sprite->SetScaleVector(KtVector{scale[0], scale[1], scale[2], 1.0f});
  sprite->SetAlpha(shown);
  if (edge_glint) {
    const float t = std::max(Glint(Wrap360(rotation[0])), Glint(Wrap360(rotation[1])));
    sprite->SetAddColor(t, t, t, 0.0f);
  }
}
