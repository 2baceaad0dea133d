#pragma once
// Effects that read the depth buffer: edge lines, depth anti-aliasing and the
// depth of field. The depth of field has three kinds ("DOF Type"): 0 blurs
// near and far ranges separately (the near and far parameters; 1 reads them
// alike), 2 follows a physical lens (aperture, plane in focus, focal length);
// the blur terms are shared.
#include <memory>

#include "postprocess/postprocess_effect.h"

class KtPostprocessScreenPass;

class KtPostprocessDepthEdge : public KtPostprocessEffect {
 public:
  struct Params {
    uint32_t type = 0;
    float offset = 1.0f;
    float length = 1.0f;
    float alpha = 1.0f;
    uint32_t color = 0xFF000000u;  // opaque black
  };
  KtPostprocessDepthEdge() : KtPostprocessEffect("DepthEdge") {}

  uint32_t GetType() const { return p_.type; }
  void SetType(uint32_t type) { p_.type = type; }
  float GetOffset() const { return p_.offset; }
  void SetOffset(float value) { p_.offset = value; }
  float GetLength() const { return p_.length; }
  void SetLength(float value) { p_.length = value; }
  float GetAlpha() const { return p_.alpha; }
  void SetAlpha(float value) { p_.alpha = value; }
  uint32_t GetColor() const { return p_.color; }
  void SetColor(uint32_t rgba) { p_.color = rgba; }

  std::span<const KtPostprocessParameter> Parameters() const override;

 protected:
  const void* ParameterBlock() const override { return &p_; }

 private:
  Params p_;
};

class KtPostprocessDepthAA : public KtPostprocessEffect {
 public:
  struct Params {
    uint32_t type = 0;
    float intensity = 1.0f;
    float length = 1.0f;
  };
  KtPostprocessDepthAA() : KtPostprocessEffect("DepthAA") {}

  uint32_t GetType() const { return p_.type; }
  void SetType(uint32_t type) { p_.type = type; }
  float GetIntensity() const { return p_.intensity; }
  void SetIntensity(float value) { p_.intensity = value; }
  float GetLength() const { return p_.length; }
  void SetLength(float value) { p_.length = value; }

  std::span<const KtPostprocessParameter> Parameters() const override;

 protected:
  const void* ParameterBlock() const override { return &p_; }

 private:
  Params p_;
};

class KtPostprocessDOF : public KtPostprocessEffect {
 public:
  struct Params {
    uint32_t dof_type = 1;
    float blur_offset = 1.0f;
    float blur_dispersion = 1.0f;
    float blur_ratio[3] = {0.25f, 0.5f, 1.0f};  // small, medium, large
    float aperture = 2.8f;
    float plane_in_focus = 10.0f;
    float focal_length = 0.05f;
    float near_blur_degree = 1.0f;
    float near_start_distance = 0.0f;
    float near_end_distance = 5.0f;
    float far_blur_degree = 1.0f;
    float far_start_distance = 20.0f;
    float far_end_distance = 100.0f;
  };
  KtPostprocessDOF();
  ~KtPostprocessDOF() override;

  uint32_t GetDOFType() const { return p_.dof_type; }
  void SetDOFType(uint32_t type) { p_.dof_type = type; }
  float GetBlurOffset() const { return p_.blur_offset; }
  void SetBlurOffset(float value) { p_.blur_offset = value; }
  float GetBlurDispersion() const { return p_.blur_dispersion; }
  void SetBlurDispersion(float value) { p_.blur_dispersion = value; }
  float GetSmallBlurRatio() const { return p_.blur_ratio[0]; }
  void SetSmallBlurRatio(float value) { p_.blur_ratio[0] = value; }
  float GetMediumBlurRatio() const { return p_.blur_ratio[1]; }
  void SetMediumBlurRatio(float value) { p_.blur_ratio[1] = value; }
  float GetLargeBlurRatio() const { return p_.blur_ratio[2]; }
  void SetLargeBlurRatio(float value) { p_.blur_ratio[2] = value; }
  float GetAperture() const { return p_.aperture; }
  void SetAperture(float value) { p_.aperture = value; }
  float GetPlaneInFocus() const { return p_.plane_in_focus; }
  void SetPlaneInFocus(float value) { p_.plane_in_focus = value; }
  float GetFocalLength() const { return p_.focal_length; }
  void SetFocalLength(float value) { p_.focal_length = value; }
  float GetNearBlurDegree() const { return p_.near_blur_degree; }
  void SetNearBlurDegree(float value) { p_.near_blur_degree = value; }
  float GetNearStartDistance() const { return p_.near_start_distance; }
  void SetNearStartDistance(float value) { p_.near_start_distance = value; }
  float GetNearEndDistance() const { return p_.near_end_distance; }
  void SetNearEndDistance(float value) { p_.near_end_distance = value; }
  float GetFarBlurDegree() const { return p_.far_blur_degree; }
  void SetFarBlurDegree(float value) { p_.far_blur_degree = value; }
  float GetFarStartDistance() const { return p_.far_start_distance; }
  void SetFarStartDistance(float value) { p_.far_start_distance = value; }
  float GetFarEndDistance() const { return p_.far_end_distance; }
  void SetFarEndDistance(float value) { p_.far_end_distance = value; }

  // The blur of a pixel at distance `z` (world units from the camera), 0
  // sharp to 1 the most: for the ranges the larger of the near blur (near
  // degree, rising from 0 at the near end distance to full at the near
  // start) and the far blur (far degree, from 0 at the far start to full at
  // the far end); for the lens the circle of confusion of the aperture
  // (focal length / f-number) focused on the plane in focus, over a circle
  // of a hundredth of the picture's width (a 36 mm frame) for full blur. A
  // range whose end does not lie beyond its start blurs nothing.
  float BlurAt(float z) const;
  // The three blur levels' disc radii in pixels of the quarter-size picture:
  // small, medium and large (the blur offset times the dispersion times 0,
  // 2 and 4; each level blurs the one before).
  void LevelRadii(float out[3]) const;

  std::span<const KtPostprocessParameter> Parameters() const override;
  // The stored block: "DOF Type" and the fourteen values in parameter order.
  bool ReadParameterData(const uint8_t* data, size_t size) override;
  // Needs the depth target, three quarter-size work buffers and the clip
  // distances the depth was drawn with (near above 0, far beyond it): the
  // picture down into the first, each level blurred into the next, then
  // the sharp picture and the levels mixed by each pixel's blur into the
  // destination. Null (nothing recorded) without them or in place.
  KtDrawCommand* Draw(KtEnv* env, KtPassNode* node, const KtPostprocessDrawInputs& inputs) override;

 protected:
  const void* ParameterBlock() const override { return &p_; }

 private:
  // The sixteen values of the final pass (the pixel shader's rows).
  void _PassValues(const KtPostprocessDrawInputs& inputs, float out[16]) const;

  Params p_;
  std::unique_ptr<KtPostprocessScreenPass> blur_;
  std::unique_ptr<KtPostprocessScreenPass> mix_;
};
