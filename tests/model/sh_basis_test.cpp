#include "model/sh_basis.h"

#include <gtest/gtest.h>

#include <cmath>

#include "sh_closed_form.h"

// Named so that the file can share a chunk with the folder's other test files.
namespace sh_basis_test {

namespace {

constexpr double kPi = 3.14159265358979323846;

TEST(ShBasisTest, TableHoldsEachBasisFunctionAtItsGridDirection) {
  BuildShBasisTable();
  const float* table = KtGetShBasisTable();
  for (int i = 0; i < kKtShPolarSteps; ++i) {
    const double theta = i * kPi / 7;
    for (int j = 0; j < kKtShAzimuthSteps; ++j) {
      const double phi = j * kPi / 4 - kPi;
      for (int k = 0; k < kKtShCoefficients; ++k)
        EXPECT_NEAR(table[(i * 8 + j) * 16 + k], ShClosedForm(k, theta, phi), 2e-5) << i << " " << j << " " << k;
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

}  // namespace sh_basis_test
