#pragma once
// Effects that spread bright light: bloom, glare (streaks in spokes) and the
// lens god-ray. Pass offsets are in render-target pixels.
#include "postprocess/postprocess_effect.h"

class KtPostprocessBloom : public KtPostprocessEffect {
 public:
  struct Params {
    float pass_offset[3] = {1.0f, 2.0f, 4.0f};
    float mix_offset = 1.0f;
    float pass_intensity[3] = {1.0f, 1.0f, 1.0f};
    float mix_intensity = 1.0f;
    uint32_t downsize_level = 2;
  };
  KtPostprocessBloom() : KtPostprocessEffect("Bloom") {}

  float GetPass1Offset() const { return p_.pass_offset[0]; }
  void SetPass1Offset(float value) { p_.pass_offset[0] = value; }
  float GetPass2Offset() const { return p_.pass_offset[1]; }
  void SetPass2Offset(float value) { p_.pass_offset[1] = value; }
  float GetPass3Offset() const { return p_.pass_offset[2]; }
  void SetPass3Offset(float value) { p_.pass_offset[2] = value; }
  float GetMixOffset() const { return p_.mix_offset; }
  void SetMixOffset(float value) { p_.mix_offset = value; }
  float GetPass1Intensity() const { return p_.pass_intensity[0]; }
  void SetPass1Intensity(float value) { p_.pass_intensity[0] = value; }
  float GetPass2Intensity() const { return p_.pass_intensity[1]; }
  void SetPass2Intensity(float value) { p_.pass_intensity[1] = value; }
  float GetPass3Intensity() const { return p_.pass_intensity[2]; }
  void SetPass3Intensity(float value) { p_.pass_intensity[2] = value; }
  float GetMixIntensity() const { return p_.mix_intensity; }
  void SetMixIntensity(float value) { p_.mix_intensity = value; }
  uint32_t GetDownsizeLevel() const { return p_.downsize_level; }
  void SetDownsizeLevel(uint32_t level) { p_.downsize_level = level; }

  std::span<const KtPostprocessParameter> Parameters() const override;

 protected:
  const void* ParameterBlock() const override { return &p_; }

 private:
  Params p_;
};

// Angles in degrees.
class KtPostprocessGlare : public KtPostprocessEffect {
 public:
  struct Params {
    uint32_t type = 0;
    float angle = 0.0f;
    float angle_interspoke = 45.0f;
    float pass_offset[3] = {1.0f, 2.0f, 4.0f};
    float intensity = 1.0f;
    uint32_t downsize_level = 2;
  };
  KtPostprocessGlare() : KtPostprocessEffect("Glare") {}

  uint32_t GetType() const { return p_.type; }
  void SetType(uint32_t type) { p_.type = type; }
  float GetAngle() const { return p_.angle; }
  void SetAngle(float value) { p_.angle = value; }
  float GetAngleInterspoke() const { return p_.angle_interspoke; }
  void SetAngleInterspoke(float value) { p_.angle_interspoke = value; }
  float GetPass1Offset() const { return p_.pass_offset[0]; }
  void SetPass1Offset(float value) { p_.pass_offset[0] = value; }
  float GetPass2Offset() const { return p_.pass_offset[1]; }
  void SetPass2Offset(float value) { p_.pass_offset[1] = value; }
  float GetPass3Offset() const { return p_.pass_offset[2]; }
  void SetPass3Offset(float value) { p_.pass_offset[2] = value; }
  float GetIntensity() const { return p_.intensity; }
  void SetIntensity(float value) { p_.intensity = value; }
  uint32_t GetDownsizeLevel() const { return p_.downsize_level; }
  void SetDownsizeLevel(uint32_t level) { p_.downsize_level = level; }

  std::span<const KtPostprocessParameter> Parameters() const override;

 protected:
  const void* ParameterBlock() const override { return &p_; }

 private:
  Params p_;
};

// Rays from a light in the scene ("Position Centre", w 1), faded out between
// two distances from the screen centre.
class KtPostprocessLensGodray : public KtPostprocessEffect {
 public:
  struct Params {
    float position_centre[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    uint32_t color = 0xFFFFFFFFu;
    float blend = 1.0f;
    float power = 1.0f;
    float intensity = 1.0f;
    float fade_start = 0.0f;
    float fade_end = 1.0f;
    float fade_power = 1.0f;
    uint32_t type = 0;
    int32_t normalize_length = 0;
    float pass_offset[3] = {1.0f, 2.0f, 4.0f};
    float dispersion = 1.0f;
    uint32_t downsize_level = 2;
  };
  KtPostprocessLensGodray() : KtPostprocessEffect("LensGodray") {}

  const float* GetPositionCentre() const { return p_.position_centre; }
  void SetPositionCentre(const float* xyzw) { KtPostprocessCopyFloats(p_.position_centre, xyzw, 4); }
  uint32_t GetColor() const { return p_.color; }
  void SetColor(uint32_t rgba) { p_.color = rgba; }
  float GetBlend() const { return p_.blend; }
  void SetBlend(float value) { p_.blend = value; }
  float GetPower() const { return p_.power; }
  void SetPower(float value) { p_.power = value; }
  float GetIntensity() const { return p_.intensity; }
  void SetIntensity(float value) { p_.intensity = value; }
  float GetFadeStart() const { return p_.fade_start; }
  void SetFadeStart(float value) { p_.fade_start = value; }
  float GetFadeEnd() const { return p_.fade_end; }
  void SetFadeEnd(float value) { p_.fade_end = value; }
  float GetFadePower() const { return p_.fade_power; }
  void SetFadePower(float value) { p_.fade_power = value; }
  uint32_t GetType() const { return p_.type; }
  void SetType(uint32_t type) { p_.type = type; }
  int32_t GetNormalizeLength() const { return p_.normalize_length; }
  void SetNormalizeLength(int32_t value) { p_.normalize_length = value; }
  float GetPass1Offset() const { return p_.pass_offset[0]; }
  void SetPass1Offset(float value) { p_.pass_offset[0] = value; }
  float GetPass2Offset() const { return p_.pass_offset[1]; }
  void SetPass2Offset(float value) { p_.pass_offset[1] = value; }
  float GetPass3Offset() const { return p_.pass_offset[2]; }
  void SetPass3Offset(float value) { p_.pass_offset[2] = value; }
  float GetDispersion() const { return p_.dispersion; }
  void SetDispersion(float value) { p_.dispersion = value; }
  uint32_t GetDownsizeLevel() const { return p_.downsize_level; }
  void SetDownsizeLevel(uint32_t level) { p_.downsize_level = level; }

  std::span<const KtPostprocessParameter> Parameters() const override;

 protected:
  const void* ParameterBlock() const override { return &p_; }

 private:
  Params p_;
};
