#include "model/sh_basis.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

// The real spherical harmonics of bands 0-3 written out (with the
// Condon-Shortley phase), indexed by k = l(l + 1) + m.
double ClosedForm(int k, double theta, double phi) {
  const double ct = std::cos(theta), st = std::sin(theta);
  switch (k) {
    case 0: return 0.28209479177387814;
    case 1: return -0.4886025119029199 * st * std::sin(phi);
    case 2: return 0.4886025119029199 * ct;
    case 3: return -0.4886025119029199 * st * std::cos(phi);
    case 4: return 0.5462742152960396 * st * st * std::sin(2 * phi);
    case 5: return -1.0925484305920792 * st * ct * std::sin(phi);
    case 6: return 0.31539156525252005 * (3 * ct * ct - 1);
    case 7: return -1.0925484305920792 * st * ct * std::cos(phi);
    case 8: return 0.5462742152960396 * st * st * std::cos(2 * phi);
    case 9: return -0.5900435899266435 * st * st * st * std::sin(3 * phi);
    case 10: return 1.445305721320277 * ct * st * st * std::sin(2 * phi);
    case 11: return -0.4570457994644658 * st * (5 * ct * ct - 1) * std::sin(phi);
    case 12: return 0.3731763325901154 * (5 * ct * ct * ct - 3 * ct);
    case 13: return -0.4570457994644658 * st * (5 * ct * ct - 1) * std::cos(phi);
    case 14: return 1.445305721320277 * ct * st * st * std::cos(2 * phi);
    case 15: return -0.5900435899266435 * st * st * st * std::cos(3 * phi);
  }
  return 0;
}

TEST(ShBasisTest, TableHoldsEachBasisFunctionAtItsGridDirection) {
  BuildShBasisTable();
  const float* table = KtGetShBasisTable();
  for (int i = 0; i < kKtShPolarSteps; ++i) {
    const double theta = i * kPi / 7;
    for (int j = 0; j < kKtShAzimuthSteps; ++j) {
      const double phi = j * kPi / 4 - kPi;
      for (int k = 0; k < kKtShCoefficients; ++k)
        EXPECT_NEAR(table[(i * 8 + j) * 16 + k], ClosedForm(k, theta, phi), 2e-5) << i << " " << j << " " << k;
    }
  }
}

TEST(ShBasisTest, BasisFunctionsAreOrthonormalOverTheSphere) {
  // Midpoint rule over (theta, phi); accurate to well below the tolerance for
  // polynomials of this degree.
  constexpr int kThetaSteps = 96, kPhiSteps = 192;
  double gram[kKtShCoefficients][kKtShCoefficients] = {};
  for (int a = 0; a < kThetaSteps; ++a) {
    const double theta = (a + 0.5) * kPi / kThetaSteps;
    const double weight = std::sin(theta) * (kPi / kThetaSteps) * (2 * kPi / kPhiSteps);
    for (int b = 0; b < kPhiSteps; ++b) {
      const double phi = (b + 0.5) * 2 * kPi / kPhiSteps - kPi;
      double y[kKtShCoefficients];
      for (int k = 0; k < kKtShCoefficients; ++k) {
        const int l = static_cast<int>(std::sqrt(k) + 0.0001);
        y[k] = ShBasis(l, k - l * (l + 1), static_cast<float>(theta), static_cast<float>(phi));
      }
      for (int p = 0; p < kKtShCoefficients; ++p)
        for (int q = 0; q < kKtShCoefficients; ++q) gram[p][q] += y[p] * y[q] * weight;
    }
  }
  for (int p = 0; p < kKtShCoefficients; ++p)
    for (int q = 0; q < kKtShCoefficients; ++q) EXPECT_NEAR(gram[p][q], p == q ? 1.0 : 0.0, 1e-3) << p << " " << q;
}

TEST(ShBasisTest, LegendreAndNormalizationAtKnownPoints) {
  const struct {
    int l, m;
    float x;
    float p;
  } cases[] = {
      {0, 0, 0.3f, 1.0f},          {1, 0, 0.3f, 0.3f},
      {1, 1, 0.6f, -0.8f},         {2, 0, 0.5f, -0.125f},  // (3x^2 - 1) / 2
      {2, 1, 0.6f, -1.44f},        {2, 2, 0.6f, 1.92f},    // -3x sqrt(1-x^2), 3(1-x^2)
      {3, 0, 0.5f, -0.4375f},      {3, 1, 0.6f, -0.96f},   // (5x^3 - 3x) / 2, -1.5(5x^2 - 1) sqrt(1-x^2)
      {3, 3, 0.6f, -7.68f},        {3, 0, 1.0f, 1.0f},     // -15 (1-x^2)^1.5
  };
  for (const auto& c : cases)
    EXPECT_NEAR(AssociatedLegendre(c.l, c.m, c.x), c.p, 1e-5f) << c.l << " " << c.m << " " << c.x;
  EXPECT_NEAR(ShNormalization(0, 0), 0.2820948f, 1e-6f);
  EXPECT_NEAR(ShNormalization(1, -1), ShNormalization(1, 1), 1e-7f);
  EXPECT_NEAR(ShNormalization(2, 2), 0.1287580f, 1e-6f);  // sqrt(5 / (4 pi 24))
}

}  // namespace
