#pragma once
// `KtPostprocessHeatShimmer`: the picture wobbles by two scrolling distortion
// textures and a turbulence pattern. The labels keep the debug menu's spelling
// ("Streangth", "Uv Sacle ..."); the accessors are spelt properly.
//
// Step advances the animation by one frame: each texture's scroll position
// moves by its UV speed (kept in [0, 1)) and the turbulence frame counts up to
// "Turbulence Cycle" and starts again.
#include "postprocess/postprocess_effect.h"

class KtPostprocessHeatShimmer : public KtPostprocessEffect {
 public:
  struct Params {
    float strength = 0.01f;
    float uv_scale_tex1[2] = {1.0f, 1.0f};
    float uv_scale_tex2[2] = {1.0f, 1.0f};
    float uv_speed_tex1[2] = {0.001f, 0.002f};
    float uv_speed_tex2[2] = {-0.002f, 0.001f};
    float turbulence_scale[2] = {1.0f, 1.0f};
    float turbulence_detail = 1.0f;
    uint32_t turbulence_cycle = 60;
  };
  KtPostprocessHeatShimmer() : KtPostprocessEffect("HeatShimmer") {}

  float GetStrength() const { return p_.strength; }
  void SetStrength(float value) { p_.strength = value; }
  const float* GetUvScaleTex1() const { return p_.uv_scale_tex1; }
  void SetUvScaleTex1(const float* uv) { KtPostprocessCopyFloats(p_.uv_scale_tex1, uv, 2); }
  const float* GetUvScaleTex2() const { return p_.uv_scale_tex2; }
  void SetUvScaleTex2(const float* uv) { KtPostprocessCopyFloats(p_.uv_scale_tex2, uv, 2); }
  const float* GetUvSpeedTex1() const { return p_.uv_speed_tex1; }
  void SetUvSpeedTex1(const float* uv) { KtPostprocessCopyFloats(p_.uv_speed_tex1, uv, 2); }
  const float* GetUvSpeedTex2() const { return p_.uv_speed_tex2; }
  void SetUvSpeedTex2(const float* uv) { KtPostprocessCopyFloats(p_.uv_speed_tex2, uv, 2); }
  const float* GetTurbulenceScale() const { return p_.turbulence_scale; }
  void SetTurbulenceScale(const float* xy) { KtPostprocessCopyFloats(p_.turbulence_scale, xy, 2); }
  float GetTurbulenceDetail() const { return p_.turbulence_detail; }
  void SetTurbulenceDetail(float value) { p_.turbulence_detail = value; }
  uint32_t GetTurbulenceCycle() const { return p_.turbulence_cycle; }
  void SetTurbulenceCycle(uint32_t frames) { p_.turbulence_cycle = frames; }

  void Step();
  // Scroll positions of the two textures and the turbulence frame.
  const float* scroll_tex1() const { return scroll_tex1_; }
  const float* scroll_tex2() const { return scroll_tex2_; }
  uint32_t turbulence_frame() const { return turbulence_frame_; }

  std::span<const KtPostprocessParameter> Parameters() const override;

 protected:
  const void* ParameterBlock() const override { return &p_; }

 private:
  Params p_;
  float scroll_tex1_[2] = {};
  float scroll_tex2_[2] = {};
  uint32_t turbulence_frame_ = 0;
};
