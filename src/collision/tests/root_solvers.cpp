#include "collision/tests/root_solvers.h"

#include <cmath>
#include <complex>

namespace {

constexpr float kRootEpsilon = 1e-5f;
using Complex = std::complex<double>;

double CubeRoot(double x) { return x >= 0.0 ? std::pow(x, 1.0 / 3.0) : -std::pow(-x, 1.0 / 3.0); }

// The principal square root with the imaginary part taken as y / sqrt(2m).
Complex SqrtByQuotient(const Complex& z) {
  const double modulus = std::abs(z);
  const double m = modulus + z.real();
  if (m > 0.0) return {std::sqrt(m / 2.0), z.imag() / std::sqrt(2.0 * m)};
  return {0.0, std::sqrt(modulus)};
}

// The same root with the imaginary part taken from the modulus, which keeps
// its size when the real part nearly cancels |z|.
Complex SqrtByModulus(const Complex& z) {
  const double modulus = std::abs(z);
  const double m = modulus + z.real();
  if (m > 0.0) {
    const double im = std::sqrt((modulus - z.real()) / 2.0);
    return {std::sqrt(m / 2.0), z.imag() < 0.0 ? -im : im};
  }
  return {0.0, std::sqrt(modulus)};
}

Complex SqrtOfReal(double x) { return x >= 0.0 ? Complex{std::sqrt(x), 0.0} : Complex{0.0, std::sqrt(-x)}; }

}  // namespace

int32_t SolveQuadratic(float* roots, float a, float b, float c) {
  if (std::fabs(a) < kRootEpsilon) {
    if (std::fabs(b) >= kRootEpsilon) {
      roots[0] = -(c / b);
      return 1;
    }
    if (std::fabs(c) < kRootEpsilon) {
      roots[0] = 0.0f;  // 0 = 0: any value does
      return 1;
    }
    return 0;
  }
  const float disc = b * b - 4.0f * a * c;
  if (disc < -kRootEpsilon) return 0;
  if (disc < kRootEpsilon) {
    roots[0] = (b / a) * -0.5f;
    return 1;
  }
  const float s = std::sqrt(disc);
  roots[0] = ((-b - s) / a) * 0.5f;
  roots[1] = ((s - b) / a) * 0.5f;
  return 2;
}

int32_t SolveCubic(float* roots, float a, float b, float c, float d) {
  if (std::fabs(a) < kRootEpsilon) return SolveQuadratic(roots, b, c, d);
  const float B = b / a, C = c / a, D = d / a;
  const double Bd = B, Cd = C, Dd = D;
  const double p = Cd - Bd * Bd / 3.0;
  const double q = Dd - Cd * Bd / 3.0 + 2.0 * Bd * Bd * Bd / 27.0;
  const double disc = 4.0 * p * p * p / 27.0 + q * q;
  if (disc >= 0.0) {
    const double s = std::sqrt(disc);
    const double u = (s - q) / 2.0, v = (-q - s) / 2.0;
    roots[0] = static_cast<float>(CubeRoot(v) + CubeRoot(u) - Bd / 3.0);
    return 1;
  }
  // Three real roots (p < 0 here).
  const float pf = static_cast<float>(p), qf = static_cast<float>(q);
  const float m = std::sqrt(-pf) * -0.57735026f;
  float k = ((3.0f * qf / pf) / m) * 0.5f;
  if (k < -1.0f) k = -1.0f;
  if (k > 1.0f) k = 1.0f;
  const float theta = std::acos(k) / 3.0f;
  const float amp = 2.0f * m;
  const float shift = B / 3.0f;
  float r0 = amp * std::cos(theta) - shift;
  float r1 = amp * std::cos(theta + 2.0943952f) - shift;
  float r2 = amp * std::cos(theta + 4.1887903f) - shift;
  auto order = [](float& x, float& y) {
    if (y < x) {
      const float t = x;
      x = y;
      y = t;
    }
  };
  order(r0, r1);
  order(r1, r2);
  order(r0, r1);
  roots[0] = r0;
  if (std::fabs(r0 - r1) < kRootEpsilon) {
    if (std::fabs(r1 - r2) < kRootEpsilon) return 1;
    roots[1] = r2;
    return 2;
  }
  roots[1] = r1;
  if (std::fabs(r1 - r2) < kRootEpsilon) return 2;
  roots[2] = r2;
  return 3;
}

int32_t SolveQuartic(float* roots, double a, double b, double c, double d, double e) {
  if (std::fabs(static_cast<float>(a)) < kRootEpsilon) {
    return SolveCubic(roots, static_cast<float>(b), static_cast<float>(c), static_cast<float>(d),
                      static_cast<float>(e));
  }
  const double B = b / a, C = c / a, D = d / a, E = e / a;
  const double p = C - 3.0 * B * B / 8.0;
  const double q = B * B * B / 8.0 - C * B / 2.0 + D;
  const double r = C * B * B / 16.0 - 3.0 * B * B * B * B / 256.0 - D * B / 4.0 + E;
  Complex candidates[4];
  int32_t candidate_count = 0;
  if (q == 0.0) {
    const Complex s = SqrtOfReal(p * p - 4.0 * r);
    const Complex z1 = (s - p) / 2.0, z2 = (-p - s) / 2.0;
    const Complex w1 = SqrtByQuotient(z1), w2 = SqrtByQuotient(z2);
    candidates[0] = w1;
    candidates[1] = -w1;
    candidates[2] = w2;
    candidates[3] = -w2;
    candidate_count = 4;
  } else {
    float resolvent[3];
    const double c1 = p * p - 4.0 * r;
    double u = 0.0;
    if (SolveCubic(resolvent, 1.0f, static_cast<float>(2.0 * p), static_cast<float>(c1), static_cast<float>(-q * q)) >
        0) {
      u = resolvent[0];
    }
    for (int step = 0; step < 2; ++step) {
      const double f = ((u + 2.0 * p) * u + c1) * u - q * q;
      const double slope = (3.0 * u + 4.0 * p) * u + c1;
      if (slope != 0.0) u -= f / slope;
    }
    // The factors divide by u and by w = sqrt(u): a resolvent root of 0 (q
    // is not 0, so only rounding gives one) leaves no candidate to trust.
    const Complex w = SqrtOfReal(u);
    if (std::isfinite(u) && u != 0.0) {
      const Complex beta = (p + u + q / w) / 2.0;
      const Complex alpha = (p + u - q / w) / 2.0;
      const Complex sb = SqrtByModulus(u - 4.0 * beta);
      const Complex sa = SqrtByModulus(u - 4.0 * alpha);
      candidates[0] = (w + sb) / 2.0;
      candidates[1] = (w - sb) / 2.0;
      candidates[2] = (-w + sa) / 2.0;
      candidates[3] = (-w - sa) / 2.0;
      candidate_count = 4;
    }
  }
  constexpr double kImaginaryLimit = static_cast<double>(kRootEpsilon);
  float kept[4];
  int32_t count = 0;
  for (int32_t i = 0; i < candidate_count; ++i) {
    const Complex& z = candidates[i];
    if (!std::isfinite(z.real()) || !std::isfinite(z.imag())) continue;
    if (std::fabs(z.imag()) < kImaginaryLimit) kept[count++] = static_cast<float>(z.real() - B / 4.0);
  }
  for (int32_t i = 0; i < count; ++i) {
    int32_t smallest = i;
    for (int32_t j = i + 1; j < count; ++j) {
      if (kept[j] < kept[smallest]) smallest = j;
    }
    const float t = kept[i];
    kept[i] = kept[smallest];
    kept[smallest] = t;
  }
  int32_t result = 0;
  for (int32_t i = 0; i < count; ++i) {
    if (i + 1 == count || kept[i + 1] - kept[i] >= kRootEpsilon) roots[result++] = kept[i];
  }
  return result;
}

int32_t PolishCubicRoot(float* root, float x0, float a, float b, float c, float d, int32_t iterations) {
  double x = x0;
  for (int32_t i = 0; i < iterations; ++i) {
    const double f = ((a * x + b) * x + c) * x + d;
    const double slope = (3.0 * a * x + 2.0 * b) * x + c;
    x -= f / slope;
    const double after = ((a * x + b) * x + c) * x + d;
    if (std::fabs(after) < 1e-6) {
      *root = static_cast<float>(x);
      return 1;
    }
  }
  return 0;
}
