#pragma once
// The parameter blocks the engine lights are assembled from: one small class
// per group of values, so one block's code serves every light kind that has
// that value. The range of an attenuating light follows from its coefficients
// and a cut-off (SolveAttenuationRange).
#include <cstdint>

#include "kernel/engine_math.h"

// The distance at which 1 / (k0 + k1 d + k2 d^2) falls to the cut-off c (may
// be negative for the linear form). A cut-off of 0 has no finite answer and
// gives 0: such a light is drawn with the full-screen pass.
float SolveAttenuationRange(float k0, float k1, float k2, float cut_off);

class Kt2LightParameterAngle {
 public:
  Kt2LightParameterAngle() = default;
  explicit Kt2LightParameterAngle(float angle) : angle_(angle) {}
  virtual ~Kt2LightParameterAngle() = default;
  float GetAngle() const { return angle_; }
  void SetAngle(float angle) { angle_ = angle; }

 private:
  float angle_ = 0.0f;  // half angle of the cone, radians
};

class Kt2LightParameterAttenuation {
 public:
  Kt2LightParameterAttenuation() = default;
  Kt2LightParameterAttenuation(float k0, float k1, float k2, float smooth) : coefficients_{k0, k1, k2, smooth} {}
  explicit Kt2LightParameterAttenuation(const KtVector& coefficients) : coefficients_(coefficients) {}
  virtual ~Kt2LightParameterAttenuation() = default;
  const KtVector& GetAttenuation() const { return coefficients_; }
  void SetAttenuation(const KtVector& coefficients) { coefficients_ = coefficients; }

 private:
  KtVector coefficients_{1.0f, 0.0f, 0.001f, 0.1f};
};

class Kt2LightParameterAttenuationRange {
 public:
  Kt2LightParameterAttenuationRange() = default;
  // A range other than 0 (a NaN included) is kept and frozen; 0 is computed.
  Kt2LightParameterAttenuationRange(float k0, float k1, float k2, float smooth, float cut_off, float range);
  Kt2LightParameterAttenuationRange(const KtVector& coefficients, float cut_off, float range);
  virtual ~Kt2LightParameterAttenuationRange() = default;

  // Recomputes the range from coefficients and cut-off unless frozen.
  void UpdateRange();

  const KtVector& GetAttenuation() const { return coefficients_; }
  void SetAttenuation(const KtVector& coefficients) { coefficients_ = coefficients; }
  float GetAttenuationConstant() const { return coefficients_.x; }
  void SetAttenuationConstant(float v) { coefficients_.x = v; }
  float GetAttenuationLinear() const { return coefficients_.y; }
  void SetAttenuationLinear(float v) { coefficients_.y = v; }
  float GetAttenuationQuadratic() const { return coefficients_.z; }
  void SetAttenuationQuadratic(float v) { coefficients_.z = v; }
  float GetAttenuationSmoothLevel() const { return coefficients_.w; }
  void SetAttenuationSmoothLevel(float v) { coefficients_.w = v; }
  float GetAttenuationCutoff() const { return cut_off_; }
  void SetAttenuationCutoff(float v) { cut_off_ = v; }
  int32_t GetAttenuationRangeFreeze() const { return freeze_; }
  void SetAttenuationRangeFreeze(int32_t v) { freeze_ = v; }
  float GetAttenuationRange() const { return range_; }
  void SetAttenuationRange(float v) { range_ = v; }

 private:
  KtVector coefficients_{1.0f, 0.0f, 0.001f, 0.1f};
  float cut_off_ = 0.1f;
  int32_t freeze_ = 0;
  float range_ = 0.0f;
};

class Kt2LightParameterColor {
 public:
  Kt2LightParameterColor() = default;
  explicit Kt2LightParameterColor(const KtVector& color) : color_(color) {}
  // Bytes lowest first: r, g, b, a.
  explicit Kt2LightParameterColor(uint32_t packed);
  virtual ~Kt2LightParameterColor() = default;
  const KtVector& GetColor() const { return color_; }
  void SetColor(const KtVector& color) { color_ = color; }

 private:
  KtVector color_{1.0f, 1.0f, 1.0f, 1.0f};
};

class Kt2LightParameterDirection {
 public:
  Kt2LightParameterDirection() = default;
  // w is always 0: a direction is not placed by a translation.
  explicit Kt2LightParameterDirection(const KtVector& direction) : direction_{direction.x, direction.y, direction.z, 0.0f} {}
  virtual ~Kt2LightParameterDirection() = default;
  const KtVector& GetDirection() const { return direction_; }
  void SetDirection(const KtVector& direction) { direction_ = direction; }

 private:
  KtVector direction_{0.0f, 0.0f, 1.0f, 0.0f};
};

class Kt2LightParameterDispersion {
 public:
  Kt2LightParameterDispersion() = default;
  explicit Kt2LightParameterDispersion(float value) : dispersion_(value) {}
  virtual ~Kt2LightParameterDispersion() = default;
  float GetDispersion() const { return dispersion_; }
  void SetDispersion(float value) { dispersion_ = value; }

 private:
  float dispersion_ = 0.0f;
};

class Kt2LightParameterExponent {
 public:
  Kt2LightParameterExponent() = default;
  explicit Kt2LightParameterExponent(float value) : exponent_(value) {}
  virtual ~Kt2LightParameterExponent() = default;
  float GetExponent() const { return exponent_; }
  void SetExponent(float value) { exponent_ = value; }

 private:
  float exponent_ = 0.0f;
};

class Kt2LightParameterIntensity {
 public:
  Kt2LightParameterIntensity() = default;
  explicit Kt2LightParameterIntensity(float value) : intensity_(value) {}
  virtual ~Kt2LightParameterIntensity() = default;
  float GetIntensity() const { return intensity_; }
  void SetIntensity(float value) { intensity_ = value; }

 private:
  float intensity_ = 1.0f;
};

class Kt2LightParameterOrientation {
 public:
  Kt2LightParameterOrientation() = default;
  explicit Kt2LightParameterOrientation(float value) : orientation_(value) {}
  virtual ~Kt2LightParameterOrientation() = default;
  float GetOrientation() const { return orientation_; }
  void SetOrientation(float value) { orientation_ = value; }

 private:
  float orientation_ = 0.0f;  // degrees, roll about the light axis
};

class Kt2LightParameterPosition {
 public:
  Kt2LightParameterPosition() = default;
  explicit Kt2LightParameterPosition(const KtVector& position) : position_(position) {}
  virtual ~Kt2LightParameterPosition() = default;
  const KtVector& GetPosition() const { return position_; }
  void SetPosition(const KtVector& position) { position_ = position; }

 private:
  KtVector position_{0.0f, 0.0f, 0.0f, 1.0f};
};

class Kt2LightParameterPosition2 {
 public:
  Kt2LightParameterPosition2() = default;
  Kt2LightParameterPosition2(const KtVector& start, const KtVector& end) : start_(start), end_(end) {}
  virtual ~Kt2LightParameterPosition2() = default;
  const KtVector& GetPositionStart() const { return start_; }
  void SetPositionStart(const KtVector& v) { start_ = v; }
  const KtVector& GetPositionEnd() const { return end_; }
  void SetPositionEnd(const KtVector& v) { end_ = v; }

 private:
  KtVector start_{0.0f, 0.0f, 0.0f, 1.0f};
  KtVector end_{0.0f, 0.0f, 0.0f, 1.0f};
};

class Kt2LightParameterRange {
 public:
  Kt2LightParameterRange() = default;
  explicit Kt2LightParameterRange(float value) : range_(value) {}
  virtual ~Kt2LightParameterRange() = default;
  float GetRange() const { return range_; }
  void SetRange(float value) { range_ = value; }

 private:
  float range_ = 0.0f;
};
