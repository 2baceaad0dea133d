#include "model/kt2_light_parameter.h"

#include <cmath>

float SolveAttenuationRange(float k0, float k1, float k2, float c) {
  float range = 0.0f;
  if (k1 > 0.0f && k2 > 0.0f) {
    const float d = (k1 * k1 - 4.0f * k0 * k2) * c * c + 4.0f * k2 * c;
    const float s = d > 0.0f ? std::sqrt(d) : 0.0f;
    range = (s - k1 * c) / (2.0f * k2 * c);
  } else if (k1 > 0.0f) {
    range = (1.0f / c - k0) / k1;
  } else if (k2 > 0.0f) {
    const float t = (1.0f / c - k0) / k2;
    range = t > 0.0f ? std::sqrt(t) : 0.0f;
  }
  // 1/c is infinite for a cut-off of 0 and the quadratic case turns into
  // 0/0; such a light must still draw, so it gets range 0 (the full-screen
  // pass) rather than an infinity or a NaN that every later test fails.
  return std::isfinite(range) ? range : 0.0f;
}

Kt2LightParameterAttenuationRange::Kt2LightParameterAttenuationRange(float k0, float k1, float k2, float smooth,
                                                                     float cut_off, float range)
    : Kt2LightParameterAttenuationRange(KtVector{k0, k1, k2, smooth}, cut_off, range) {}

Kt2LightParameterAttenuationRange::Kt2LightParameterAttenuationRange(const KtVector& coefficients, float cut_off,
                                                                     float range)
    : coefficients_(coefficients), cut_off_(cut_off), freeze_(range != 0.0f ? 1 : 0), range_(range) {
  if (freeze_ == 0) UpdateRange();
}

void Kt2LightParameterAttenuationRange::UpdateRange() {
  if (freeze_ != 0) return;
  range_ = SolveAttenuationRange(coefficients_.x, coefficients_.y, coefficients_.z, cut_off_);
}

Kt2LightParameterColor::Kt2LightParameterColor(uint32_t packed)
    : color_{static_cast<float>(packed & 0xFF) / 255.0f, static_cast<float>((packed >> 8) & 0xFF) / 255.0f,
             static_cast<float>((packed >> 16) & 0xFF) / 255.0f, static_cast<float>((packed >> 24) & 0xFF) / 255.0f} {}
