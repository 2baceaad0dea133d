#include "postprocess/postprocess_anime_curve.h"

#include <algorithm>
#include <cmath>

#include "graphics/camera_block.h"
#include "graphics/env.h"
#include "graphics/render_state.h"
#include "kernel/engine_math.h"
#include "kernel/engine_servers.h"

namespace {

constexpr float kVirtualScreenWidth = 1920.0f;

// Weight 0..1 of the curves that blend linearly between the two values (the
// smooth step as the Hermite blend's weight).
float CurveWeight(uint32_t curve, uint32_t duration, uint32_t frame) {
  const float t = float(frame) / float(duration);
  switch (curve & 0xFFu) {
    case kAnimeCurveSmooth:
      return 3.0f * t * t - 2.0f * t * t * t;
    case kAnimeCurveSine:
      return (std::sin(t * 3.1415927f - 1.5707964f) + 1.0f) / 2.0f;
    case kAnimeCurveSmoother:
      return 6.0f * t * t * t * t * t - 15.0f * t * t * t * t + 10.0f * t * t * t;
    case kAnimeCurveStep:
      return frame < duration / 2 ? 0.0f : 1.0f;
    default:
      return t;
  }
}

float LerpOne(float from, float to, uint32_t curve, uint32_t duration, uint32_t frame) {
  if ((curve & 0xFFu) == kAnimeCurveSmooth) {
    return HermiteInterpolate(from, 0.0f, to, 0.0f, float(frame) / float(duration));
  }
  return from + (to - from) * CurveWeight(curve, duration, frame);
}

}  // namespace

uint32_t AnimeCurveFrame(uint32_t duration, int32_t elapsed, float speed, uint32_t curve) {
  if (duration == 0) return 0;
  // Double keeps every duration exact; the result is clamped to [0, d] so no
  // speed (huge, infinite or not a number) can make the conversion overflow.
  const double d = duration;
  const double e = double(elapsed) * double(speed);
  double frame;
  switch ((curve >> 8) & 0xFFu) {
    case 1:
      frame = e - std::floor(e / d) * d;
      break;
    case 2: {
      const double g = e - std::floor(e / (2.0 * d)) * (2.0 * d);
      frame = g >= d ? 2.0 * d - g : g;
      break;
    }
    default:
      if (e >= 0.0) {
        frame = std::min(e, d);
      } else {
        frame = e <= -d ? 0.0 : d + e;
      }
      break;
  }
  if (!(frame >= 0.0)) return 0;  // also not a number
  if (frame > d) frame = d;
  return std::min(uint32_t(frame + 0.5), duration);
}

float AnimeLerpFloat(const float* from_to, uint32_t curve, uint32_t duration, int32_t elapsed, float speed) {
  if (duration == 0) return from_to[0];
  return LerpOne(from_to[0], from_to[1], curve, duration, AnimeCurveFrame(duration, elapsed, speed, curve));
}

uint32_t AnimeLerpInt(const uint32_t* from_to, uint32_t curve, uint32_t duration, int32_t elapsed, float speed) {
  const uint32_t from = from_to[0], to = from_to[1];
  if (duration == 0) return from;
  const uint32_t frame = AnimeCurveFrame(duration, elapsed, speed, curve);
  double value;
  if ((curve & 0xFFu) == kAnimeCurveSmooth) {
    // The Hermite blend of the two values, rounded; double keeps 32-bit values whole.
    const double t = double(frame) / double(duration);
    const double t2 = t * t, t3 = t2 * t;
    value = std::floor(double(from) * (2.0 * t3 - 3.0 * t2 + 1.0) + double(to) * (3.0 * t2 - 2.0 * t3) + 0.5);
  } else {
    const double weight = CurveWeight(curve, duration, frame);
    value = std::floor((double(to) - double(from)) * weight + 0.5) + double(from);
  }
  value = std::clamp(value, double(std::min(from, to)), double(std::max(from, to)));
  return uint32_t(value);
}

void AnimeLerpFloats(const float* values, int32_t count, uint32_t curve, uint32_t duration, int32_t elapsed,
                     float speed, float* out) {
  if (duration == 0) {
    for (int32_t i = 0; i < count; ++i) out[i] = values[i];
    return;
  }
  const uint32_t frame = AnimeCurveFrame(duration, elapsed, speed, curve);
  for (int32_t i = 0; i < count; ++i) out[i] = LerpOne(values[i], values[count + i], curve, duration, frame);
}

uint32_t AnimeLerpColor(const uint32_t* from_to, uint32_t curve, uint32_t duration, int32_t elapsed, float speed) {
  if (duration == 0) return from_to[0];
  const float weight = CurveWeight(curve, duration, AnimeCurveFrame(duration, elapsed, speed, curve));
  uint32_t color = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const float from = float((from_to[0] >> shift) & 0xFFu);
    const float to = float((from_to[1] >> shift) & 0xFFu);
    const float value = std::clamp(from + (to - from) * weight, 0.0f, 255.0f);
    color |= uint32_t(value) << shift;
  }
  return color;
}

float GetScreenScale() {
  if (KtEnv* env = KtEnv::GetCurrent()) {
    const KtRenderState* state = env->state();
    if (state != nullptr && state->screen != nullptr) return state->screen->screen_width / kVirtualScreenWidth;
  }
  if (KtIGraphicServer* graphic = KtGetEngineServers().graphic) {
    const int32_t width = graphic->GetDisplayWidth();
    if (width > 0) return float(width) / kVirtualScreenWidth;
  }
  return 1.0f;
}
