#include "world/stage/lens_flare_layout.h"

#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr float kCentreX = 960.0f;
constexpr float kCentreY = 540.0f;

double Wrap360(double degrees) {
  double r = std::fmod(degrees, 360.0);
  if (r < 0.0) r += 360.0;
  if (r >= 360.0) r -= 360.0;
  return r;
}

float Clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

}  // namespace

void LensFlarePartUv(const LensFlarePart& part, const std::vector<LensFlareTextureRect>& textures,
                     float texture_width, float texture_height, LensFlareSpriteState* out) {
  out->u0 = out->v0 = out->u1 = out->v1 = 0.0f;
  if (part.texture < 0 || part.texture >= static_cast<int32_t>(textures.size())) return;
  if (!(texture_width > 0.0f) || !(texture_height > 0.0f)) return;
  const LensFlareTextureRect& r = textures[static_cast<size_t>(part.texture)];
  out->u0 = r.u / texture_width;
  out->v0 = r.v / texture_height;
  out->u1 = (r.u + r.w) / texture_width;
  out->v1 = (r.v + r.h) / texture_height;
}

LensFlareLayout LayOutLensFlare(const std::vector<LensFlarePart>& parts,
                                const std::vector<LensFlareTextureRect>& textures, float texture_width,
                                float texture_height, float x, float y, float depth, float alpha, int32_t on,
                                const LensFlareLayoutConstants& constants) {
  LensFlareLayout layout;
  layout.parts.resize(parts.size());
  for (size_t i = 0; i < parts.size(); ++i)
    LensFlarePartUv(parts[i], textures, texture_width, texture_height, &layout.parts[i]);
  const bool on_screen = x >= 0.0f && x <= 1920.0f && y >= 0.0f && y <= 1080.0f && depth > 0.0f;
  if (alpha == 0.0f || !on_screen || on == 0) return layout;
  const double dx = static_cast<double>(x) - kCentreX;
  const double dy = static_cast<double>(y) - kCentreY;
  const double a =
      std::fabs(dx) < 0.01 && std::fabs(dy) < 0.01 ? 0.0 : Wrap360(std::atan2(dy, dx) * 180.0 / kPi + 90.0);
  const double d = Wrap360(360.0 - a + 90.0);
  const double e = dx == 0.0 && dy == 0.0 ? 0.0 : 2.0 * std::sqrt(dx * dx + dy * dy);
  const double d_rad = d * kPi / 180.0;
  for (size_t i = 0; i < parts.size(); ++i) {
    LensFlareSpriteState& s = layout.parts[i];
    const double k = parts[i].distance * e / constants.distance_scale;
    s.shown = 1;
    s.x = static_cast<float>(x - std::cos(d_rad) * k);
    s.y = static_cast<float>(y + std::sin(d_rad) * k);
    s.rotation = parts[i].rotate == 1 ? static_cast<float>(Wrap360(360.0 - d)) : 0.0f;
    s.alpha = Clamp01(static_cast<float>(parts[i].alpha) / 255.0f * alpha);
  }
  if (e < constants.glare_radius) {
    layout.glare_shown = 1;
    layout.glare_alpha =
        static_cast<float>((constants.glare_radius - e) * constants.glare_strength / constants.glare_radius);
  }
  return layout;
}
