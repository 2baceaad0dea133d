#pragma once
// Colour-only effects: the colour filter, the 3 x 3 box filter, the tone map
// and the vertical colour gradation. Groups of values are read and written as
// arrays of floats.
#include <memory>

#include "postprocess/postprocess_effect.h"

class KtPostprocessScreenPass;

// The colour filter draws for itself: the picture's colour by the type (1 and
// 4: its luminance, sepia and grey; 2 and 5: its negative; others: the colour
// itself) times the filter's colour (factor 0 x factor 1 x intensity 0, each
// channel), mixed over the picture by intensity 1 (0 leaves it, 1 replaces
// it; clamped). The defaults leave the picture as it is.
class KtPostprocessColorFilter : public KtPostprocessEffect {
 public:
  struct Params {
    uint32_t type = 0;
    float factor0[4] = {1.0f, 1.0f, 1.0f, 0.0f};
    float factor1[4] = {1.0f, 1.0f, 1.0f, 0.0f};
    float intensity0 = 1.0f;
    float intensity1 = 1.0f;
  };
  KtPostprocessColorFilter();
  ~KtPostprocessColorFilter() override;

  uint32_t GetType() const { return p_.type; }
  void SetType(uint32_t type) { p_.type = type; }
  const float* GetFactor0() const { return p_.factor0; }
  void SetFactor0(const float* xyzw) { KtPostprocessCopyFloats(p_.factor0, xyzw, 4); }
  const float* GetFactor1() const { return p_.factor1; }
  void SetFactor1(const float* xyzw) { KtPostprocessCopyFloats(p_.factor1, xyzw, 4); }
  float GetIntensity0() const { return p_.intensity0; }
  void SetIntensity0(float value) { p_.intensity0 = value; }
  float GetIntensity1() const { return p_.intensity1; }
  void SetIntensity1(float value) { p_.intensity1 = value; }

  // The four values the pass draws with: the filter's colour and the mix
  // (non-finite values count as 0).
  void PassValues(float out[4]) const;
  // The pixel shader of the type (kPostprocessPsColorFilter...).
  int32_t PixelShader() const;

  std::span<const KtPostprocessParameter> Parameters() const override;
  KtDrawCommand* Draw(KtEnv* env, KtPassNode* node, const KtPostprocessDrawInputs& inputs) override;

 protected:
  const void* ParameterBlock() const override { return &p_; }

 private:
  static constexpr int32_t kShaders = 3;
  Params p_;
  std::unique_ptr<KtPostprocessScreenPass> passes_[kShaders];
};

// The cheaper form of the colour filter the chains make when its second
// colour is a grey (kind 1): the picture's colour by the mode (0 the colour
// itself, 1 its luminance, 2 its negative) times the first three factors,
// added over the picture kept by 1 - the fourth factor (clamped to [0, 1]):
// out = picture x (1 - f3) + g(picture) x f012. The defaults (mode 0, factors
// 1) leave the picture as it is.
class KtPostprocessBlendColorFilter : public KtPostprocessEffect {
 public:
  struct Params {
    uint32_t mode = 0;
    float factors[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  };
  KtPostprocessBlendColorFilter();
  ~KtPostprocessBlendColorFilter() override;

  uint32_t GetMode() const { return p_.mode; }
  void SetMode(uint32_t mode) { p_.mode = mode; }
  const float* GetFactor() const { return p_.factors; }
  void SetFactor(const float* xyzw) { KtPostprocessCopyFloats(p_.factors, xyzw, 4); }

  // The four values the pass draws with: the colour factors and the kept
  // share's complement (non-finite values count as 0).
  void PassValues(float out[4]) const;
  // The pixel shader of the mode (kPostprocessPsBlendColorFilter...); a mode
  // above 2 takes the colour itself.
  int32_t PixelShader() const;

  std::span<const KtPostprocessParameter> Parameters() const override;
  KtDrawCommand* Draw(KtEnv* env, KtPassNode* node, const KtPostprocessDrawInputs& inputs) override;

 protected:
  const void* ParameterBlock() const override { return &p_; }

 private:
  static constexpr int32_t kShaders = 3;
  Params p_;
  std::unique_ptr<KtPostprocessScreenPass> passes_[kShaders];
};

// The nine kernel factors, row by row; the default passes the picture through.
class KtPostprocessBoxFilter : public KtPostprocessEffect {
 public:
  struct Params {
    float factors[9] = {0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f};
  };
  KtPostprocessBoxFilter() : KtPostprocessEffect("BoxFilter") {}

  const float* GetFactor012() const { return p_.factors; }
  void SetFactor012(const float* three) { Set(0, three); }
  const float* GetFactor345() const { return p_.factors + 3; }
  void SetFactor345(const float* three) { Set(3, three); }
  const float* GetFactor678() const { return p_.factors + 6; }
  void SetFactor678(const float* three) { Set(6, three); }

  std::span<const KtPostprocessParameter> Parameters() const override;

 protected:
  const void* ParameterBlock() const override { return &p_; }

 private:
  void Set(int first, const float* three) { KtPostprocessCopyFloats(p_.factors + first, three, 3); }
  Params p_;
};

class KtPostprocessToneMap : public KtPostprocessEffect {
 public:
  struct Params {
    float exposure = 1.0f;
    float gamma = 2.2f;
  };
  KtPostprocessToneMap() : KtPostprocessEffect("ToneMap") {}

  float GetExposure() const { return p_.exposure; }
  void SetExposure(float value) { p_.exposure = value; }
  float GetGamma() const { return p_.gamma; }
  void SetGamma(float value) { p_.gamma = value; }

  std::span<const KtPostprocessParameter> Parameters() const override;

 protected:
  const void* ParameterBlock() const override { return &p_; }

 private:
  Params p_;
};

// Four colours at four heights of the picture (values 1-4, 0 at the top, 1 at
// the bottom), blended by the mode.
class GradationYColor : public KtPostprocessEffect {
 public:
  static constexpr int32_t kPoints = 4;
  struct Params {
    uint32_t mode = 0;
    float colors[kPoints][4] = {{1.0f, 1.0f, 1.0f, 0.0f}, {1.0f, 1.0f, 1.0f, 0.0f},
                                {1.0f, 1.0f, 1.0f, 0.0f}, {1.0f, 1.0f, 1.0f, 0.0f}};
    float values[kPoints] = {0.0f, 1.0f / 3.0f, 2.0f / 3.0f, 1.0f};
  };
  GradationYColor() : KtPostprocessEffect("GradationYColor") {}

  uint32_t GetMode() const { return p_.mode; }
  void SetMode(uint32_t mode) { p_.mode = mode; }
  // `point` 0-3 stands for colour and value 1-4; others are ignored (colour
  // reads null, value 0).
  const float* GetColor(int32_t point) const { return Valid(point) ? p_.colors[point] : nullptr; }
  void SetColor(int32_t point, const float* xyzw) {
    if (Valid(point)) KtPostprocessCopyFloats(p_.colors[point], xyzw, 4);
  }
  float GetValue(int32_t point) const { return Valid(point) ? p_.values[point] : 0.0f; }
  void SetValue(int32_t point, float value) {
    if (Valid(point)) p_.values[point] = value;
  }

  std::span<const KtPostprocessParameter> Parameters() const override;

 protected:
  const void* ParameterBlock() const override { return &p_; }

 private:
  static bool Valid(int32_t point) { return point >= 0 && point < kPoints; }
  Params p_;
};
