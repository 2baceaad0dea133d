#pragma once
// Fogs: `KtPostprocessZFog` (by depth) and `KtPostprocessHFog` (by height)
// hold one fog element each, `KtPostprocessFog` both and a "Fog Type" that
// says how they combine. An element's density runs through three points
// (start, centre, end), each a distance and a density, between two colours.
//
// The distance setters keep start <= centre <= end: a new start raises a
// smaller centre and end, a new centre lowers a larger start and raises a
// smaller end, a new end lowers a larger start and centre.
#include "postprocess/postprocess_effect.h"

class KtPostprocessFogElement {
 public:
  struct Params {
    int32_t type = 0;
    float start[2] = {0.0f, 0.0f};  // distance, density
    float center[2] = {500.0f, 0.5f};
    float end[2] = {1000.0f, 1.0f};
    uint32_t color_density_low = 0xFFFFFFFFu;
    uint32_t color_density_high = 0xFFFFFFFFu;
  };

  int32_t GetType() const { return p_.type; }
  void SetType(int32_t type) { p_.type = type; }
  float GetStartDistance() const { return p_.start[0]; }
  void SetStartDistance(float distance);
  float GetStartDensity() const { return p_.start[1]; }
  void SetStartDensity(float density) { p_.start[1] = density; }
  float GetCenterDistance() const { return p_.center[0]; }
  void SetCenterDistance(float distance);
  float GetCenterDensity() const { return p_.center[1]; }
  void SetCenterDensity(float density) { p_.center[1] = density; }
  float GetEndDistance() const { return p_.end[0]; }
  void SetEndDistance(float distance);
  float GetEndDensity() const { return p_.end[1]; }
  void SetEndDensity(float density) { p_.end[1] = density; }
  uint32_t GetColorDensityLow() const { return p_.color_density_low; }
  void SetColorDensityLow(uint32_t rgba) { p_.color_density_low = rgba; }
  uint32_t GetColorDensityHigh() const { return p_.color_density_high; }
  void SetColorDensityHigh(uint32_t rgba) { p_.color_density_high = rgba; }

  const Params& params() const { return p_; }

 private:
  Params p_;
};

// One fog element on its own, under the effect name `name`.
class KtPostprocessFogElementEffect : public KtPostprocessEffect {
 public:
  explicit KtPostprocessFogElementEffect(const char* name) : KtPostprocessEffect(name) {}
  KtPostprocessFogElement& element() { return element_; }
  const KtPostprocessFogElement& element() const { return element_; }

  std::span<const KtPostprocessParameter> Parameters() const override;

 protected:
  const void* ParameterBlock() const override { return &element_.params(); }

 private:
  KtPostprocessFogElement element_;
};

class KtPostprocessZFog final : public KtPostprocessFogElementEffect {
 public:
  KtPostprocessZFog() : KtPostprocessFogElementEffect("ZFog") {}
};

class KtPostprocessHFog final : public KtPostprocessFogElementEffect {
 public:
  KtPostprocessHFog() : KtPostprocessFogElementEffect("HFog") {}
};

// The debug menu lists the two elements' parameters under "ZFog " and "HFog "
// before their labels.
class KtPostprocessFog : public KtPostprocessEffect {
 public:
  struct Params {
    KtPostprocessFogElement z;
    KtPostprocessFogElement h;
    uint32_t fog_type = 0;
  };
  KtPostprocessFog() : KtPostprocessEffect("Fog") {}

  KtPostprocessFogElement& z_fog() { return p_.z; }
  const KtPostprocessFogElement& z_fog() const { return p_.z; }
  KtPostprocessFogElement& h_fog() { return p_.h; }
  const KtPostprocessFogElement& h_fog() const { return p_.h; }
  uint32_t GetFogType() const { return p_.fog_type; }
  void SetFogType(uint32_t type) { p_.fog_type = type; }

  std::span<const KtPostprocessParameter> Parameters() const override;

 protected:
  const void* ParameterBlock() const override { return &p_; }

 private:
  Params p_;
};
