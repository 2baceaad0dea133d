#pragma once
// Blurs: the square blur, the Gauss blur and the radial blur. Offsets are in
// render-target pixels; "DownsizeLevel" halves the work buffer that many times.
#include <memory>

#include "postprocess/postprocess_effect.h"

class KtPostprocessScreenPass;

// The Gauss blur's taps for a dispersion d (in taps): the radius r =
// min(ceil(3 d), kKtGaussBlurMaxRadius), returned, and weights[i] for the
// taps i = 0..r, exp(-i^2 / (2 d^2)) divided by their sum over -r..r (so the
// taps on both sides add up to 1). A dispersion of 0 or less (or not a
// number) gives radius 0 and the one weight 1: no blur. The pixel shader
// computes the same numbers.
constexpr int32_t kKtGaussBlurMaxRadius = 12;
int32_t KtGaussBlurKernel(float dispersion, float weights[kKtGaussBlurMaxRadius + 1]);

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
  // "Type": both directions, or one.
  enum : uint32_t { kBoth = 0, kHorizontal = 1, kVertical = 2 };
  static constexpr uint32_t kMaxDownsizeLevel = 4;

  KtPostprocessGaussBlur();
  ~KtPostprocessGaussBlur() override;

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
  // The stored block: type, offset, dispersion, intensity, downsize level (20 bytes, little-endian).
  bool ReadParameterData(const uint8_t* data, size_t size) override;

  // Both directions: the source blurred across into a work buffer of the
  // postprocess server shifted by the downsize level (at most 4; the next
  // smaller free one, else the next larger), then that buffer blurred down
  // into the destination and mixed over the source by the intensity (0-1).
  // One direction (type 1 or 2): one pass from the source into the
  // destination. A tap is "Offset" pixels of the blurred size apart and the
  // weights are KtGaussBlurKernel's of "Dispersion". Null (the chain then
  // copies the picture on) without the targets, a work buffer or shaders.
  KtDrawCommand* Draw(KtEnv* env, KtPassNode* node, const KtPostprocessDrawInputs& inputs) override;
  // The pass's shaders (null until the first draw).
  const KtPostprocessScreenPass* pass() const { return pass_.get(); }

 protected:
  const void* ParameterBlock() const override { return &p_; }

 private:
  Params p_;
  std::unique_ptr<KtPostprocessScreenPass> pass_;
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
