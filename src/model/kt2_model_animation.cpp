#include "model/kt2_model_animation.h"

#include <cmath>

#include "resource/model_data.h"

void Kt2ModelAnimation::Start(int32_t layer, const Kt2ModelAnimationData* motion, int32_t play_mode) {
  Layer* l = GetLayer(layer);
  if (l == nullptr) return;
  l->motion = motion;
  l->play_mode = play_mode;
  l->time = 0.0f;
  l->playing = true;
}

void Kt2ModelAnimation::Stop(int32_t layer) {
  if (Layer* l = GetLayer(layer)) l->playing = false;
}

void Kt2ModelAnimation::Step() {
  for (Layer& l : layers_) {
    if (!l.playing) continue;
    l.time += l.time_step;
    const float duration = l.motion != nullptr ? l.motion->GetDuration() : 0.0f;
    if (duration <= 0.0f) {
      l.time = 0.0f;
    } else if (l.play_mode == kPlayLoop) {
      l.time = std::fmod(l.time, duration);
      if (l.time < 0.0f) l.time += duration;
    } else if (l.time >= duration) {
      l.time = duration;
      l.playing = false;
    }
  }
}
