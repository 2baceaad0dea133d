#pragma once
// Blurs: the square blur, the Gauss blur and the radial blur. Offsets are in
// render-target pixels; "DownsizeLevel" halves the work buffer that many times.
#include "postprocess/postprocess_effect.h"

class KtPostprocessSquareBlur : public KtPostprocessEffect {
 public:
  struct Params {
    uint32_t type = 0;
    float offset = 1.0f;
  };
  KtPostprocessSquareBlur() : KtPostprocessEffect("SquareBlur") {}

  uint32_t GetType() const { return p_.type; }
  void SetType(uint32_t type) { p_.type = type; }
  float GetOffset() const { return p_.offset; }
  void SetOffset(float value) { p_.offset = value; }

  std::span<const KtPostprocessParameter> Parameters() const override;

 protected:
  const void* ParameterBlock() const override { return &p_; }

 private:
  Params p_;
};

class KtPostprocessGaussBlur : public KtPostprocessEffect {
 public:
  struct Params {
    uint32_t type = 0;
    float offset = 1.0f;
    float dispersion = 2.0f;
    float intensity = 1.0f;
    uint32_t downsize_level = 1;
  };
  KtPostprocessGaussBlur() : KtPostprocessEffect("GaussBlur") {}

  uint32_t GetType() const { return p_.type; }
  void SetType(uint32_t type) { p_.type = type; }
  float GetOffset() const { return p_.offset; }
  void SetOffset(float value) { p_.offset = value; }
  float GetDispersion() const { return p_.dispersion; }
  void SetDispersion(float value) { p_.dispersion = value; }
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

// Blurs towards a point of the screen (x, y in 0-1) in three passes; the
// alpha terms fade the blur in with the distance from that point.
class KtPostprocessRadialBlur : public KtPostprocessEffect {
 public:
  struct Params {
    uint32_t type = 0;
    int32_t normalize_length = 0;
    float screen_position[2] = {0.5f, 0.5f};
    float pass_offset[3] = {2.0f, 4.0f, 8.0f};
    float dispersion = 1.0f;
    float intensity = 1.0f;
    float alpha = 1.0f;
    float alpha_width = 0.5f;
    float alpha_lerp_width = 0.1f;
    uint32_t downsize_level = 1;
  };
  KtPostprocessRadialBlur() : KtPostprocessEffect("RadialBlur") {}

  uint32_t GetType() const { return p_.type; }
  void SetType(uint32_t type) { p_.type = type; }
  int32_t GetNormalizeLength() const { return p_.normalize_length; }
  void SetNormalizeLength(int32_t value) { p_.normalize_length = value; }
  const float* GetScreenPosition() const { return p_.screen_position; }
  void SetScreenPosition(const float* xy) { KtPostprocessCopyFloats(p_.screen_position, xy, 2); }
  float GetPass1Offset() const { return p_.pass_offset[0]; }
  void SetPass1Offset(float value) { p_.pass_offset[0] = value; }
  float GetPass2Offset() const { return p_.pass_offset[1]; }
  void SetPass2Offset(float value) { p_.pass_offset[1] = value; }
  float GetPass3Offset() const { return p_.pass_offset[2]; }
  void SetPass3Offset(float value) { p_.pass_offset[2] = value; }
  float GetDispersion() const { return p_.dispersion; }
  void SetDispersion(float value) { p_.dispersion = value; }
  float GetIntensity() const { return p_.intensity; }
  void SetIntensity(float value) { p_.intensity = value; }
  float GetAlpha() const { return p_.alpha; }
  void SetAlpha(float value) { p_.alpha = value; }
  float GetAlphaWidth() const { return p_.alpha_width; }
  void SetAlphaWidth(float value) { p_.alpha_width = value; }
  float GetAlphaLerpWidth() const { return p_.alpha_lerp_width; }
  void SetAlphaLerpWidth(float value) { p_.alpha_lerp_width = value; }
  uint32_t GetDownsizeLevel() const { return p_.downsize_level; }
  void SetDownsizeLevel(uint32_t level) { p_.downsize_level = level; }

  std::span<const KtPostprocessParameter> Parameters() const override;

 protected:
  const void* ParameterBlock() const override { return &p_; }

 private:
  Params p_;
};
